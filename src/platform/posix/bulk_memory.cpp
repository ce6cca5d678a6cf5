#include "platform/bulk_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/file_io.h"
#include "platform/posix/open_regular_file.h"

namespace kestrel {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Blocks from this size on are mapped directly and offered huge pages.
constexpr size_t kMapThreshold = kHugePage;
constexpr size_t kMaxBlock = size_t(64) << 20;
// Brings a mapped file's pages in with the mapping, where the system can.
#ifdef MAP_POPULATE
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif

}  // namespace

BulkMemory::BulkMemory(size_t size) {
  if (size == 0) return;
  if (size >= kMapThreshold) {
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
      map_ = map;
      map_size_ = total;
      data_ = reinterpret_cast<char*>(start);
      size_ = size;
      return;
    }
  }
  data_ = static_cast<char*>(::operator new(size, std::align_val_t(alignof(std::max_align_t))));
  size_ = size;
}

BulkMemory::~BulkMemory() { Release(); }

BulkMemory::BulkMemory(BulkMemory&& other) noexcept
    : data_(other.data_), size_(other.size_), map_(other.map_), map_size_(other.map_size_) {
  other.data_ = nullptr;
  other.map_ = nullptr;
  other.size_ = other.map_size_ = 0;
}

BulkMemory& BulkMemory::operator=(BulkMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    map_ = other.map_;
    map_size_ = other.map_size_;
    other.data_ = nullptr;
    other.map_ = nullptr;
    other.size_ = other.map_size_ = 0;
  }
  return *this;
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

void* Arena::do_allocate(size_t bytes, size_t alignment) {
  if (bytes == 0) bytes = 1;
  uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  if (next_ && at + bytes <= reinterpret_cast<uintptr_t>(end_)) {
    next_ = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }
  // Something as big as a block gets a block of its own; the current block
  // stays in use for what comes next.
  if (bytes + alignment > block_size_ / 2) {
    blocks_.emplace_back(bytes + alignment);
    uintptr_t start = reinterpret_cast<uintptr_t>(blocks_.back().data());
    return reinterpret_cast<void*>((start + alignment - 1) & ~(uintptr_t(alignment) - 1));
  }
  blocks_.emplace_back(block_size_);
  next_ = blocks_.back().data();
  end_ = next_ + block_size_;
  if (block_size_ < kMaxBlock) block_size_ *= 2;
  at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  next_ = reinterpret_cast<char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

void Arena::Reserve(size_t bytes) {
  if (next_ && size_t(end_ - next_) >= bytes) return;
  // Whole huge pages from half of one on: touching it costs one fault a page.
  if (bytes >= kHugePage / 2) bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  blocks_.emplace_back(std::max(bytes, block_size_));
  next_ = blocks_.back().data();
  end_ = next_ + blocks_.back().size();
}

std::u16string_view Arena::Copy(std::u16string_view text) {
  if (text.empty()) return {};
  auto* out = static_cast<char16_t*>(allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  return {out, text.size()};
}

const uint8_t* Arena::Copy(const uint8_t* bytes, size_t size) {
  if (size == 0) return nullptr;
  auto* out = static_cast<uint8_t*>(allocate(size, 1));
  std::memcpy(out, bytes, size);
  return out;
}

bool ReadBulkFile(const std::filesystem::path& path, uint64_t max_bytes, BulkFile& file, std::string& reason) {
  file = BulkFile();
  auto allocate = [&file](size_t size) {
    file.memory = BulkMemory(size);
    return file.memory.data();
  };
  const ReadResult result = ReadRegularFile(path, max_bytes, LastLink::kFollow, allocate, file.size, reason);
  if (result == ReadResult::kRead) return true;
  // A hive that is not there is a problem to report, not an empty file.
  if (result == ReadResult::kMissing) reason = "Cannot open \"" + path.string() + "\": " + std::strerror(ENOENT);
  file = BulkFile();
  return false;
}

bool MapBulkFile(const std::filesystem::path& path, uint64_t max_bytes, BulkFile& file, std::string& reason) {
  file = BulkFile();
  struct stat st {};
  ReadResult result;
  std::string open_reason;
  const int fd = OpenRegularFile(path, LastLink::kFollow, st, result, open_reason);
  if (fd >= 0) {
    const uint64_t size = uint64_t(st.st_size);
    void* map = size > 0 && size <= max_bytes ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | kPopulate, fd, 0)
                                              : MAP_FAILED;
    ::close(fd);
    if (map != MAP_FAILED) {
      file.memory.map_ = map;
      file.memory.map_size_ = size_t(size);
      file.memory.data_ = static_cast<char*>(map);
      file.memory.size_ = size_t(size);
      file.size = size_t(size);
      return true;
    }
  }
  // Missing, empty, too large, not mappable: reading says which.
  return ReadBulkFile(path, max_bytes, file, reason);
}

}  // namespace kestrel
