#pragma once
// Memory for data that is built once and freed all at once: key trees of
// large hives and the file bytes they are parsed from. Big blocks ask the
// system for huge pages, which makes first use of many megabytes much
// cheaper than faulting them in page by page.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/result.h"

namespace kestrel {

// One block of memory, from the system's page allocator when it is large.
class BulkMemory {
 public:
  // How the pages of a new block come in.
  enum class Pages {
    kOnFirstUse,  // faulted in one by one as they are touched
    kAtOnce,      // all made present now: for a block about to be filled whole
  };
  BulkMemory() = default;
  explicit BulkMemory(size_t size, Pages pages = Pages::kOnFirstUse);
  ~BulkMemory();
  BulkMemory(BulkMemory&& other) noexcept;
  BulkMemory& operator=(BulkMemory&& other) noexcept;
  BulkMemory(const BulkMemory&) = delete;
  BulkMemory& operator=(const BulkMemory&) = delete;

  char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return data_ == nullptr; }
  // Makes the pages of bytes [from, to) present now, as kAtOnce does for a
  // whole block: for a block filled piece by piece.
  void MakePresent(size_t from, size_t to);

 private:
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;  // the whole mapping when mapped, else null
  size_t map_size_ = 0;
};

// A bump allocator: allocations are never given back one by one, everything
// goes when the arena does. Blocks grow from a few kilobytes, so small trees
// stay small.
class Arena : public std::pmr::memory_resource {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Copies into the arena.
  std::u16string_view Copy(std::u16string_view text);
  const uint8_t* Copy(const uint8_t* bytes, size_t size);
  // Makes sure the next `bytes` allocated come from one block.
  void Reserve(size_t bytes);
  // Keeps `object` alive as long as the arena.
  void Keep(std::shared_ptr<const void> object) { kept_.push_back(std::move(object)); }
  // Serializes what allocates from the arena once its owner is shared
  // between threads (values read on first use).
  std::mutex& Lock() { return lock_; }

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  std::vector<BulkMemory> blocks_;
  std::vector<std::shared_ptr<const void>> kept_;
  std::mutex lock_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t block_size_ = 4096;
};

// The bytes of a whole regular file, in bulk memory.
struct BulkFile {
  BulkMemory memory;
  size_t size = 0;
  std::string_view View() const { return {memory.data(), size}; }
};

// Reads the regular file at `path` (at most `max_bytes`). The problem when it
// is missing, not a regular file, too large or unreadable.
Result<void> ReadBulkFile(const std::filesystem::path& path, uint64_t max_bytes, BulkFile& file);

// Reads a regular file into bulk memory as ReadBulkFile does, a large one on
// a thread of its own, so that the beginning can be worked on while the rest
// is still being read: reading a file of tens of megabytes costs about a
// quarter of what parsing it does.
class BulkFileReader {
 public:
  BulkFileReader() = default;
  // Stops the reading thread and waits for it.
  ~BulkFileReader();
  BulkFileReader(const BulkFileReader&) = delete;
  BulkFileReader& operator=(const BulkFileReader&) = delete;

  // Opens the file and starts reading it. The problem ReadBulkFile gives when
  // it cannot be.
  Result<void> Start(const std::filesystem::path& path, uint64_t max_bytes);
  // The memory the file is read into, as large as the file was when opened.
  // Only the bytes WaitBeyond() counts are there yet.
  std::string_view Room() const { return {file_ ? file_->memory.data() : nullptr, room_}; }
  // How many bytes have been read; waits until that is more than `have`,
  // unless the reading has ended.
  size_t WaitBeyond(size_t have) const;
  // Waits for the reading to end. The problem when a read failed; else the
  // file holds the bytes read.
  Result<void> Finish();
  const std::shared_ptr<BulkFile>& file() const { return file_; }

 private:
  // Reads from the descriptor `fd` (and closes it), publishing progress.
  void Read(int fd, const std::filesystem::path& path);
  void Stop();
  // Stops any reading and forgets the last file.
  void Reset();

  static constexpr uint64_t kEnded = uint64_t(1) << 63;
  std::shared_ptr<BulkFile> file_;
  size_t room_ = 0;
  std::atomic<uint64_t> read_{0};  // bytes read, with kEnded once no more come
  std::atomic<bool> stop_{false};
  std::string reason_;  // why the reading failed; set before kEnded
  std::thread thread_;
};

}  // namespace kestrel
