#include "platform/wine/prefix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/posix/folder_reader.h"
#include "platform/name_case.h"
#include "platform/text.h"

namespace kestrel {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

struct ParsedPath {
  char drive = 0;  // lower case
  std::vector<std::u16string_view> parts;
  bool trailing_separator = false;
};

// Splits "X:\a\b" into its drive and components. False for anything that has
// no drive letter (relative, rooted, UNC and device paths) or holds wildcards.
bool ParseWindowsPath(std::u16string_view path, ParsedPath& parsed) {
  if (path.size() < 2 || !IsAsciiLetter(path[0]) || path[1] != u':') return false;
  parsed.drive = char(path[0] | 0x20);
  std::u16string_view rest = path.substr(2);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view part = rest.substr(start, end - start);
    if (part.empty() || part == u".") {
      // Doubled separators and "." name the same folder.
    } else if (part == u"..") {
      if (!parsed.parts.empty()) parsed.parts.pop_back();
    } else if (part.find_first_of(std::u16string_view(u"*?\0", 3)) != std::u16string_view::npos) {
      return false;
    } else {
      parsed.parts.push_back(part);
    }
    start = end + 1;
  }
  parsed.trailing_separator = !rest.empty() && IsSeparator(rest.back()) && !parsed.parts.empty();
  return true;
}

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Finds the entry of `folder` whose decoded name equals `part` without regard
// to case, skipping `tried` (the exact spelling, known to lead nowhere) and
// entries with nothing behind them. The first in listing order wins.
bool FindNoCaseEntry(const std::string& folder, std::u16string_view part, const std::string& tried,
                     std::string& found) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  int fd = dirfd(dir);
  std::u16string best;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    if (IsDotOrDotDot(entry->d_name) || tried == entry->d_name) continue;
    std::u16string name = FromUtf8(entry->d_name);
    if (!NamesEqual(name, part)) continue;
    struct stat st;
    if (fstatat(fd, entry->d_name, &st, 0) != 0) continue;
    if (!any || ListingOrderLess(name, best)) {
      best = std::move(name);
      found = entry->d_name;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

void Describe(const struct stat& st, FolderEntry& entry) {
  entry.is_folder = S_ISDIR(st.st_mode);
  entry.size = entry.is_folder ? 0 : uint64_t(st.st_size);
}

}  // namespace

bool ListingOrderLess(std::u16string_view a, std::u16string_view b) {
  int c = CompareNoCase(a, b);
  return c != 0 ? c < 0 : a < b;
}

PrefixFileSystem::PrefixFileSystem(std::filesystem::path prefix) : prefix_(std::move(prefix)) {
  if (!prefix_.empty()) {
    dosdevices_ = (prefix_ / "dosdevices").string();
    dosdevices_ += '/';
  }
}

