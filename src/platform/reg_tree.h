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

// A value as the tree keeps it; name and data live in the tree's arena.
struct RegStoredValue {
  std::u16string_view name;
  RegType type = RegType::kNone;
  std::span<const uint8_t> data;

  RegValue ToRegValue() const { return {std::u16string(name), type, {data.begin(), data.end()}}; }
};

class RegNode;

// A key's name: UTF-16 in the tree's memory, or ASCII text as it stands in
// the file the tree was read from (most names of a hive, which then need
// neither decoding nor a copy). Its units read the same either way.
class RegName {
 public:
  RegName() = default;
  RegName(std::u16string_view wide) : data_(wide.data()), size_(wide.size()) {}
  // `ascii` holds no byte above 0x7F.
  static RegName Ascii(std::string_view ascii) { return RegName(ascii.data(), ascii.size(), true); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool ascii() const { return ascii_; }
  char16_t operator[](size_t i) const {
    return ascii_ ? char16_t(static_cast<const unsigned char*>(data_)[i]) : static_cast<const char16_t*>(data_)[i];
  }
  std::string_view AsciiText() const { return {static_cast<const char*>(data_), size_}; }
  std::u16string_view WideText() const { return {static_cast<const char16_t*>(data_), size_}; }
  std::u16string Text() const {
    return ascii_ ? std::u16string(AsciiText().begin(), AsciiText().end()) : std::u16string(WideText());
  }

 private:
  friend class RegNode;
  RegName(const void* data, size_t size, bool ascii) : data_(data), size_(size), ascii_(ascii) {}
  const void* data_ = nullptr;
  size_t size_ = 0;
  bool ascii_ = false;
};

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
  // The name as first stored; empty for a root.
  RegName name() const { return RegName(name_, name_size_, name_ascii_); }
  // Subkeys in the order the registry enumerates them: without regard to
  // case over all of Unicode (CompareNames in name_case.h).
  std::span<RegNode* const> children() const {
    SortChildren();
    return {children_, child_count_};
  }
  std::span<const RegStoredValue> values() const {
    ReadPendingValues();
    return values_ ? std::span<const RegStoredValue>(values_->list) : std::span<const RegStoredValue>();
  }
  // Reserves `bytes` of the tree's memory for what is about to be added,
  // in one block: a large tree faults its memory in large pages.
  void ReserveTreeMemory(size_t bytes);
  // A mount point stands for another tree's key; null for other keys.
  const RegNode* graft() const { return grafted_ ? GraftTarget() : nullptr; }
  void SetGraft(const RegNode* target);
  const RegNode* FindChild(std::u16string_view name) const;
  RegNode* FindChild(std::u16string_view name);
  // The existing subkey of that name, or a new one that inherits `deletable`.
  RegNode& AddChild(std::u16string_view name);
  // AddChild for an ASCII name in text that lives as long as the tree (the
  // file it was read from, KeepWithTree): a new key refers to it, uncopied.
  RegNode& AddKeptAsciiChild(std::string_view name);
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
  struct PendingList {
    const RegValueReader* reader;
    std::string_view text;
    PendingList* next;
    PendingList* last;  // in the first entry: the last one
  };
  static constexpr uint32_t kPendingList = UINT32_MAX;

  // The arena of a tree and what few of its keys need (defined where used).
  struct Tree;
  class ChildIndex;

  RegNode(Tree* tree, const void* name, uint32_t name_size, bool name_ascii);
  const RegNode* GraftTarget() const;
  RegNode& AddNamedChild(RegName name);
  const RegNode* FindNamedChild(RegName name) const;
  RegNode* NewChild(RegName name);
  void AppendChild(RegNode* child);
  // Where `name` is or would go among the sorted subkeys.
  size_t ChildPosition(RegName name) const;
  ChildIndex* Index() const;
  void IndexChildren();
  void SortChildren() const {
    if (children_unsorted_.load(std::memory_order_acquire)) SortChildrenNow();
  }
  void SortChildrenNow() const;
  void RebuildValueIndex();
  void ReadPendingValues() const {
    if (values_pending_.load(std::memory_order_acquire)) ReadPendingValuesNow();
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
  struct Values {
    explicit Values(Arena* arena) : list(arena) {}
    std::pmr::vector<RegStoredValue> list;
    // Value name -> position; kept only for keys with many values so that
    // loading a key with a huge number of values stays linear.
    ValueIndex* index = nullptr;
  };

  // Laid out to pack into 64 bytes: a large hive has hundreds of thousands
  // of keys. (deletable and link, declared above, come first.) What few
  // keys need (a subkey index, a graft, the reader of pending values) is
  // kept by the tree.
  mutable std::atomic<bool> children_unsorted_{false};
  mutable std::atomic<bool> values_pending_{false};
  uint8_t owns_tree_ : 1 = 0;  // a root: its destructor frees the tree
  uint8_t name_ascii_ : 1 = 0;
  // Taken out by RemoveChild while the subkeys are indexed; dropped from
  // the array when it is next sorted.
  uint8_t removed_ : 1 = 0;
  uint8_t indexed_ : 1 = 0;  // the tree holds an index of the subkeys
  uint8_t grafted_ : 1 = 0;  // the tree holds what this key stands for
  uint32_t name_size_ = 0;
  uint32_t child_count_ = 0;
  uint32_t child_capacity_ = 0;
  uint32_t pending_size_ = 0;
  Tree* tree_;
  const void* name_ = nullptr;
  // Subkeys, sorted, in an arena array that doubles as it fills. Keys
  // mostly arrive in order and are appended. Past a few dozen subkeys, an
  // out-of-order key or a removal makes the key index its subkeys by name
  // instead: from then on changes cost O(1) and the array is put back in
  // order (removed keys dropped) the next time it is read, so a hostile
  // file that lists many siblings in reverse cannot make loading quadratic.
  RegNode** children_ = nullptr;
  // Made when the first value comes: many keys of a large tree have none.
  Values* values_ = nullptr;
  // Value text not read yet (values_pending_), and how much: read by the
  // tree's reader, or a list of stretches with their readers
  // (kPendingList) when a key was given text more than once.
  const void* pending_ = nullptr;
};

}  // namespace kestrel
