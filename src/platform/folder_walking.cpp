/*
 * Walks folder by folder for file systems with no walking of their own. A location is the Windows
 * path in UTF-8, and each walk gets a PlainListings that converts the location back and lists the
 * whole folder through ListFolder, ignoring the filter.
 */
#include "platform/folder_walking.h"

#include "platform/text.h"

namespace kestrel {

namespace {

class PlainListings final : public WalkListings {
 public:
  explicit PlainListings(const FileSystem& files) : files_(files) {}
  bool List(const std::string& location, std::vector<FolderEntry>& out) override {
    return files_.ListFolder(FromUtf8(location), out);
  }

 private:
  const FileSystem& files_;
};

}  // namespace

std::string PlainFolderWalking::Locate(std::u16string_view windows_folder) const { return ToUtf8(windows_folder); }

// Extends by the shown name, not raw_name, so the location always converts back to a Windows path
// that ListFolder accepts.
void PlainFolderWalking::AppendChild(std::string& location, const FolderEntry& entry) const {
  location += '\\';
  location += ToUtf8(entry.name);
}

std::unique_ptr<WalkListings> PlainFolderWalking::StartWalk(const EntryFilter& /*filter*/) const {
  return std::make_unique<PlainListings>(files_);
}

}  // namespace kestrel
