#pragma once
// A file system held in memory, for the shapes of tree no test disk holds
// (ten thousand levels, thousands of random trees) and for listings that
// fail or change on cue. Paths are matched exactly, as the walks build them.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder_walking.h"

namespace kestrel::testing {

class MemoryFileSystem final : public FileSystem, public FolderWalking {
 public:
  // Makes a folder that lists as empty until entries are added.
  void AddFolder(const std::u16string& path);
  // A folder entry that is no link gets a listable folder unless `unlistable`.
  void AddEntry(const std::u16string& folder, FolderEntry entry, bool unlistable = false);

  // Answers every listing with `lister` instead of the folders added, for
  // trees computed as they are walked.
  using Lister = std::function<bool(std::u16string_view folder, std::vector<FolderEntry>& out)>;
  void SetLister(Lister lister) { lister_ = std::move(lister); }
  // Called after each listing, on whichever thread listed: it may throw (a
  // listing that runs out of memory) or change what a later listing finds.
  using AfterListing = std::function<void(std::u16string_view folder)>;
  void SetAfterListing(AfterListing after) { after_ = std::move(after); }
  // Lets walks list ahead on a second thread (nothing here changes while a
  // walk goes on, so two threads may read it). Listed so, sizes are left to
  // be looked at later, as a disk's are.
  void AllowListingAhead() { ahead_ = true; }

  std::optional<FileAttributes> Attributes(std::u16string_view path) const override;
  bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& out) const override;
  std::optional<std::filesystem::path> HostPath(std::u16string_view) const override { return std::nullopt; }
  const FolderWalking* Walking() const override { return this; }

  // A location is the Windows path in UTF-8.
  std::string Locate(std::u16string_view folder) const override;
  void AppendChild(std::string& location, const FolderEntry& entry) const override;
  std::unique_ptr<WalkListings> StartWalk(const EntryFilter& filter) const override;
  size_t MaxListingsAhead() const override { return ahead_ ? 64 : 0; }

 private:
  std::map<std::u16string, std::vector<FolderEntry>, std::less<>> folders_;
  Lister lister_;
  AfterListing after_;
  bool ahead_ = false;
};

}  // namespace kestrel::testing
