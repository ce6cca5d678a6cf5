/*
 * Turns DISKACTION records into action strings and back. ComposeDiskAction writes one of three
 * forms: the INI form joined with "|", the empty-path form built from `whole`, or the
 * folder-and-pattern form with its switches appended after single blanks. ParseDiskAction reads
 * through ReadFileFolderAction and copies its fields into the record. An INI reading supplies the
 * path fields through `as_path`, and the INI fields are then laid over them.
 */
#include "document/disk_action.h"

#include "platform/text.h"

namespace kestrel {

namespace {

std::u16string TrimTrailing(std::u16string text, std::u16string_view chars) {
  while (!text.empty() && chars.find(text.back()) != std::u16string_view::npos) text.pop_back();
  return text;
}

std::u16string TrimLeading(const std::u16string& text, std::u16string_view chars) {
  size_t b = 0;
  while (b < text.size() && chars.find(text[b]) != std::u16string_view::npos) ++b;
  return text.substr(b);
}

}  // namespace

bool IsIniAction(const DISKACTION& action) { return EqualsNoCase(action.kind, kIniKeyword); }

bool IsProtectedEmptyPath(std::u16string_view path) {
  // Blanks on the right are trimmed first, and "?" stands for the single drive letter, so
  // u"D:\\Windows " matches.
  std::u16string p = TrimRight(path);
  return WildcardMatch(p, u"?:\\Windows") || WildcardMatch(p, u"?:\\Windows\\system32");
}

std::u16string ComposeDiskAction(DISKACTION& action) {
  if (IsIniAction(action)) {
    std::u16string out = std::u16string(kIniKeyword) + u"=" + action.ini_file + u"|" + action.ini_section;
    if (!action.ini_key.empty()) out += u"|" + action.ini_key;
    return out;
  }
  const auto with = [](std::u16string_view token) { return u" " + std::u16string(token); };
  // The empty-path form uses only `whole` and the remove-folder switch; pattern, folder,
  // exclusions, subfolders and clean-subfolders are not written.
  if (action.empty_path)
    return action.whole + with(kEmptyPathSwitch) + (action.remove_folder ? with(kRemoveFolderSwitch) : u"");

  // Trimming writes back into the caller's record, so the join below adds exactly one separator:
  // folder u"C:\\Temp\\" and pattern u"\\*.log" give u"C:\\Temp\\*.log".
  action.folder = TrimTrailing(action.folder, u"\\ ");
  action.pattern = TrimLeading(action.pattern, u"\\ ");
  action.exclusions = TrimLeading(action.exclusions, u"\\ ");
  std::u16string out = action.folder + u"\\" + action.pattern;
  if (!action.exclusions.empty()) out += with(kExclusionsSwitch) + u":" + action.exclusions;
  if (action.subfolders) out += with(kSubfoldersSwitch);
  if (action.remove_folder) out += with(kRemoveFolderSwitch);
  if (action.clean_subfolders) out += with(kCleanSubfoldersSwitch);
  return out;
}

bool ParseDiskAction(std::u16string_view text, DISKACTION& action) {
  auto read = ReadFileFolderAction(text);
  if (!read) return false;
  const IniAction* ini = std::get_if<IniAction>(&*read);
  const FileFolderAction& path = ini ? ini->as_path : std::get<FileFolderAction>(*read);
  action.exclusions = path.exclusions;
  // These two are only ever set to 1 here, so a record passed in with them set keeps them;
  // subfolders and empty_path are overwritten either way.
  if (path.remove_folder) action.remove_folder = 1;
  if (path.clean_subfolders) action.clean_subfolders = 1;
  action.subfolders = path.subfolders ? 1 : 0;
  action.empty_path = path.empty_path ? 1 : 0;
  action.whole = path.whole;
  // For an empty-path reading the record's earlier pattern is left as it was.
  if (!path.empty_path) action.pattern = path.pattern;
  action.folder = path.folder;
  action.kind.clear();
  // An INI reading keeps the path fields copied above, adds file, section and key, and clears the
  // pattern.
  if (ini) {
    action.ini_file = ini->file;
    action.ini_section = ini->section;
    action.ini_key = ini->key;
    action.kind = kIniKeyword;
    action.pattern.clear();
  }
  return true;
}

}  // namespace kestrel
