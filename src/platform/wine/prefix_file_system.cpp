#include "platform/wine/prefix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/posix/folder_reader.h"
#include "platform/name_case.h"
#include "platform/text.h"
#include "platform/wine/windows_path_rules.h"

namespace kestrel {
namespace {

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Finds the entry of `folder` whose decoded name equals `part` without regard
// to case, skipping `tried` (the exact spelling, known to lead nowhere). The
// first in the host's order wins, as Wine takes it.
bool FindNoCaseEntry(const std::string& folder, std::u16string_view part, const std::string& tried,
                     std::string& found) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool any = false;
  std::u16string name;
  while (dirent* entry = readdir(dir)) {
    if (IsDotOrDotDot(entry->d_name) || tried == entry->d_name) continue;
    name.clear();
    AppendFromUtf8(name, entry->d_name);
    if (!NamesEqual(name, part)) continue;
    found = entry->d_name;
    any = true;
    break;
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

PrefixFileSystem::PrefixFileSystem(std::filesystem::path prefix)
    : prefix_(std::move(prefix)), processors_(std::thread::hardware_concurrency()) {
  if (!prefix_.empty()) {
    dosdevices_ = (prefix_ / "dosdevices").string();
    dosdevices_ += '/';
  }
}

bool PrefixFileSystem::Resolve(std::u16string_view windows_path, LastSegment last, std::string& host,
                               struct stat& st) const {
  WindowsPath parsed;
  if (dosdevices_.empty() || !ParseWindowsPath(windows_path, last, parsed)) return false;
  // A device is no file: nothing on the disk is looked at for it.
  if (parsed.device) return false;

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
  if (!Resolve(windows_path, LastSegment::kName, host, st)) return std::nullopt;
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
  if (!Resolve(windows_path, LastSegment::kName, host, st)) return std::nullopt;
  return std::filesystem::path(host);
}

namespace {

// A folder kept open for the listings of a walk below it, and for the looks
// a listing leaves for later: closed when the last of them lets it go.
struct OpenFolder {
  explicit OpenFolder(int fd) : fd(fd) {}
  ~OpenFolder() { ::close(fd); }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  const int fd;
};

// Looks at an entry that is no folder by type: its size, and for a link what
// it leads to. False when it is gone.
bool LookAt(int fd, const char* name, bool link, FolderEntry& entry) {
  struct stat st;
  if (link) {
    entry.is_link = true;
    if (fstatat(fd, name, &st, 0) != 0) return false;
  } else {
    if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      entry.is_link = true;
      if (fstatat(fd, name, &st, 0) != 0) return false;
    }
  }
  Describe(st, entry);
  return true;
}

// The looks a listing left: each entry by its index in the listing and its
// name on disk, read through the folder kept open.
class PrefixLooks final : public PendingLooks {
 public:
  explicit PrefixLooks(std::shared_ptr<OpenFolder> folder) : folder_(std::move(folder)) {}

  void Add(size_t index, std::string_view raw, bool link) {
    items_.push_back({index, names_.size(), link});
    names_.append(raw);
    names_ += '\0';
  }
  bool Empty() const { return items_.empty(); }
  // The entries have been put in order; `moved_to[i]` is where entry i went.
  void Renumber(const std::vector<uint32_t>& moved_to) {
    for (Item& item : items_) item.index = moved_to[item.index];
  }

  void Finish(std::vector<FolderEntry>& entries) override {
    bool any_gone = false;
    for (const Item& item : items_) {
      FolderEntry& entry = entries[item.index];
      // A folder here was not there when the entry was named: the walk could
      // not have gone into it in its place.
      if (!LookAt(folder_->fd, names_.c_str() + item.name_at, item.link, entry) ||
          (entry.is_folder && !entry.is_link)) {
        entry.name.clear();  // gone: no listed entry has an empty name
        any_gone = true;
      }
    }
    folder_.reset();
    if (any_gone)
      entries.erase(std::remove_if(entries.begin(), entries.end(), [](const FolderEntry& e) { return e.name.empty(); }),
                    entries.end());
  }

 private:
  struct Item {
    size_t index;
    size_t name_at;  // in names_
    bool link;
  };
  std::shared_ptr<OpenFolder> folder_;
  std::vector<Item> items_;
  std::string names_;  // the names on disk, each ended by a NUL
};

bool EntryLess(const FolderEntry& a, const FolderEntry& b) { return ListingOrderLess(a.name, b.name); }

// Lists the open folder `dir` at `host` into `out` (after "." and "..").
// With a filter, entries it does not want are left out before anything is
// looked up or decoded for them. With `looks`, the entries whose type says
// they are no folder are named and left there to be looked at.
//
// The entries already in `out` are written over, so that a listing read into
// the vector of an earlier one reuses its names' memory rather than
// allocating each name again.
bool ListOpenFolder(std::string_view host, FolderReader& dir, const PrefixFileSystem::EntryHook& hook,
                    const EntryFilter* filter, std::vector<FolderEntry>& out, PrefixLooks* looks = nullptr) {
  const int fd = dir.fd();
  size_t count = 0;
  auto add = [&](const FolderEntry& entry, std::string_view raw) {
    if (count == out.size()) out.emplace_back();
    FolderEntry& slot = out[count++];
    slot.name.clear();
    AppendFromUtf8(slot.name, raw);
    slot.is_folder = entry.is_folder;
    slot.is_link = entry.is_link;
    slot.size = entry.size;
    slot.raw_name.clear();
    if (!IsValidUtf8(raw)) slot.raw_name = raw;
  };
  const FolderEntry dot{{}, true, false, 0, {}};
  add(dot, ".");
  add(dot, "..");
  const bool want_folders = !filter || filter->WantsFolders();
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
      case DT_UNKNOWN:
        // Only a look tells what the entry is.
        if (!LookAt(fd, name, /*link=*/false, entry)) continue;
        if (filter && (entry.is_folder ? !want_folders : !filter->WantsFile(raw))) continue;
        break;
      default:
        // A name nobody wants is passed over unread.
        if (filter && !filter->WantsFile(raw)) continue;
        if (looks) {
          looks->Add(count, raw, type == DT_LNK);
          break;
        }
        if (!LookAt(fd, name, type == DT_LNK, entry)) continue;
        break;
    }
    add(entry, raw);
  }
  out.resize(count);
  // Names that show alike keep the order the disk gave them.
  if (!looks || looks->Empty()) {
    std::stable_sort(out.begin() + 2, out.end(), EntryLess);
    return true;
  }
  std::vector<uint32_t> order(out.size() - 2);
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i + 2);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return EntryLess(out[a], out[b]); });
  std::vector<FolderEntry> sorted;
  sorted.reserve(out.size());
  std::vector<uint32_t> moved_to(out.size());
  for (size_t i = 0; i < 2; ++i) sorted.push_back(std::move(out[i]));
  for (uint32_t from : order) {
    moved_to[from] = uint32_t(sorted.size());
    sorted.push_back(std::move(out[from]));
  }
  out.swap(sorted);
  looks->Renumber(moved_to);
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
  if (!Resolve(windows_folder, LastSegment::kListedFolder, host, st) || !S_ISDIR(st.st_mode)) return false;
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  FolderReader dir(fd);
  return ListOpenFolder(host, dir, entry_hook_, nullptr, out);
}

