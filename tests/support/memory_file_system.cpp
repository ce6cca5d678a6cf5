/*
 * Implements the in-memory file system behind MemoryFileSystem. folders_ maps each exact folder
 * path to its entries; AddFolder and AddEntry fill it, and Attributes and ListFolder answer from
 * it unless a lister replaces the listing. Walks list through MemoryListings, which calls
 * ListFolder on the owning object. When a walk asks for names first, the sizes are handed back
 * later through Sizes. Locations are the UTF-8 Windows paths, each extended by a backslash and one
 * name.
 */
#include "support/memory_file_system.h"

#include <utility>

#include "platform/text.h"

namespace kestrel::testing {

namespace {

class Sizes final : public PendingLooks {
 public:
  std::vector<uint64_t> sizes;
  // Sizes are restored by index, so the entries must keep the order and count that ListNamesFirst
  // gave them.
  void Finish(std::vector<FolderEntry>& entries) override {
    for (size_t i = 0; i < entries.size(); ++i) entries[i].size = sizes[i];
  }
};

class MemoryListings final : public WalkListings {
 public:
  explicit MemoryListings(const MemoryFileSystem& files) : files_(files) {}
  // The location is UTF-8 as Locate and AppendChild build it; it is turned back into UTF-16 to
  // find the folder.
  bool List(const std::string& location, std::vector<FolderEntry>& out) override {
    return files_.ListFolder(FromUtf8(location), out);
  }
  bool ListNamesFirst(const std::string& location, std::vector<FolderEntry>& out,
                      std::unique_ptr<PendingLooks>& looks) override {
    // looks is cleared first so that a failed listing leaves no sizes from an earlier one.
    looks.reset();
    if (!List(location, out)) return false;
    auto sizes = std::make_unique<Sizes>();
    // Each size moves into Sizes and the listed entry shows 0 until Finish puts it back; e.g. a
    // 200-byte file lists as 0, then as 200.
    for (FolderEntry& entry : out) sizes->sizes.push_back(std::exchange(entry.size, 0));
    looks = std::move(sizes);
    return true;
  }

 private:
  const MemoryFileSystem& files_;
};

}  // namespace

// operator[] makes an empty list for a new path and leaves an existing folder's entries as they
// are, so adding a folder twice changes nothing.
void MemoryFileSystem::AddFolder(const std::u16string& path) { folders_[path]; }

void MemoryFileSystem::AddEntry(const std::u16string& folder, FolderEntry entry, bool unlistable) {
  // Links and unlistable folders get no folders_ key, so listing them fails, while Attributes
  // still finds them through their parent's entry.
  if (entry.is_folder && !entry.is_link && !unlistable) AddFolder(folder + u"\\" + entry.name);
  folders_[folder].push_back(std::move(entry));
}

std::optional<FileAttributes> MemoryFileSystem::Attributes(std::u16string_view path) const {
  // A folders_ key is a folder of size 0 that is no link; otherwise the text before the last
  // backslash names the parent, and the name must match exactly, case included.
  if (folders_.count(path)) return FileAttributes{true, false, 0};
  const size_t slash = path.rfind(u'\\');
  if (slash == std::u16string_view::npos) return std::nullopt;
  auto parent = folders_.find(path.substr(0, slash));
  if (parent == folders_.end()) return std::nullopt;
  for (const FolderEntry& entry : parent->second)
    if (entry.name == path.substr(slash + 1)) return FileAttributes{entry.is_folder, entry.is_link, entry.size};
  return std::nullopt;
}

bool MemoryFileSystem::ListFolder(std::u16string_view folder, std::vector<FolderEntry>& out) const {
  out.clear();
  bool listed = false;
  if (lister_) {
    listed = lister_(folder, out);
  } else if (auto it = folders_.find(folder); it != folders_.end()) {
    // Only a listing from folders_ gets "." and "..", ahead of the entries in the order they were
    // added; a lister's output is taken as it is.
    out.push_back({u".", true, false, 0});
    out.push_back({u"..", true, false, 0});
    out.insert(out.end(), it->second.begin(), it->second.end());
    listed = true;
  }
  // after_ runs whether the listing succeeded or not; if it throws, the exception leaves
  // ListFolder and no result is returned.
  if (after_) after_(folder);
  return listed;
}

std::string MemoryFileSystem::Locate(std::u16string_view folder) const { return ToUtf8(folder); }

void MemoryFileSystem::AppendChild(std::string& location, const FolderEntry& entry) const {
  location += '\\';
  location += ToUtf8(entry.name);
}

std::unique_ptr<WalkListings> MemoryFileSystem::StartWalk(const EntryFilter& /*filter*/) const {
  return std::make_unique<MemoryListings>(*this);
}

}  // namespace kestrel::testing
