#pragma once
// The disks of the machine the program runs on, through the wide file
// functions. Folders are listed with FindFirstFileExW (basic information,
// large fetches), and attributes and sizes come from the listing itself.
// Paths of any length are used (\\?\). A reparse point that stands for
// another place (a junction, a symbolic link) is listed as a link and never
// entered by a walk; one that does not (a cloud placeholder, a deduplicated
// file) is the file or folder it is.

#include "platform/file_system.h"
#include "platform/folder_walking.h"

namespace kestrel::win32 {

class NativeFileSystem final : public FileSystem, public FolderWalking {
 public:
  std::optional<FileAttributes> Attributes(std::u16string_view windows_path) const override;
  bool ListFolder(std::u16string_view windows_folder, std::vector<FolderEntry>& out) const override;
  std::optional<std::filesystem::path> HostPath(std::u16string_view windows_path) const override;

  const FolderWalking* Walking() const override { return this; }

  // A location is the folder's path in UTF-16 units, kept as they are: a
  // name that is no valid UTF-16 (a lone surrogate) is walked as listed.
  // Walks list on their own thread, whole listings.
  std::string Locate(std::u16string_view windows_folder) const override;
  void AppendChild(std::string& location, const FolderEntry& entry) const override;
  std::unique_ptr<WalkListings> StartWalk(const EntryFilter& filter) const override;
  // The listing at a location, as ListFolder gives it.
  bool ListLocation(const std::string& location, std::vector<FolderEntry>& out) const;
};

}  // namespace kestrel::win32
