#include "lint/plugin_view.h"

#include <algorithm>
#include <optional>

#include "document/records.h"
#include "platform/text.h"

namespace kestrel {

bool IsPlainNumber(std::u16string_view text) {
  return !text.empty() && text[0] != u'-' && text.size() <= 10 && FormatDecimal(ParseDecimal(text)) == text;
}

const LintAction* LintKind::FindAction(std::u16string_view key) const {
  if (!IsPlainNumber(key)) return nullptr;
  const int number = ParseDecimal(key);
  auto it =
      std::lower_bound(actions.begin(), actions.end(), number, [](const LintAction& a, int n) { return a.number < n; });
  return it != actions.end() && it->number == number ? &*it : nullptr;
}

std::u16string LintKind::DefaultGroupName() const {
  if (!groups.empty() && groups.front().key == 0) return std::u16string(groups.front().name);
  return kind == kRegistryKind ? u"Registry Actions" : u"File/Folder Actions";
}

namespace {

void ReadActions(const IniFile& ini, LintKind& kind) {
  // Every key the test run can name.
  ini.VisitKeys(kind.action_section, [&](const IniFile::KeyView& key) {
    if (!IsPlainNumber(key.key)) return;
    kind.actions.push_back({key.key, ParseDecimal(key.key), key.line, key.value});
  });
  kind.actions.shrink_to_fit();
  std::sort(kind.actions.begin(), kind.actions.end(),
            [](const LintAction& a, const LintAction& b) { return a.number < b.number; });
  // The ones the editor reads. It asks for the keys in number order.
  size_t at = 0;
  const ActionSectionEnd end = ReadEditorActions(ini, kind.action_section, [&](int k, std::u16string_view) {
    while (at < kind.actions.size() && kind.actions[at].number < k) ++at;
    if (at < kind.actions.size() && kind.actions[at].number == k) kind.actions[at].editor_reads = true;
  });
  kind.editor_gap = end.key;
  kind.gap_is_empty_key = end.blank_value;
}

void ReadGroups(const IniFile& ini, LintKind& kind, const FormatLimits& limits) {
  const GroupSectionEnd end =
      ReadEditorGroupLines(ini, kind.group_section, [&](int k, std::u16string_view line, const GroupLine& parsed) {
        LintGroup group;
        group.key = k;
        group.line = ini.KeyLine(kind.group_section, FormatDecimal(k));
        group.text = line;
        group.name = parsed.name;
        group.enabled = parsed.enabled;
        group.run_members = RunMembers(parsed.members);
        group.editor_items = EditorMembers(parsed.members);
        kind.groups.push_back(std::move(group));
      });
  kind.group_stop = end.key;
  kind.stop_reason = end.why;

  // The test run's reading of the same lines, through its own buffer.
  RunVisitor visit;
  visit.group = [&](int k, std::u16string_view line, const GroupLine& parsed) {
    // The buffer keeps a start of the line, so the run stops no later than the editor.
    if (size_t(k) >= kind.groups.size()) return;
    LintGroup& group = kind.groups[size_t(k)];
    group.run_chars = line.size();
    if (line.size() == group.text.size()) return;
    // The buffer keeps the start of the line: the members are at the same places in it.
    for (std::u16string_view member : RunMembers(parsed.members))
      group.run_cut_members.push_back(group.text.substr(size_t(member.data() - line.data()), member.size()));
  };
  visit.member = [](const RunRead&) { return RunNext::kNextGroup; };
  kind.run_groups_end = *ReadRunGroups(ini, SectionsOf(kind.kind), visit, limits);
}

}  // namespace

PluginView BuildPluginView(const IniFile& ini, const FormatLimits& limits) {
  PluginView view;
  for (int k : {kRegistryKind, kFileFolderKind}) {
    const KindSections& sections = SectionsOf(k);
    LintKind& kind = view.kinds[k];
    kind.kind = k;
    kind.action_section = sections.actions;
    kind.group_section = sections.groups;
    kind.noun = sections.noun;
    ReadActions(ini, kind);
    ReadGroups(ini, kind, limits);
  }
  return view;
}

}  // namespace kestrel
