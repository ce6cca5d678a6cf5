/*
 * Parses and composes group lines and splits their member lists the editor's way and the test
 * run's way. ParseGroupLine locates the name, flag and members from the positions of "<" and ">".
 * The two member splitters differ only in how they treat empty items and a trailing comma.
 */
#include "format/group_line.h"

#include <algorithm>

#include "format/layout.h"
#include "platform/text.h"

namespace kestrel {
bool IsNullLine(std::u16string_view line) { return EqualsNoCase(line, kNullText); }

std::optional<GroupLine> ParseGroupLine(std::u16string_view line) {
  const size_t open = line.find(u'<');
  if (open == std::u16string_view::npos) return std::nullopt;
  const size_t close = line.find(u'>', open + 1);
  if (close == std::u16string_view::npos) return std::nullopt;
  // The members start after the first ">" anywhere in the line, which may come before the flag.
  // For example, "a>b<1>c" gives name "a", enabled true and members "b<1>c".
  const size_t first_close = line.find(u'>');
  GroupLine group;
  group.name = line.substr(0, std::min(open, first_close));
  group.enabled = TrimView(line.substr(open + 1, close - open - 1)) != u"0";
  group.members = line.substr(first_close + 1);
  return group;
}

std::u16string ComposeGroupLine(std::u16string_view name, bool enabled, std::u16string_view members) {
  std::u16string line(name);
  line += enabled ? u"<1>" : u"<0>";
  line += members;
  return line;
}

std::vector<std::u16string_view> EditorMembers(std::u16string_view members) {
  std::vector<std::u16string_view> items;
  while (!members.empty()) {
    const size_t at = members.find(u',');
    if (std::u16string_view item = TrimView(members.substr(0, at)); !item.empty()) items.push_back(item);
    if (at == std::u16string_view::npos) break;
    members.remove_prefix(at + 1);
  }
  return items;
}

std::vector<std::u16string_view> RunMembers(std::u16string_view members) {
  std::vector<std::u16string_view> out;
  while (true) {
    const size_t comma = members.find(u',');
    // Empty items are kept, so "1,,2" gives three members with an empty middle one. A trailing
    // comma ends the list without adding an empty member, and an empty list gives one empty
    // member.
    out.push_back(TrimView(members.substr(0, comma)));
    if (comma == std::u16string_view::npos) break;
    members = members.substr(comma + 1);
    if (members.empty()) break;
  }
  return out;
}

}  // namespace kestrel
