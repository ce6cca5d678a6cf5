#include "platform/bulk_memory.h"

// What a block of bulk memory does the same on every system: being handed
// on. Taking and giving back its pages is each system's own (Release).

namespace kestrel {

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

}  // namespace kestrel