std::string PrefixFileSystem::Locate(std::u16string_view windows_folder) const {
  std::string host;
  struct stat st;
  if (!Resolve(windows_folder, LastSegment::kListedFolder, host, st) || !S_ISDIR(st.st_mode)) return {};
  // The trailing "/" lets the listing follow a link that is the folder itself.
  if (host.back() != '/') host += '/';
  return host;
}

void PrefixFileSystem::AppendChild(std::string& location, const FolderEntry& entry) const {
  if (location.back() != '/') location += '/';
  const size_t start = location.size();
  if (entry.raw_name.empty())
    location += ToUtf8(entry.name);
  else
    location += entry.raw_name;
  // Listed through "folder\name\*.*", a name ending in a dot loses it, as
  // Windows takes a segment followed by another ("trail." is "trail"); a
  // name "..." stays as it is rather than lead to the parent.
  const std::string_view name(location.data() + start, location.size() - start);
  if (name.size() > 1 && name.back() == '.' && name != "...") location.pop_back();
}

namespace {

// The open folders above the folder being listed, outermost first, each with
// its location: always the walk's own folder, then as many of the folders
// below it on the way down as the descriptor budget allows (the deepest
// ones). A folder is opened through the deepest held folder above it, one
// name at a time, never through a link: nothing but the tree the walk was
// given is ever entered, whatever is swapped in on the way.
class OpenFolders {
 public:
  explicit OpenFolders(size_t max_held) : max_held_(std::max<size_t>(max_held, 1)) {}

  // Opens the folder at `location` as said above, or, for the walk's own
  // folder (nothing held yet), by its whole path; -1 when it cannot be
  // opened. Folders held that are not above it are let go.
  int Open(const std::string& location) {
    short_of_descriptors_ = false;
    while (!held_.empty() && !IsAbove(held_.back().location, location)) held_.pop_back();
    if (location.empty() || location.size() >= PATH_MAX) return -1;
    if (held_.empty()) return Opened(OpenLocation(location));
    // Step by step from the deepest held folder, one name at a time.
    std::shared_ptr<OpenFolder> base = held_.back().folder;
    size_t at = held_.back().location.size();
    while (true) {
      const size_t end = std::min(location.find('/', at), location.size());
      name_.assign(location, at, end - at);
      int fd = ::openat(base->fd, name_.c_str(), kOpenFlags);
      if (fd < 0 && IsShortOfDescriptors(errno) && LetGoOfSome()) fd = ::openat(base->fd, name_.c_str(), kOpenFlags);
      if (fd < 0 || end == location.size()) return Opened(fd);
      // A folder on the way, above what the walk lists next: kept if it may be.
      auto folder = std::make_shared<OpenFolder>(fd);
      Hold(location.substr(0, end + 1), folder);
      base = std::move(folder);
      at = end + 1;
    }
  }

