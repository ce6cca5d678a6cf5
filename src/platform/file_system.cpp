/*
 * Gives FileSystem a plain location: the Windows path in UTF-8, extended by a backslash and the
 * entry's shown name. Listing converts the location back and calls ListFolder; ListWanted ignores
 * the filter and the holds.
 */
#include "platform/file_system.h"

#include "platform/text.h"

namespace kestrel {

std::string FileSystem::Locate(std::u16string_view windows_folder) const { return ToUtf8(windows_folder); }

void FileSystem::AppendChild(std::string& location, const FolderEntry& entry) const {
  location += '\\';
  location += ToUtf8(entry.name);
}

bool FileSystem::ListLocation(const std::string& location, std::vector<FolderEntry>& out) const {
  return ListFolder(FromUtf8(location), out);
}

bool FileSystem::ListWanted(const std::string& location, std::vector<FolderEntry>& out, const EntryFilter& /*filter*/,
                            WalkHolds* /*holds*/) const {
  return ListLocation(location, out);
}

}  // namespace kestrel
