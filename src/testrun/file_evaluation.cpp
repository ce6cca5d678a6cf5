/*
 * Turns one file/folder action of a plug-in into the log lines and counts of what it would delete,
 * without changing the disk. EvaluateFileAction takes the switches off the action, expands its
 * path variables and splits it at the last backslash into a folder and patterns. It then chooses
 * one of three things: an INI check, emptying a whole path, or the pattern walk with optional
 * subfolder cleaning and folder removal.
 */
#include "testrun/file_evaluation.h"

#include <utility>
#include <vector>

#include "document/disk_action.h"
#include "format/switches.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "testrun/log_text.h"
#include "platform/path_variables.h"

namespace kestrel {

bool EvaluateFileAction(CTestResults& results, const FileSystem& files, const SystemInfo& system,
                        std::u16string_view action_string, std::u16string_view path_value,
                        RunStop stop, const RunOptions& options) {
  std::u16string text(action_string);
  // TakeSwitches leaves only the path in `text`, so the switches are read out here, before the
  // text is trimmed and expanded.
  const FileSwitches switches = TakeSwitches(text);
  const std::vector<std::u16string> exclusions =
      switches.exclusions ? SplitList(*switches.exclusions, u'|') : std::vector<std::u16string>();
  const bool subfolders = switches.subfolders;
  const bool empty_path = switches.empty_path;
  const bool remove_folder = switches.remove_folder;
  const bool clean_subfolders = switches.clean_subfolders;
  text = Trim(text);
  ExpandPathVariables(text, path_value, system);

  // For C:\App\Cache\*.tmp|*.log the folder is C:\App\Cache and the patterns are *.tmp and *.log.
  // The INI check below is reached only when a backslash was found.
  const size_t slash = text.rfind(u'\\');
  if (slash == std::u16string::npos) return false;
  const std::u16string folder = text.substr(0, slash);
  const std::vector<std::u16string> patterns = SplitList(std::u16string_view(text).substr(slash + 1), u'|');

  if (StartsWithIniKeyword(text)) {
    EvaluateIniAction(results, files, text);
    return true;
  }
  if (empty_path) {
    // Here the whole expanded text is the path, not just the folder before its last backslash.
    const std::u16string full_path = TrimRight(text);
    // Emptying the Windows folder or the system folder is never evaluated.
    if (IsProtectedEmptyPath(full_path)) return true;
    EvaluateEmptyPath(results, files, full_path, stop, options);
    // Skipped once stopped, so a walk cut short does not end with its folder's line.
    if (remove_folder && !stop.Requested()) {
      ++results.folders_deleted;
      results.AddLine(LogLine(u"\tDeleted Folder If Empty: ", full_path));
    }
    return true;
  }
  EvaluateFiles(results, files, folder, subfolders, patterns, exclusions, stop, options);
  // With is_top true the folder itself is never reported as empty; only its subfolders can be.
  if (clean_subfolders && !stop.Requested()) EvaluateEmptySubfolders(results, files, folder, true, stop, options);
  if (remove_folder && !stop.Requested()) {
    // Reported whatever the folder still holds.
    ++results.folders_deleted;
    results.AddLine(LogLine(u"\tDeleted Empty Folder: ", folder));
  }
  return true;
}

void EvaluateIniAction(CTestResults& results, const FileSystem& files, std::u16string_view action_text) {
  const std::u16string value = ValueAfterKeyword(action_text, kIniKeyword);
  std::u16string_view v = value;
  std::u16string_view file_part, rest = v;
  // The value is split at the first bar, then at the next. C:\a.ini|Main|Size gives file C:\a.ini,
  // section Main and key Size. With no bar at all, the whole value is the section and the file is
  // empty.
  if (size_t bar = v.find(u'|'); bar != std::u16string_view::npos) {
    file_part = v.substr(0, bar);
    rest = v.substr(bar + 1);
  }
  std::u16string_view section_part = rest, key;
  if (size_t bar = rest.find(u'|'); bar != std::u16string_view::npos) {
    section_part = rest.substr(0, bar);
    key = rest.substr(bar + 1);
  }
  const std::u16string file = Trim(file_part);
  const std::u16string section = Trim(section_part);

  // A file the FileSystem does not know, or has no host path for, reports nothing.
  if (!files.Attributes(file)) return;
  const auto host = files.HostPath(file);
  if (!host) return;
  // The file as it is on disk: a link in its place is not followed, and only a
  // regular file is opened (never a device, whatever the action names).
  const IniFile ini(*host, LastLink::kRefuse);
  // A small buffer is enough to learn whether anything is there.
  constexpr int kProbeChars = 10;
  std::u16string probe;
  const bool found = key.empty() ? ini.ReadSection(section, kProbeChars, probe) > 0
                                 : ini.ReadString(section, key, u"", kProbeChars, probe) > 0;
  if (!found) return;
  std::u16string line = LogLine(key.empty() ? u"\tDeleted Ini Section: " : u"\tDeleted Ini Key: ", file);
  line += u" > ";
  AppendForLog(line, section);
  if (!key.empty()) {
    line += u" > ";
    AppendForLog(line, key);
  }
  results.AddLine(std::move(line));
}

}  // namespace kestrel