bool PrefixFileSystem::Resolve(std::u16string_view windows_path, std::string& host, struct stat& st) const {
  ParsedPath parsed;
  if (dosdevices_.empty() || !ParseWindowsPath(windows_path, parsed)) return false;

  // The drive root keeps its trailing "/" so that the drive's own link is
  // followed rather than looked at.
  host = dosdevices_;
  host += parsed.drive;
  host += ":/";
  const size_t root_size = host.size();

  // Exact spelling first: one system call in the common case.
  std::vector<std::string> utf8;
  utf8.reserve(parsed.parts.size());
  for (auto part : parsed.parts) {
    utf8.push_back(ToUtf8(part));
    if (host.size() > root_size) host += '/';
    host += utf8.back();
  }
  if (stat(host.c_str(), &st) == 0) return !parsed.trailing_separator || S_ISDIR(st.st_mode);
  if (parsed.parts.empty() || (errno != ENOENT && errno != ENOTDIR)) return false;

  // Then component by component, searching folders where the spelling fails.
  host.resize(root_size);
  if (stat(host.c_str(), &st) != 0) return false;
  for (size_t i = 0; i < parsed.parts.size(); ++i) {
    if (!S_ISDIR(st.st_mode)) return false;
    const size_t folder_size = host.size();
    if (folder_size > root_size) host += '/';
    host += utf8[i];
    if (stat(host.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return false;
    host.resize(folder_size);
    std::string found;
    if (!FindNoCaseEntry(host, parsed.parts[i], utf8[i], found)) return false;
    if (folder_size > root_size) host += '/';
    host += found;
    if (stat(host.c_str(), &st) != 0) return false;
  }
  return !parsed.trailing_separator || S_ISDIR(st.st_mode);
}

std::optional<FileAttributes> PrefixFileSystem::Attributes(std::u16string_view windows_path) const {
  std::string host;
  struct stat st;
  if (!Resolve(windows_path, host, st)) return std::nullopt;
  FileAttributes attributes;
  attributes.is_folder = S_ISDIR(st.st_mode);
  attributes.size = attributes.is_folder ? 0 : uint64_t(st.st_size);
  struct stat link;
  attributes.is_link = lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  return attributes;
}

std::optional<std::filesystem::path> PrefixFileSystem::HostPath(std::u16string_view windows_path) const {
  std::string host;
  struct stat st;
  if (!Resolve(windows_path, host, st)) return std::nullopt;
  return std::filesystem::path(host);
}

namespace {

// Lists the open folder `dir` at `host` into `out` (after "." and "..").
// With a filter, entries it does not want are left out before anything is
// looked up or decoded for them.
bool ListOpenFolder(std::string_view host, FolderReader& dir, const PrefixFileSystem::EntryHook& hook,
                    const EntryFilter* filter, std::vector<FolderEntry>& out) {
  const int fd = dir.fd();
  out.push_back(FolderEntry{u".", true, false, 0, {}});
  out.push_back(FolderEntry{u"..", true, false, 0, {}});
  const bool want_folders = !filter || filter->WantsFolders();
  struct stat st;
  const char* name;
  unsigned char type;
  while (dir.Next(name, type)) {
    if (IsDotOrDotDot(name)) continue;
    if (hook) hook(std::string(host), name);
    const std::string_view raw(name);
    FolderEntry entry;
    // The entry type from the listing spares a stat for folders; files need one
    // for their size, links for what they point to. An entry that is gone by
    // the time it is looked at is left out. Nothing is opened but folders.
    switch (type) {
      case DT_DIR:
        if (!want_folders) continue;
        entry.is_folder = true;
        break;
      case DT_LNK:
        if (filter && !filter->WantsFile(raw)) continue;
        entry.is_link = true;
        if (fstatat(fd, name, &st, 0) != 0) continue;
        Describe(st, entry);
        break;
      default: {
        // Where the type is known to be no folder, a name nobody wants is
        // passed over unread; an unknown type needs the look to tell.
        const bool known = type != DT_UNKNOWN;
        if (known && filter && !filter->WantsFile(raw)) continue;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
          entry.is_link = true;
          if (fstatat(fd, name, &st, 0) != 0) continue;
        }
        Describe(st, entry);
        if (!known && filter && (entry.is_folder ? !want_folders : !filter->WantsFile(raw))) continue;
        break;
      }
    }
    entry.name = FromUtf8(raw);
    if (!IsValidUtf8(raw)) entry.raw_name = raw;
    out.push_back(std::move(entry));
  }
  std::sort(out.begin() + 2, out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return ListingOrderLess(a.name, b.name); });
  return true;
}

// Opens the folder at a location (a host path) for listing, never through a
// link in the last place; -1 when it cannot be listed. O_DIRECTORY: nothing
// but a folder is ever opened here.
constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int OpenLocation(const std::string& location) {
  if (location.empty()) return -1;
  return ::open(location.c_str(), kOpenFlags);
}

std::string_view HostOfLocation(std::string_view location) {
  if (location.size() > 1 && location.back() == '/') location.remove_suffix(1);
  return location;
}

}  // namespace

