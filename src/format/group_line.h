#pragma once
// A group line, name<on>members: the group's name, 1 or 0 for switched on or
// off, and the key numbers of its actions joined by ",". Both readers find
// its parts alike; they split the member list each in their own way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct GroupLine {
  // Before the first "<"; a ">" before it already starts the member list,
  // so the name ends there too.
  std::u16string_view name;
  // The flag between "<" and the next ">", trimmed, is not "0".
  bool enabled = true;
  // After the first ">" of the whole line.
  std::u16string_view members;
};

// True for the text that ends a section of group lines ("NULL", any case).
bool IsNullLine(std::u16string_view line);

// The parts of a line; nullopt for a line without "<" or without ">" after
// it, which ends the section for both readers.
std::optional<GroupLine> ParseGroupLine(std::u16string_view line);

std::u16string ComposeGroupLine(std::u16string_view name, bool enabled, std::u16string_view members);

// The editor's members: cut at each ",", trimmed, empty items dropped.
std::vector<std::u16string_view> EditorMembers(std::u16string_view members);

// The test run's members: the text before each ",", trimmed, empty ones kept;
// a "," that ends the list ends it there. An empty list is one empty member.
std::vector<std::u16string_view> RunMembers(std::u16string_view members);

}  // namespace kestrel
