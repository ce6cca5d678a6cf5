/*
 * Implements both readings on top of IniFile. The editor's readers walk keys 0, 1, 2, and so on,
 * and report where and why they stopped. The run reader reads each group line through the run
 * buffer, then reads the action keys named by each enabled group's members and lets the visitor
 * decide whether to go on. Length checks against FormatLimits decide whether a possibly cut value
 * is taken.
 */
#include "format/readings.h"

#include "platform/text.h"

namespace kestrel {

ActionSectionEnd ReadEditorActions(const IniFile& ini, std::u16string_view section,
                                   const std::function<void(int key, std::u16string_view value)>& take) {
  for (int k = 0;; ++k) {
    const std::optional<std::u16string_view> value = ini.ValueView(section, FormatDecimal(k));
    if (!value) return {k, false};
    // A blank value ends the section like a missing key but is reported apart from it. The key
    // returned is the first one not taken.
    if (Trim(*value).empty()) return {k, true};
    take(k, *value);
  }
}

GroupSectionEnd ReadEditorGroupLines(
    const IniFile& ini, std::u16string_view section,
    const std::function<void(int key, std::u16string_view line, const GroupLine& group)>& take) {
  for (int k = 0;; ++k) {
    const std::optional<std::u16string_view> line = ini.ValueView(section, FormatDecimal(k));
    if (!line) return {k, GroupsEnd::kMissing};
    // NULL is checked before parsing; otherwise a NULL line, having no "<", would end the section
    // as kBroken.
    if (IsNullLine(*line)) return {k, GroupsEnd::kNull};
    const std::optional<GroupLine> group = ParseGroupLine(*line);
    if (!group) return {k, GroupsEnd::kBroken};
    take(k, *line, *group);
  }
}

std::optional<std::u16string> ReadEditorHeader(const IniFile& ini, std::u16string_view key,
                                               const FormatLimits& limits) {
  std::u16string value;
  const int n = ini.ReadString(kSettingsSection, key, u"", limits.editor_buffer, value);
  // A negative count or a length outside 1 to editor_buffer - 2 is refused. With 512, a value of
  // 511 or more characters is cut to 511 and refused, as is an empty one.
  if (n < 0 || !limits.EditorTakesHeader(size_t(n))) return std::nullopt;
  return value;
}

int ReadEncrypted(const IniFile& ini) { return ini.ReadInt(kSettingsSection, kEncryptedKey, 0); }

bool RunSkipsEncrypted(int encrypted) { return encrypted == 1; }

bool ReadShowGroups(const IniFile& ini) { return ini.ReadInt(kSettingsSection, kHideOptionKey, 0) == 0; }

std::optional<GroupSectionEnd> ReadRunGroups(const IniFile& ini, const KindSections& kind, const RunVisitor& visit,
                                             const FormatLimits& limits) {
  std::u16string line;
  std::u16string action;  // read buffer, reused
  for (int n = 0;; ++n) {
    const std::u16string key = FormatDecimal(n);
    // Presence is checked first because the read below substitutes NULL for a missing key, which
    // would end the section as kNull instead of kMissing.
    if (!ini.ValueView(kind.groups, key)) return GroupSectionEnd{n, GroupsEnd::kMissing};
    ini.ReadString(kind.groups, key, kNullText, limits.run_buffer, line);
    if (IsNullLine(line)) return GroupSectionEnd{n, GroupsEnd::kNull};
    const std::optional<GroupLine> group = ParseGroupLine(line);
    if (!group) return GroupSectionEnd{n, GroupsEnd::kBroken};
    // The visitor sees disabled groups too; only enabled ones go on to their members.
    if (visit.group) visit.group(n, line, *group);
    if (!group->enabled) continue;

    for (std::u16string_view member : RunMembers(group->members)) {
      // A missing action key reads as NULL and is not taken. With run_buffer 1024, an action is
      // taken only at 2 to 1021 characters, so any of 1022 or more is refused.
      const int k = ini.ReadString(kind.actions, member, kNullText, limits.run_buffer, action);
      RunRead read{member, !IsNullLine(action) && k >= 0 && limits.RunTakesAction(size_t(k)), {}};
      // text views the reused action buffer and is valid only until the next member is read.
      if (read.read) read.text = action;
      const RunNext next = visit.member(read);
      if (next == RunNext::kStop) return std::nullopt;
      if (next == RunNext::kNextGroup) break;
    }
  }
}

std::u16string ReadRunPathSetting(const IniFile& ini, const FormatLimits& limits) {
  std::u16string value;
  // A missing PATH comes back as the text NULL; a longer value is cut to path_setting_buffer - 1
  // characters, 259 by default.
  ini.ReadString(kSettingsSection, kPathKey, kNullText, limits.path_setting_buffer, value);
  return value;
}

}  // namespace kestrel
