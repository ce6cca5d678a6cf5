#include "lint/plugin_view.h"

#include <algorithm>
#include <optional>

#include "document/records.h"
#include "platform/text.h"

namespace kestrel {

bool IsPlainNumber(std::u16string_view text) {
  return !text.empty() && text[0] != u'-' && text.size() <= 10 && FormatDecimal(ParseDecimal(text)) == text;
}

std::vector<std::u16string> RunMembers(std::u16string_view list) {
  std::vector<std::u16string> members;
  while (true) {
    const size_t comma = list.find(u',');
    members.push_back(Trim(list.substr(0, comma)));
    if (comma == std::u16string_view::npos) break;
    list = list.substr(comma + 1);
    if (list.empty()) break;
  }
  return members;
}

const LintAction* LintKind::FindAction(const std::u16string& key) const {
  auto it = action_by_key.find(key);
  return it == action_by_key.end() ? nullptr : &actions[it->second];
}

std::u16string LintKind::DefaultGroupName() const {
  if (!groups.empty() && groups.front().key == 0) return groups.front().name;
  return kind == kRegistryKind ? u"Registry Actions" : u"File/Folder Actions";
}

namespace {

void ReadActions(const IniFile& ini, LintKind& kind) {
  for (const std::u16string& key : ini.KeyNames(kind.action_section)) {
    if (!IsPlainNumber(key)) continue;
    LintAction action;
    action.key = key;
    action.number = ParseDecimal(key);
    action.line = ini.KeyLine(kind.action_section, key);
    action.text = ini.Value(kind.action_section, key).value_or(std::u16string());
    kind.actions.push_back(std::move(action));
  }
  std::sort(kind.actions.begin(), kind.actions.end(),
            [](const LintAction& a, const LintAction& b) { return a.number < b.number; });
  // The editor reads 0, 1, 2, ... and stops at the first missing or empty key.
  int next = 0;
  for (LintAction& action : kind.actions) {
    if (action.number != next) break;
    if (Trim(action.text).empty()) {
      kind.gap_is_empty_key = true;
      break;
    }
    action.editor_reads = true;
    ++next;
  }
  kind.editor_gap = next;
  for (size_t i = 0; i < kind.actions.size(); ++i) kind.action_by_key.emplace(kind.actions[i].key, i);
}

void ReadGroups(const IniFile& ini, LintKind& kind) {
  for (int k = 0;; ++k) {
    kind.group_stop = k;
    const std::optional<std::u16string> value = ini.Value(kind.group_section, FormatDecimal(k));
    if (!value) {
      kind.stop_reason = GroupStop::kMissing;
      return;
    }
    if (EqualsNoCase(*value, u"NULL")) {
      kind.stop_reason = GroupStop::kNull;
      return;
    }
    const size_t open = value->find(u'<');
    const size_t close = open == std::u16string::npos ? open : value->find(u'>', open + 1);
    if (close == std::u16string::npos) {
      kind.stop_reason = GroupStop::kBroken;
      return;
    }
    LintGroup group;
    group.key = k;
    group.line = ini.KeyLine(kind.group_section, FormatDecimal(k));
    group.text = *value;
    const size_t first_close = value->find(u'>');
    group.name = value->substr(0, std::min(open, first_close));
    group.enabled = Trim(std::u16string_view(*value).substr(open + 1, close - open - 1)) != u"0";
    const std::u16string_view list = std::u16string_view(*value).substr(first_close + 1);
    group.run_members = RunMembers(list);
    group.editor_items = SplitList(list, u',');
    kind.groups.push_back(std::move(group));
  }
}

}  // namespace

PluginView BuildPluginView(const IniFile& ini) {
  PluginView view;
  view.kinds[kRegistryKind].kind = kRegistryKind;
  view.kinds[kRegistryKind].action_section = u"REGISTRY";
  view.kinds[kRegistryKind].group_section = u"REG_OPTION";
  view.kinds[kRegistryKind].noun = u"registry";
  view.kinds[kFileFolderKind].kind = kFileFolderKind;
  view.kinds[kFileFolderKind].action_section = u"DISK";
  view.kinds[kFileFolderKind].group_section = u"DISK_OPTION";
  view.kinds[kFileFolderKind].noun = u"disk";
  for (LintKind& kind : view.kinds) {
    ReadActions(ini, kind);
    ReadGroups(ini, kind);
  }
  return view;
}

}  // namespace kestrel
