#pragma once
// The in-memory key tree every registry back end is built from: keys hold
// values in the order they were stored and subkeys sorted without regard to
// case; names are matched without regard to case. A tree lives in the arena
// of its root key: keys, names and data are freed together with the root.

#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bulk_memory.h"
#include "platform/registry.h"

namespace kestrel {

// Orders names the way the registry enumerates subkeys: case-insensitively
// over all of Unicode (name_case.h).
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// A value as the tree keeps it; name and data live in the tree's arena.
struct RegStoredValue {
  std::u16string_view name;
  RegType type = RegType::kNone;
  std::span<const uint8_t> data;

  RegValue ToRegValue() const { return {std::u16string(name), type, {data.begin(), data.end()}}; }
};

class RegNode;

// Reads the values of keys whose values were left as text when their file
// was loaded (a large hive holds far more than a run asks for). Kept alive
// with the tree; a key's values are read the first time anything asks for
// them, once, under the lock of the tree's arena.
class RegValueReader {
 public:
  virtual ~RegValueReader() = default;

 protected:
  friend class RegNode;
  // Stores the values that `text` (one stretch given to SetPendingValues)
  // holds into `key`, with the calls below.
  virtual void ReadValues(std::string_view text, RegNode& key) const = 0;
  static uint8_t* AllocateValueData(RegNode& key, size_t size);
  static void StoreValue(RegNode& key, std::u16string_view name, RegType type, std::span<const uint8_t> data,
                         bool in_arena);
};

class RegNode {
 public:
  // A root key, with the arena for its whole tree.
  RegNode();
  RegNode(const RegNode&) = delete;
  RegNode& operator=(const RegNode&) = delete;
  ~RegNode();

  // Whether the running user could delete (or otherwise change) this key.
  bool deletable = true;
  // A symbolic link key: opening it opens what its SymbolicLinkValue names.
  bool link = false;
  // A mount point: this key stands for another tree's key.
  const RegNode* graft = nullptr;

  // The name as first stored; empty for a root.
  std::u16string_view name() const { return {name_, name_size_}; }
  // Subkeys in the order the registry enumerates them (NoCaseLess).
  std::span<RegNode* const> children() const {
    SortChildren();
    return {children_, child_count_};
  }
  std::span<const RegStoredValue> values() const {
    ReadPendingValues();
    return values_ ? std::span<const RegStoredValue>(*values_) : std::span<const RegStoredValue>();
  }
  // Reserves `bytes` of the tree's memory for what is about to be added,
  // in one block: a large tree faults its memory in large pages.
  void ReserveTreeMemory(size_t bytes) { arena_->Reserve(bytes); }
  const RegNode* FindChild(std::u16string_view name) const;
  RegNode* FindChild(std::u16string_view name);
  // The existing subkey of that name, or a new one that inherits `deletable`.
  RegNode& AddChild(std::u16string_view name);
  // Takes the subkey out of the tree; its memory goes with the root's arena.
  bool RemoveChild(std::u16string_view name);

  const RegStoredValue* FindValue(std::u16string_view name) const;
  // Replaces the type and data of the value of the same name in place (its
  // name keeps its first spelling), or appends the value.
  void SetValue(std::u16string_view name, RegType type, std::span<const uint8_t> data);
  void SetValue(const RegValue& value) { SetValue(value.name, value.type, value.data); }
  // Room for `size` bytes of value data in the tree's arena (aligned for
  // UTF-16), to be filled and then stored with SetArenaValue: a large value
  // read from a file is then held once, not copied.
  uint8_t* AllocateValueData(size_t size);
  // SetValue for data that already lives in this tree's arena.
  void SetArenaValue(std::u16string_view name, RegType type, std::span<const uint8_t> data);
  bool RemoveValue(std::u16string_view name);

  // Leaves `text` for `reader` to read into this key's values when they are
  // first asked for, after what was stored or left before. `text` and
  // `reader` must live as long as the tree (KeepWithTree).
  void SetPendingValues(const RegValueReader& reader, std::string_view text);
  // Keeps `object` alive as long as this key's tree.
  void KeepWithTree(std::shared_ptr<const void> object);

  // Walks (and with `create`, makes) a "\"-separated path; empty components
  // are skipped. Links and grafts are not followed. Null when missing.
  RegNode* Descend(std::u16string_view path, bool create);

 private:
  friend class RegValueReader;
  using Values = std::pmr::vector<RegStoredValue>;
  struct PendingList {
    const RegValueReader* reader;
    std::string_view text;
    PendingList* next;
    PendingList* last;  // in the first entry: the last one
  };
  static constexpr uint32_t kPendingList = UINT32_MAX;

  RegNode(Arena* arena, const char16_t* name, uint32_t name_size);
  RegNode* NewChild(std::u16string_view name);
  void AppendChild(RegNode* child);
  // Where `name` is or would go among the sorted subkeys.
  size_t ChildPosition(std::u16string_view name) const;
  void IndexChildren();
  void SortChildren() const {
    if (children_unsorted_.load(std::memory_order_acquire)) SortChildrenNow();
  }
  void SortChildrenNow() const;
  void RebuildValueIndex();
  void ReadPendingValues() const {
    if (pending_reader_.load(std::memory_order_acquire)) ReadPendingValuesNow();
  }
  void ReadPendingValuesNow() const;
  void StoreArenaValue(std::u16string_view name, RegType type, std::span<const uint8_t> data);
  const RegStoredValue* FindStoredValue(std::u16string_view name) const;

  struct FoldHash {
    size_t operator()(std::u16string_view s) const;
  };
  struct FoldEqual {
    bool operator()(std::u16string_view a, std::u16string_view b) const;
  };
  using ValueIndex = std::pmr::unordered_map<std::u16string_view, size_t, FoldHash, FoldEqual>;
  class ChildIndex;

  // Declared first: it outlives the containers that allocate from it.
  std::unique_ptr<Arena> own_arena_;
  Arena* arena_;
  const char16_t* name_ = nullptr;
  uint32_t name_size_ = 0;
  // Subkeys, sorted, in an arena array that doubles as it fills. Keys
  // mostly arrive in order and are appended. Past a few dozen subkeys, an
  // out-of-order key or a removal makes the key index its subkeys by name
  // instead: from then on changes cost O(1) and the array is put back in
  // order (removed keys dropped) the next time it is read, so a hostile
  // file that lists many siblings in reverse cannot make loading quadratic.
  RegNode** children_ = nullptr;
  uint32_t child_count_ = 0;
  uint32_t child_capacity_ = 0;
  ChildIndex* child_index_ = nullptr;
  mutable std::atomic<bool> children_unsorted_{false};
  // Taken out by RemoveChild while the subkeys are indexed; dropped from
  // the array when it is next sorted.
  bool removed_ = false;
  // Made when the first value comes: many keys of a large tree have none.
  Values* values_ = nullptr;
  // Value name -> position; kept only for keys with many values so that
  // loading a key with a huge number of values stays linear.
  ValueIndex* value_index_ = nullptr;
  // Value text not read yet: what reads it, and where it is.
  // A key given text more than once keeps a list of it (kPendingList).
  mutable std::atomic<const RegValueReader*> pending_reader_{nullptr};
  const void* pending_ = nullptr;
  uint32_t pending_size_ = 0;
};

}  // namespace kestrel