bool PrefixFileSystem::ListFolder(std::u16string_view windows_folder, std::vector<FolderEntry>& out) const {
  out.clear();
  std::string host;
  struct stat st;
  if (!Resolve(windows_folder, host, st) || !S_ISDIR(st.st_mode)) return false;
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  FolderReader dir(fd);
  return ListOpenFolder(host, dir, entry_hook_, nullptr, out);
}

std::string PrefixFileSystem::Locate(std::u16string_view windows_folder) const {
  std::string host;
  struct stat st;
  if (!Resolve(windows_folder, host, st) || !S_ISDIR(st.st_mode)) return {};
  // The trailing "/" lets the listing follow a link that is the folder itself.
  if (host.back() != '/') host += '/';
  return host;
}

void PrefixFileSystem::AppendChild(std::string& location, const FolderEntry& entry) const {
  if (location.back() != '/') location += '/';
  if (entry.raw_name.empty())
    location += ToUtf8(entry.name);
  else
    location += entry.raw_name;
}

bool PrefixFileSystem::ListLocation(const std::string& location, std::vector<FolderEntry>& out) const {
  out.clear();
  const int fd = OpenLocation(location);
  if (fd < 0) return false;
  FolderReader dir(fd);
  return ListOpenFolder(HostOfLocation(location), dir, entry_hook_, nullptr, out);
}

namespace {

// The open folders above the folder being listed, outermost first, each with
// its location.
class OpenFolders final : public WalkHolds {
 public:
  // Deeper folders are opened by their whole path: a tree thousands of
  // folders deep must not use up the process's descriptors.
  static constexpr size_t kMaxHeld = 64;

  ~OpenFolders() override {
    while (!held_.empty()) Drop();
  }

  // Opens the folder at `location` through the held folder it is an entry
  // of, when there is one, else by its whole path; -1 when it cannot be
  // opened. Folders held that are not above it are let go.
  int Open(const std::string& location) {
    while (!held_.empty() && !IsAbove(held_.back().location, location)) Drop();
    if (location.empty() || location.size() >= PATH_MAX) return -1;
    // An entry's location is its folder's, "/" and its name; only the walk's
    // own folder ends in "/".
    const size_t slash = location.rfind('/');
    if (!held_.empty() && held_.back().location.size() == slash + 1 && slash + 1 < location.size())
      return ::openat(held_.back().fd, location.c_str() + slash + 1, kOpenFlags);
    return OpenLocation(location);
  }

  // Keeps `fd`, just opened for `location`, for the listings below it; false
  // when it is not kept (the caller closes it then).
  bool Hold(const std::string& location, int fd) {
    if (held_.size() >= kMaxHeld) return false;
    std::string key = location;
    if (key.back() != '/') key += '/';
    held_.push_back({std::move(key), fd});
    return true;
  }

 private:
  struct Held {
    std::string location;  // ends in "/"
    int fd;
  };
  static bool IsAbove(const std::string& folder, const std::string& location) {
    return location.size() > folder.size() && location.compare(0, folder.size(), folder) == 0;
  }
  void Drop() {
    ::close(held_.back().fd);
    held_.pop_back();
  }
  std::vector<Held> held_;
};

}  // namespace

std::unique_ptr<WalkHolds> PrefixFileSystem::NewWalkHolds() const { return std::make_unique<OpenFolders>(); }

bool PrefixFileSystem::ListWanted(const std::string& location, std::vector<FolderEntry>& out, const EntryFilter& filter,
                                  WalkHolds* holds) const {
  out.clear();
  auto* open_folders = dynamic_cast<OpenFolders*>(holds);
  const int fd = open_folders ? open_folders->Open(location) : OpenLocation(location);
  if (fd < 0) return false;
  const bool held = open_folders && open_folders->Hold(location, fd);
  FolderReader dir(fd, /*owned=*/!held);
  return ListOpenFolder(HostOfLocation(location), dir, entry_hook_, &filter, out);
}

}  // namespace kestrel
