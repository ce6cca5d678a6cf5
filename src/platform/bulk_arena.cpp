#include "platform/bulk_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The arena over blocks of bulk memory, the same on every system.

namespace kestrel {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Blocks double up to this size.
constexpr size_t kMaxBlock = size_t(64) << 20;
// Blocks up to this size are filled before the next one is taken, so their
// pages are asked for at once; the last of larger ones may stay mostly unused.
constexpr size_t kWholeBlock = size_t(1) << 20;

}  // namespace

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
    blocks_.emplace_back(bytes + alignment, BulkMemory::Pages::kAtOnce);
    uintptr_t start = reinterpret_cast<uintptr_t>(blocks_.back().data());
    return reinterpret_cast<void*>((start + alignment - 1) & ~(uintptr_t(alignment) - 1));
  }
  blocks_.emplace_back(block_size_,
                       block_size_ <= kWholeBlock ? BulkMemory::Pages::kAtOnce : BulkMemory::Pages::kOnFirstUse);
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
  // Reserved because it is about to be used.
  blocks_.emplace_back(std::max(bytes, block_size_), BulkMemory::Pages::kAtOnce);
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

}  // namespace kestrel
