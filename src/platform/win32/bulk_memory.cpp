#include "platform/bulk_memory.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/file_io.h"
#include "platform/win32/regular_file.h"
#include "platform/win32/wide_text.h"

namespace kestrel {

namespace {

// Blocks from this size on come straight from the page allocator.
constexpr size_t kMapThreshold = size_t(2) << 20;
constexpr size_t kMaxBlock = size_t(64) << 20;

}  // namespace

BulkMemory::BulkMemory(size_t size) {
  if (size == 0) return;
  if (size >= kMapThreshold) {
    if (void* map = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {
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
    ::VirtualFree(map_, 0, MEM_RELEASE);
  else if (data_)
    ::operator delete(data_, std::align_val_t(alignof(std::max_align_t)));
  data_ = nullptr;
  map_ = nullptr;
  size_ = map_size_ = 0;
}

// The arena is the POSIX one's: blocks that double up to kMaxBlock, a block
// of its own for anything as big as half a block.
void* Arena::do_allocate(size_t bytes, size_t alignment) {
  if (bytes == 0) bytes = 1;
  uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  if (next_ && at + bytes <= reinterpret_cast<uintptr_t>(end_)) {
    next_ = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }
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
  const ReadResult result = win32::ReadRegularFile(path, max_bytes, LastLink::kFollow, allocate, file.size, reason);
  if (result == ReadResult::kRead) return true;
  // A file that is not there is a problem to report, not an empty file.
  if (result == ReadResult::kMissing)
    reason = "Cannot open \"" + win32::PathText(path) + "\": " + win32::ErrorText(ERROR_FILE_NOT_FOUND);
  file = BulkFile();
  return false;
}

}  // namespace kestrel
