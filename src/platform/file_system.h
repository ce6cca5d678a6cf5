#pragma once
// The disk as a Windows program sees it: drive-letter paths, folder listings in
// the shape of find-first/next, attributes. Read only: there is no operation
// that changes anything.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct FileAttributes {
  bool is_folder = false;
  bool is_link = false;
  uint64_t size = 0;
};

struct FolderEntry {
  std::u16string name;     // as shown: bytes that are not UTF-8 become U+FFFD
  bool is_folder = false;  // a link to a folder is a folder and a link
  bool is_link = false;
  uint64_t size = 0;
  std::string raw_name = {};  // as read from the disk, where it differs from `name`
};

// What a walk looks at in a listing, so that the listing can leave the rest
// out unread: a large folder where a pattern matches few names then costs
// one pass over its names, not a look at every file.
class EntryFilter {
 public:
  virtual ~EntryFilter() = default;
  // Whether folders (links to folders among them) are wanted at all.
  virtual bool WantsFolders() const = 0;
  // Whether the entry that is not a folder named `raw_name` on disk is wanted
  // (for file systems whose shown names are their names, the shown name in
  // UTF-8).
  virtual bool WantsFile(std::string_view raw_name) const = 0;
};

// What a walk lets its file system keep between listings (the folders the
// walk is inside, held open), for a file system to list a subfolder through
// its parent rather than by a whole path looked up again. The walk owns it.
class WalkHolds {
 public:
  virtual ~WalkHolds() = default;
  // Whether the last listing failed for want of file descriptors, so that it
  // may succeed once others are let go.
  virtual bool ShortOfDescriptors() const { return false; }
};

// What a listing left to look at: entries it has named (and placed) but not
// looked at yet, their sizes and where links lead. The folders a walk enters
// are never left: they are known by the type the listing gives.
class PendingLooks {
 public:
  virtual ~PendingLooks() = default;
  // Looks at what is left in `entries` (the listing these looks came with,
  // as it was given), on any thread, and leaves out the entries gone by then
  // or that turned out to be folders (they were not there when named).
  virtual void Finish(std::vector<FolderEntry>& entries) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Attributes of whatever exists at the path (links followed); nullopt when
  // nothing exists there or the path cannot be mapped.
  virtual std::optional<FileAttributes> Attributes(std::u16string_view windows_path) const = 0;

  // Lists `folder\*.*`: "." and ".." first, then the entries ordered as NTFS
  // gives them. Returns false when the listing cannot start (missing,
  // unreadable, not a folder).
  virtual bool ListFolder(std::u16string_view windows_folder, std::vector<FolderEntry>& out) const = 0;

  // The host path of an existing file, for readers that open it themselves
  // (INI files). nullopt when the path maps to nothing.
  virtual std::optional<std::filesystem::path> HostPath(std::u16string_view windows_path) const = 0;

  // Walks go down a tree by the names its listings read, not by the names as
  // shown: two names on disk may show alike (bytes that are not UTF-8), or
  // show as a path of their own ("x\y" is one name on Linux), and each entry
  // walked must be the one listed. A location is the file system's own
  // handle on a folder: Locate gives it for a Windows path (empty when that
  // maps to nothing), AppendChild extends it by an entry of the folder's
  // listing, and ListLocation lists it like ListFolder. These defaults take
  // the Windows path as the location, for file systems whose shown names are
  // their names.
  virtual std::string Locate(std::u16string_view windows_folder) const;
  virtual void AppendChild(std::string& location, const FolderEntry& entry) const;
  virtual bool ListLocation(const std::string& location, std::vector<FolderEntry>& out) const;
  // The same listing, where entries the filter does not want may be left out
  // ("." and ".." are always there), and where `holds` (from NewWalkHolds,
  // for one walk, may be null) keeps what helps the walk's next listings.
  // The walk still decides on what it gets; this default leaves nothing out
  // and keeps nothing.
  virtual bool ListWanted(const std::string& location, std::vector<FolderEntry>& out, const EntryFilter& filter,
                          WalkHolds* holds) const;
  virtual std::unique_ptr<WalkHolds> NewWalkHolds() const { return nullptr; }
  // ListWanted in two steps, for a walk that shares the work between
  // threads: the names and the folders now, and in `looks` (null when
  // nothing is left) the looks at the other entries, which finish the
  // listing. The folders in `out` are there in their final order. This
  // default does it all at once.
  virtual bool ListNamesFirst(const std::string& location, std::vector<FolderEntry>& out, const EntryFilter& filter,
                              WalkHolds* holds, std::unique_ptr<PendingLooks>& looks) const {
    looks.reset();
    return ListWanted(location, out, filter, holds);
  }

  // Whether walks list the folders ahead of them on a second thread, which
  // takes the file system's leave (ListsConcurrently) and the owner's.
  bool ListsAhead() const { return list_ahead_ && ListsConcurrently(); }
  // Lets walks list ahead, or keeps every listing on the walk's own thread
  // (for comparing the two).
  void SetListAhead(bool on) { list_ahead_ = on; }
  // How many subfolders a walk lists itself before it lists ahead: a thread
  // costs about as much to start as a few dozen small folders to list, and
  // most walks are over before that.
  virtual size_t OwnListingsBeforeAhead() const { return 32; }
  // How many listings a walk may have ready ahead of it: each may keep its
  // folder open until its looks are finished.
  virtual size_t MaxListingsAhead() const { return 64; }

 protected:
  // Whether ListWanted may be called from one more thread than the walk's,
  // with holds of its own, while the walk goes on.
  virtual bool ListsConcurrently() const { return false; }

 private:
  bool list_ahead_ = true;
};

}  // namespace kestrel
