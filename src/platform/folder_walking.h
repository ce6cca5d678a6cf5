#pragma once
// What a folder walk asks of a file system beyond its listings by Windows
// path, for a back end that can walk faster or more safely than folder by
// folder: listings by the names as read (locations), listings that leave out
// what the walk does not want, folders held open between listings, and
// listings in two steps so a second thread can share them.
//
// A file system that offers none of it is walked through PlainFolderWalking,
// which lists each folder by its Windows path.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kestrel {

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

// The listings of one walk, and what the file system keeps between them (the
// folders the walk is inside, held open), so that a subfolder is listed
// through its parent rather than by a whole path looked up again. Used by one
// thread at a time; the walk owns it, and may hand it to the thread that
// lists ahead of it.
class WalkListings {
 public:
  virtual ~WalkListings() = default;
  // Lists the folder at `location` like FileSystem::ListFolder, where entries
  // the walk's filter does not want may be left out ("." and ".." are always
  // there). The walk still decides on what it gets.
  virtual bool List(const std::string& location, std::vector<FolderEntry>& out) = 0;
  // The same listing in two steps, for a walk that shares the work between
  // threads: the names and the folders now, and in `looks` (null when
  // nothing is left) the looks at the other entries, which finish the
  // listing. The folders in `out` are there in their final order. This
  // default does it all at once.
  virtual bool ListNamesFirst(const std::string& location, std::vector<FolderEntry>& out,
                              std::unique_ptr<PendingLooks>& looks) {
    looks.reset();
    return List(location, out);
  }
  // Whether the last listing failed for want of file descriptors, so that it
  // may succeed once others are let go.
  virtual bool ShortOfDescriptors() const { return false; }
};

// Walks go down a tree by the names its listings read, not by the names as
// shown: two names on disk may show alike (bytes that are not UTF-8), or show
// as a path of their own ("x\y" is one name on Linux), and each entry walked
// must be the one listed. A location is the file system's own handle on a
// folder: Locate gives it for a Windows path (empty when that maps to
// nothing), AppendChild extends it by an entry of the folder's listing.
class FolderWalking {
 public:
  virtual ~FolderWalking() = default;
  virtual std::string Locate(std::u16string_view windows_folder) const = 0;
  virtual void AppendChild(std::string& location, const FolderEntry& entry) const = 0;
  // The listings of a new walk, which leave out what `filter` (outliving
  // them) does not want where they can.
  virtual std::unique_ptr<WalkListings> StartWalk(const EntryFilter& filter) const = 0;
  // How many listings may be ready ahead of a walk, on a second thread with
  // listings of its own, while the walk goes on (each may keep its folder
  // open until its looks are finished); 0 where listings stay on the walk's
  // thread.
  virtual size_t MaxListingsAhead() const { return 0; }
};

// Walking for a file system that offers nothing of its own: the location is
// the Windows path in UTF-8, each listing is ListFolder's, whole, on the
// walk's own thread.
class PlainFolderWalking final : public FolderWalking {
 public:
  explicit PlainFolderWalking(const FileSystem& files) : files_(files) {}
  std::string Locate(std::u16string_view windows_folder) const override;
  void AppendChild(std::string& location, const FolderEntry& entry) const override;
  std::unique_ptr<WalkListings> StartWalk(const EntryFilter& filter) const override;

 private:
  const FileSystem& files_;
};

// The walking `files` offers, else `plain` (PlainFolderWalking over `files`).
inline const FolderWalking& WalkingOf(const FileSystem& files, const PlainFolderWalking& plain) {
  const FolderWalking* own = files.Walking();
  return own ? *own : plain;
}

}  // namespace kestrel