  // Keeps `folder`, just opened for `location`, for the listings below it;
  // when as many are held as may be, the shallowest but the walk's own
  // folder goes.
  void Hold(const std::string& location, std::shared_ptr<OpenFolder> folder) {
    if (held_.size() >= max_held_) {
      if (held_.size() < 2) return;
      held_.erase(held_.begin() + 1);
    }
    std::string key = location;
    if (key.back() != '/') key += '/';
    held_.push_back({std::move(key), std::move(folder)});
  }

  bool ShortOfDescriptors() const { return short_of_descriptors_; }

 private:
  struct Held {
    std::string location;  // ends in "/"
    std::shared_ptr<OpenFolder> folder;
  };
  static bool IsAbove(const std::string& folder, const std::string& location) {
    return location.size() > folder.size() && location.compare(0, folder.size(), folder) == 0;
  }
  static bool IsShortOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }
  int Opened(int fd) {
    if (fd < 0) short_of_descriptors_ = IsShortOfDescriptors(errno);
    return fd;
  }
  // Lets go of the folders held between the walk's own and the deepest, for
  // a walk that runs short of descriptors; false when there are none.
  bool LetGoOfSome() {
    if (held_.size() < 3) return false;
    held_.erase(held_.begin() + 1, held_.end() - 1);
    max_held_ = std::max<size_t>(2, max_held_ / 2);
    return true;
  }

  size_t max_held_;
  std::vector<Held> held_;
  std::string name_;  // the name opened, kept to reuse its memory
  bool short_of_descriptors_ = false;
};

// The file descriptors a walk may keep open, half for the folders it is
// inside, half for the listings ahead of it: a share of the process's limit
// that leaves room for all else the program opens.
size_t WalkDescriptors() {
  constexpr size_t kMost = 128;
  constexpr rlim_t kLeft = 16;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
  return limit.rlim_cur > kLeft ? size_t(std::min<rlim_t>(limit.rlim_cur - kLeft, kMost)) : 0;
}

// One walk's listings: the folders it is inside held open (OpenFolders),
// each listing opened through them.
class PrefixWalk final : public WalkListings {
 public:
  PrefixWalk(const PrefixFileSystem::EntryHook& hook, const EntryFilter& filter)
      : hook_(hook), filter_(filter), folders_(WalkDescriptors() / 2) {}

  bool List(const std::string& location, std::vector<FolderEntry>& out) override {
    return List(location, out, nullptr);
  }
  bool ListNamesFirst(const std::string& location, std::vector<FolderEntry>& out,
                      std::unique_ptr<PendingLooks>& looks) override {
    return List(location, out, &looks);
  }
  bool ShortOfDescriptors() const override { return folders_.ShortOfDescriptors(); }

 private:
  // With `looks`, the looks at files and links are left for later.
  bool List(const std::string& location, std::vector<FolderEntry>& out, std::unique_ptr<PendingLooks>* looks) {
    if (looks) looks->reset();
    const int fd = folders_.Open(location);
    if (fd < 0) {
      out.clear();
      return false;
    }
    auto folder = std::make_shared<OpenFolder>(fd);
    folders_.Hold(location, folder);
    FolderReader dir(fd, /*owned=*/false);
    if (!looks) return ListOpenFolder(HostOfLocation(location), dir, hook_, &filter_, out);
    auto pending = std::make_unique<PrefixLooks>(std::move(folder));
    ListOpenFolder(HostOfLocation(location), dir, hook_, &filter_, out, pending.get());
    if (!pending->Empty()) *looks = std::move(pending);
    return true;
  }

  const PrefixFileSystem::EntryHook& hook_;
  const EntryFilter& filter_;
  OpenFolders folders_;
};

}  // namespace

std::unique_ptr<WalkListings> PrefixFileSystem::StartWalk(const EntryFilter& filter) const {
  return std::make_unique<PrefixWalk>(entry_hook_, filter);
}

size_t PrefixFileSystem::MaxListingsAhead() const {
  // With fewer listings ahead than this, a second thread gains nothing.
  constexpr size_t kFewestAhead = 4;
  const size_t ahead = WalkDescriptors() / 2;
  return !entry_hook_ && processors_ > 1 && ahead >= kFewestAhead ? ahead : 0;
}

}  // namespace kestrel
