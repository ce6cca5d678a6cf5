#include "platform/win32/native_file_system.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_text.h"

namespace kestrel::win32 {

namespace {

// A reparse point whose tag says it stands for another name: junctions,
// symbolic links and the like (the name-surrogate bit of the tag).
constexpr DWORD kNameSurrogateBit = 0x20000000;

// A folder that is a reparse point of any kind is a link, listed and never
// entered: not every tag that leads elsewhere says so (Wine gives the links
// of the host a tag without the name-surrogate bit, `loop -> ..` and
// `root -> /` among them), and a walk must not leave its tree on a guess. A
// file is a link when its tag says so.
bool IsLink(DWORD attributes, DWORD reparse_tag) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) || (reparse_tag & kNameSurrogateBit);
}

std::u16string FromLocation(const std::string& location) {
  std::u16string text(location.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), location.data(), text.size() * sizeof(char16_t));
  return text;
}

void AppendToLocation(std::string& location, std::u16string_view text) {
  location.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// What the path names: a folder, a file, or nothing; links are followed to
// their target (a link whose target is missing is nothing).
std::optional<FileAttributes> AttributesOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FileAttributes attributes;
  attributes.is_folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  attributes.size = attributes.is_folder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
  // The link's target: opened for no access at all (attributes only), which
  // neither reads nor changes it.
  HANDLE target = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(target, &info);
  ::CloseHandle(target);
  if (!known) return std::nullopt;
  attributes.is_link = true;
  attributes.is_folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  attributes.size = attributes.is_folder ? 0 : (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return attributes;
}

}  // namespace

// The paths are handed to the functions as the cleaner hands them, so that
// Windows applies its own rules to them (trailing dots and blanks, devices,
// the current folder of "C:"), no more and no less.
std::optional<FileAttributes> NativeFileSystem::Attributes(std::u16string_view windows_path) const {
  if (windows_path.empty() || IsDevicePath(Wide(windows_path))) return std::nullopt;
  return AttributesOf(Wide(windows_path));
}

bool NativeFileSystem::ListFolder(std::u16string_view windows_folder, std::vector<FolderEntry>& out) const {
  out.clear();
  if (windows_folder.empty()) return false;
  // "C:\KW\CON\*.*" lists the folder CON, "C:\KW\sp \*.*" the folder
  // "sp ", "C:\*.*" the drive's root: the folder is never made a full path
  // of its own first.
  const std::wstring pattern = Wide(windows_folder) + L"\\*.*";
  WIN32_FIND_DATAW data;
  FindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  if (find.get() == INVALID_HANDLE_VALUE) return false;
  do {
    FolderEntry entry;
    entry.name = Utf16(data.cFileName);
    entry.is_folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    entry.is_link = IsLink(data.dwFileAttributes, data.dwReserved0);
    entry.size = entry.is_folder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    out.push_back(std::move(entry));
  } while (::FindNextFileW(find.get(), &data));
  // A listing cut short is what could be read; the walk goes on with it.
  return true;
}

std::optional<std::filesystem::path> NativeFileSystem::HostPath(std::u16string_view windows_path) const {
  if (!Attributes(windows_path)) return std::nullopt;
  return std::filesystem::path(Wide(windows_path));
}

std::string NativeFileSystem::Locate(std::u16string_view windows_folder) const {
  std::string location;
  AppendToLocation(location, windows_folder);
  return location;
}

void NativeFileSystem::AppendChild(std::string& location, const FolderEntry& entry) const {
  AppendToLocation(location, u"\\");
  AppendToLocation(location, entry.name);
}

bool NativeFileSystem::ListLocation(const std::string& location, std::vector<FolderEntry>& out) const {
  return ListFolder(FromLocation(location), out);
}

namespace {

class NativeWalk final : public WalkListings {
 public:
  explicit NativeWalk(const NativeFileSystem& files) : files_(files) {}
  bool List(const std::string& location, std::vector<FolderEntry>& out) override {
    return files_.ListLocation(location, out);
  }

 private:
  const NativeFileSystem& files_;
};

}  // namespace

std::unique_ptr<WalkListings> NativeFileSystem::StartWalk(const EntryFilter& /*filter*/) const {
  return std::make_unique<NativeWalk>(*this);
}

}  // namespace kestrel::win32
