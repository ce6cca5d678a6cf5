#include "platform/bulk_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/file_io.h"
#include "platform/posix/open_regular_file.h"

namespace kestrel {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Blocks from this size on are mapped directly and offered huge pages.
constexpr size_t kMapThreshold = kHugePage;
// Blocks wanted at once are mapped from this size on: faulting in a fresh
// block page by page costs far more than asking for all of it in one call
// (about ten times over on a virtual machine).
constexpr size_t kPopulateThreshold = size_t(64) << 10;
// Blocks wanted at once from this size on take whole huge pages where the
// system offers them: a huge page comes in one fault where its 512 small
// pages take one each, and on a virtual machine each of those costs far more
// than zeroing the page (a whole test run on a fresh prefix, whose largest
// hive is 1.7 MB: 3.5x `wc -l` with small pages, 1.9x with huge ones).
constexpr size_t kWholeHugePagesFrom = size_t(512) << 10;
// Files from this size on are read on a thread of their own, in pieces of
// kReadPiece bytes, while the first pieces are worked on.
constexpr size_t kReadAheadFrom = size_t(4) << 20;
constexpr size_t kReadPiece = size_t(1) << 20;

// Whether the kernel gives huge pages to memory advised to take them.
bool HugePagesOffered() {
  static const bool offered = [] {
    char text[128] = {};
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return false;
    return std::strstr(text, "[always]") != nullptr || std::strstr(text, "[madvise]") != nullptr;
  }();
  return offered;
}

}  // namespace

BulkMemory::BulkMemory(size_t size, Pages pages) {
  if (size == 0) return;
  const bool at_once = pages == Pages::kAtOnce;
  if (size >= kMapThreshold || (at_once && size >= kWholeHugePagesFrom && HugePagesOffered())) {
    // Map one huge page more than needed so the block can start on a huge
    // page boundary.
    size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    size_t total = rounded + kHugePage;
    void* map = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map != MAP_FAILED) {
      uintptr_t start = (reinterpret_cast<uintptr_t>(map) + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
#ifdef MADV_HUGEPAGE
      ::madvise(reinterpret_cast<void*>(start), rounded, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
      // After the advice, so that the pages come in huge. Older systems
      // refuse the request: their pages then come on first use.
      if (at_once) ::madvise(reinterpret_cast<void*>(start), rounded, MADV_POPULATE_WRITE);
#endif
      map_ = map;
      map_size_ = total;
      data_ = reinterpret_cast<char*>(start);
      size_ = size;
      return;
    }
  } else if (at_once && size >= kPopulateThreshold) {
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (map != MAP_FAILED) {
      map_ = map;
      map_size_ = size;
      data_ = static_cast<char*>(map);
      size_ = size;
      return;
    }
  }
  data_ = static_cast<char*>(::operator new(size, std::align_val_t(alignof(std::max_align_t))));
  size_ = size;
}

void BulkMemory::MakePresent(size_t from, size_t to) {
#ifdef MADV_POPULATE_WRITE
  if (!map_ || from >= to) return;
  // Whole pages; a block that is mapped starts on one.
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  from = from / page * page;
  to = std::min((to + page - 1) / page * page, size_t(static_cast<char*>(map_) + map_size_ - data_));
  ::madvise(data_ + from, to - from, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)to;
#endif
}

void BulkMemory::Release() {
  if (map_)
    ::munmap(map_, map_size_);
  else if (data_)
    ::operator delete(data_, std::align_val_t(alignof(std::max_align_t)));
  data_ = nullptr;
  map_ = nullptr;
  size_ = map_size_ = 0;
}

namespace {

// Opens the regular file at `path` and gives `file` memory for its `size`
// bytes, made present at once unless it is `piecewise_from` bytes or more.
// The descriptor, or -1 with a reason.
int OpenBulkFile(const std::filesystem::path& path, uint64_t max_bytes, size_t piecewise_from, BulkFile& file,
                 size_t& size, std::string& reason) {
  struct stat st {};
  ReadResult result;
  const int fd = OpenRegularFileUpTo(path, max_bytes, LastLink::kFollow, st, result, reason);
  if (fd < 0) {
    // A hive that is not there is a problem to report, not an empty file.
    if (result == ReadResult::kMissing) reason = "Cannot open \"" + path.string() + "\": " + std::strerror(ENOENT);
    return -1;
  }
  size = size_t(st.st_size);
  try {
    file.memory =
        BulkMemory(size, size >= piecewise_from ? BulkMemory::Pages::kOnFirstUse : BulkMemory::Pages::kAtOnce);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    reason = "Not enough memory to read \"" + path.string() + "\"";
    return -1;
  }
  return fd;
}

}  // namespace

Result<void> ReadBulkFile(const std::filesystem::path& path, uint64_t max_bytes, BulkFile& file) {
  file = BulkFile();
  size_t size = 0;
  std::string reason;
  const int fd = OpenBulkFile(path, max_bytes, SIZE_MAX, file, size, reason);
  if (fd < 0) return Problem{std::move(reason)};
  const ReadResult result = ReadOpenFile(fd, path, file.memory.data(), size, file.size, reason);
  ::close(fd);
  if (result == ReadResult::kRead) return {};
  file = BulkFile();
  return Problem{std::move(reason)};
}

Result<void> BulkFileReader::Start(const std::filesystem::path& path, uint64_t max_bytes) {
  Reset();
  // A large file is read ahead, its pages made present piece by piece as
  // they are filled.
  auto file = std::make_shared<BulkFile>();
  size_t size = 0;
  std::string reason;
  const int fd = OpenBulkFile(path, max_bytes, kReadAheadFrom, *file, size, reason);
  if (fd < 0) return Problem{std::move(reason)};
  file_ = std::move(file);
  room_ = size;
  read_.store(0, std::memory_order_relaxed);
  if (size >= kReadAheadFrom) {
    try {
      thread_ = std::thread([this, fd, path] { Read(fd, path); });
      return {};
    } catch (const std::system_error&) {
      // No thread to be had: read here.
    }
  }
  Read(fd, path);
  return {};
}

void BulkFileReader::Read(int fd, const std::filesystem::path& path) {
  size_t got = 0;
  // Each piece's pages are made present before it is read into, as one
  // request rather than a fault per page.
  BulkMemory& memory = file_->memory;
  memory.MakePresent(0, std::min(room_, kReadPiece));
  const ReadResult result = ReadOpenFile(fd, path, memory.data(), room_, got, reason_, kReadPiece, [&](size_t got) {
    read_.store(got, std::memory_order_release);
    read_.notify_all();
    memory.MakePresent(got, std::min(room_, got + kReadPiece));
    return !stop_.load(std::memory_order_relaxed);
  });
  ::close(fd);
  if (result != ReadResult::kRead) {
    if (reason_.empty()) reason_ = "Cannot read \"" + path.string() + "\"";
  } else if (got < room_ && stop_.load(std::memory_order_relaxed)) {
    reason_ = "Reading \"" + path.string() + "\" was stopped";  // never a whole file
  }
  read_.store(got | kEnded, std::memory_order_release);
  read_.notify_all();
}

}  // namespace kestrel
