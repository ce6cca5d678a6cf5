#include "platform/bulk_memory.h"

// What the reader of a file does the same on every system; Start and Read
// are the back end's.

namespace kestrel {

BulkFileReader::~BulkFileReader() { Stop(); }

void BulkFileReader::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void BulkFileReader::Reset() {
  Stop();
  file_.reset();
  room_ = 0;
  reason_.clear();
  stop_.store(false, std::memory_order_relaxed);
  read_.store(kEnded, std::memory_order_relaxed);  // nothing is being read
}

size_t BulkFileReader::WaitBeyond(size_t have) const {
  uint64_t read = read_.load(std::memory_order_acquire);
  while ((read & ~kEnded) <= have && !(read & kEnded)) {
    read_.wait(read, std::memory_order_acquire);
    read = read_.load(std::memory_order_acquire);
  }
  return size_t(read & ~kEnded);
}

Result<void> BulkFileReader::Finish() {
  if (thread_.joinable()) thread_.join();
  if (!file_ || !reason_.empty()) return Problem{reason_};
  file_->size = size_t(read_.load(std::memory_order_acquire) & ~kEnded);
  return {};
}

}  // namespace kestrel
