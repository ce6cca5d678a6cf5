#pragma once
// The disk of a Wine prefix seen through Windows paths.
//
// "C:\dir\file" maps to <prefix>/dosdevices/c:/dir/file, where dosdevices/c: is
// the drive's link (absolute, or relative to dosdevices). The path is first
// taken apart by Windows' own rules (windows_path_rules.h: separators, "."
// and "..", trailing dots and blanks, devices, "\\?\" and "\\.\" paths); a
// path that names a device or no place on a drive maps to nothing. Each
// component after the drive is taken as spelled when that exists; otherwise
// the folder is searched for a name equal without regard to case over all of
// Unicode, as Wine compares names (name_case.h), and the first such name in
// the host's order is taken, as Wine takes it: "C:\users\joe\appdata" finds
// AppData and "C:\KestrelIntl\üNÏ" finds Ünï. A folder is listed as Windows
// lists "folder\*.*", where its last segment is followed by another: "Sub."
// lists Sub. Links are followed when a path is resolved.
//
// Names that are not valid UTF-8 on disk are listed with U+FFFD in place of
// each bad byte, as Wine shows them. Such a listed name still leads back to its
// file: when the exact spelling fails, the folder is searched by comparing the
// decoded names, so every name a listing gives can be passed back in a path.
// When two raw names decode to the same text, the first in the host's order wins;
// walks do not depend on that, since they go down by locations (host paths
// built from the raw names the listings read).
//
// Listings skip entries that vanish while the folder is read and links whose
// target is missing (nothing exists there, as Attributes also answers).
// Read only: nothing here opens a file for writing or changes the disk.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "platform/folder_walking.h"
#include "platform/wine/windows_path_rules.h"

struct stat;

namespace kestrel {

class PrefixFileSystem final : public FileSystem, public FolderWalking {
 public:
  // `prefix` is the folder holding dosdevices/. An empty path gives a file
  // system without drives, where nothing exists.
  explicit PrefixFileSystem(std::filesystem::path prefix);

  std::optional<FileAttributes> Attributes(std::u16string_view windows_path) const override;
  bool ListFolder(std::u16string_view windows_folder, std::vector<FolderEntry>& out) const override;
  std::optional<std::filesystem::path> HostPath(std::u16string_view windows_path) const override;

  // Walks go down the tree by host paths (locations), with folders held
  // open and listings that can be shared with a second thread.
  const FolderWalking* Walking() const override { return this; }

  // A location is a host path. The walk's own folder is located as any path
  // (links on its way followed); below it each step is an entry's raw name,
  // and a listing there follows no link at any step, so a folder swapped for
  // a link after it was listed is not entered.
  std::string Locate(std::u16string_view windows_folder) const override;
  void AppendChild(std::string& location, const FolderEntry& entry) const override;
  // A walk's listings hold open the folders it is inside, as many as a share
  // of the descriptor limit allows, and open each subfolder through the
  // deepest of them above it, one name at a time and never through a link,
  // so a walk never leaves its tree. A location as long as the system's path
  // limit fails as its whole path would. Listed in two steps, the looks at
  // files and links (fstatat) are left for later, through the folder kept
  // open.
  std::unique_ptr<WalkListings> StartWalk(const EntryFilter& filter) const override;
  // The other half of the walk's share of descriptors. None where there is
  // one processor only, for which a second thread is just more work, where
  // the descriptor limit leaves too few, and with an entry hook: listings
  // share nothing but the prefix, a hook may.
  size_t MaxListingsAhead() const override;

  const std::filesystem::path& Prefix() const { return prefix_; }

  // Called for each entry a listing reads, with the host folder and the raw
  // name, before the entry is looked at. Tests remove entries here to show
  // that a listing survives a disk that changes under it.
  using EntryHook = std::function<void(const std::string& host_folder, const char* name)>;
  void SetEntryHook(EntryHook hook) { entry_hook_ = std::move(hook); }

 private:
  // Host path of whatever exists at the Windows path, with its stat (links
  // followed). False when the path cannot be mapped or nothing exists there.
  bool Resolve(std::u16string_view windows_path, LastSegment last, std::string& host, struct stat& st) const;

  std::filesystem::path prefix_;
  std::string dosdevices_;  // "<prefix>/dosdevices/", empty without a prefix
  EntryHook entry_hook_;
  unsigned processors_;  // 0 where the system does not tell
};

// Order of a folder listing: ordinal order of the upper-cased names (a-z
// folded), names equal that way ordered by their exact text.
bool ListingOrderLess(std::u16string_view a, std::u16string_view b);

}  // namespace kestrel
