#include "lint/plugin_view.h"

#include <algorithm>
#include <optional>

#include "document/records.h"
#include "platform/text.h"

namespace kestrel {

bool IsPlainNumber(std::u16string_view text) {
  return !text.empty() && text[0] != u'-' && text.size() <= 10 && FormatDecimal(ParseDecimal(text)) == text;
}

namespace {

std::u16string_view TrimmedView(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// SplitList's items, as views into `list`.
std::vector<std::u16string_view> SplitItems(std::u16string_view list, char16_t delimiter) {
  std::vector<std::u16string_view> items;
  while (!list.empty()) {
    const size_t at = list.find(delimiter);
    if (std::u16string_view item = TrimmedView(list.substr(0, at)); !item.empty()) items.push_back(item);
    if (at == std::u16string_view::npos) break;
    list.remove_prefix(at + 1);
  }
  return items;
}

}  // namespace

std::vector<std::u16string_view> RunMembers(std::u16string_view list) {
  std::vector<std::u16string_view> members;
  while (true) {
    const size_t comma = list.find(u',');
    members.push_back(TrimmedView(list.substr(0, comma)));
    if (comma == std::u16string_view::npos) break;
    list = list.substr(comma + 1);
    if (list.empty()) break;
  }
  return members;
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
  ini.VisitKeys(kind.action_section, [&](const IniFile::KeyView& key) {
    if (!IsPlainNumber(key.key)) return;
    kind.actions.push_back({key.key, ParseDecimal(key.key), key.line, key.value});
  });
  kind.actions.shrink_to_fit();
  std::sort(kind.actions.begin(), kind.actions.end(),
            [](const LintAction& a, const LintAction& b) { return a.number < b.number; });
  // The editor reads 0, 1, 2, ... and stops at the first missing or empty key.
  int next = 0;
  for (LintAction& action : kind.actions) {
    if (action.number != next) break;
    if (TrimmedView(action.text).empty()) {
      kind.gap_is_empty_key = true;
      break;
    }
    action.editor_reads = true;
    ++next;
  }
  kind.editor_gap = next;
}

void ReadGroups(const IniFile& ini, LintKind& kind) {
  for (int k = 0;; ++k) {
    kind.group_stop = k;
    const std::optional<std::u16string_view> value = ini.ValueView(kind.group_section, FormatDecimal(k));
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
    group.enabled = TrimmedView(value->substr(open + 1, close - open - 1)) != u"0";
    const std::u16string_view list = value->substr(first_close + 1);
    group.run_members = RunMembers(list);
    group.editor_items = SplitItems(list, u',');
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
