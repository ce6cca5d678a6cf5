#pragma once
// The two readings of a plug-in file, side by side. The editor reads whole
// values: the actions of a section from key 0 up to the first missing or blank
// key, and the group lines up to the first missing, NULL or broken one. The
// test run reads with the buffers of FormatLimits, which cut long values: it
// follows each enabled group's members to the action keys they name, and
// takes an action only when its length tells it was not cut.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "format/group_line.h"
#include "format/layout.h"
#include "format/limits.h"
#include "platform/ini_file.h"

namespace kestrel {

// Where reading a section of group lines stopped, and why.
enum class GroupsEnd { kMissing, kNull, kBroken };
struct GroupSectionEnd {
  int key = 0;
  GroupsEnd why = GroupsEnd::kMissing;
};

// --- The editor's reading ---

// Where the editor stops reading a section of actions.
struct ActionSectionEnd {
  int key = 0;
  bool blank_value = false;  // the key is there, its value blank
};
// Calls `take` with each key number and its value as written, untrimmed.
ActionSectionEnd ReadEditorActions(const IniFile& ini, std::u16string_view section,
                                   const std::function<void(int key, std::u16string_view value)>& take);

// Calls `take` with each group line read whole and its parts.
GroupSectionEnd ReadEditorGroupLines(
    const IniFile& ini, std::u16string_view section,
    const std::function<void(int key, std::u16string_view line, const GroupLine& group)>& take);

// The editor's header strings: the value when the editor takes it.
std::optional<std::u16string> ReadEditorHeader(const IniFile& ini, std::u16string_view key,
                                               const FormatLimits& limits = kFormatLimits);
// Encrypted as both readers read it; the editor refuses any value but 0, the
// run evaluates nothing for 1.
int ReadEncrypted(const IniFile& ini);
bool RunSkipsEncrypted(int encrypted);
// HIDEOPTION: the groups are shown when it reads 0 or is missing.
bool ReadShowGroups(const IniFile& ini);

// --- The test run's reading ---

// What the run got for one member of an enabled group.
struct RunRead {
  std::u16string_view member;  // trimmed; the key it reads
  bool read = false;           // not NULL and of a length that was not cut
  std::u16string_view text;    // as read, cut to the buffer; when read
};

// What the visitor wants next.
enum class RunNext { kMember, kNextGroup, kStop };

struct RunVisitor {
  // Each group line the run reads, cut to the buffer, enabled or not.
  std::function<void(int key, std::u16string_view line, const GroupLine& group)> group;
  // Each member of an enabled group, in order.
  std::function<RunNext(const RunRead& read)> member;
};

// The group loop over one kind's sections. Returns where it stopped; nullopt
// when the visitor asked to stop.
std::optional<GroupSectionEnd> ReadRunGroups(const IniFile& ini, const KindSections& kind, const RunVisitor& visit,
                                             const FormatLimits& limits = kFormatLimits);

// The PATH setting as the run reads it: default NULL, cut to its buffer.
std::u16string ReadRunPathSetting(const IniFile& ini, const FormatLimits& limits = kFormatLimits);

}  // namespace kestrel
