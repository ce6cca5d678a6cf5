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

}  // namespace

// Windows commits the pages of a block as they are touched either way.
BulkMemory::BulkMemory(size_t size, Pages /*pages*/) {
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

void BulkMemory::Release() {
  if (map_)
    ::VirtualFree(map_, 0, MEM_RELEASE);
  else if (data_)
    ::operator delete(data_, std::align_val_t(alignof(std::max_align_t)));
  data_ = nullptr;
  map_ = nullptr;
  size_ = map_size_ = 0;
}

Result<void> ReadBulkFile(const std::filesystem::path& path, uint64_t max_bytes, BulkFile& file) {
  file = BulkFile();
  std::string reason;
  auto allocate = [&file](size_t size) {
    file.memory = BulkMemory(size, BulkMemory::Pages::kAtOnce);
    return file.memory.data();
  };
  const ReadResult result = win32::ReadRegularFile(path, max_bytes, LastLink::kFollow, allocate, file.size, reason);
  if (result == ReadResult::kRead) return {};
  // A file that is not there is a problem to report, not an empty file.
  if (result == ReadResult::kMissing)
    reason = "Cannot open \"" + win32::PathText(path) + "\": " + win32::ErrorText(ERROR_FILE_NOT_FOUND);
  file = BulkFile();
  return Problem{std::move(reason)};
}

// Read whole before the work on it starts.
Result<void> BulkFileReader::Start(const std::filesystem::path& path, uint64_t max_bytes) {
  Reset();
  auto file = std::make_shared<BulkFile>();
  if (Result<void> read = ReadBulkFile(path, max_bytes, *file); !read) return read;
  file_ = std::move(file);
  room_ = file_->size;
  read_.store(room_ | kEnded, std::memory_order_release);
  return {};
}

}  // namespace kestrel
