/*
 * Keeps a registry key tree in one arena owned by the root key. Each key holds a pointer array of
 * subkeys, sorted by case-folded name and searched by halving. Once a key has 64 or more subkeys
 * and gets an out-of-order name or a removal, it moves to a ChildIndex hash table kept in the
 * tree's side map. An indexed key's appends and removals only mark the array unsorted, and
 * SortChildrenNow later drops flagged keys and sorts again under the tree lock. Values sit in a
 * list that gets a name index past sixteen entries; text given to SetPendingValues is read by its
 * RegValueReader on first access.
 */
#include "platform/reg_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/name_case.h"

namespace kestrel {

namespace {

// StoreArenaValue builds the value-name index once the list grows past this, so the seventeenth
// value is the first to have one.
constexpr size_t kIndexThreshold = 16;
// Subkeys up to this many are kept in order by shifting; beyond it a key
// out of order makes the key index its subkeys by name.
constexpr uint32_t kShiftLimit = 64;

// Key and value names compare as the platform compares them: without regard
// to case over all of Unicode ("CAFÉ" finds "Café").
int FoldCompare(std::u16string_view a, std::u16string_view b) { return CompareNames(a, b); }

// Names of different lengths count as different at once, without the folding compare.
bool FoldEquals(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && FoldCompare(a, b) == 0;
}

// Skips the run of exactly equal units, then compares the rest after UpcaseName; when every unit
// matches this way, the shorter name sorts first. Example: "abc" against "ABD" stops at unit 0,
// then a/A and b/B fold equal and C < D gives -1.
template <typename A, typename B>
int CompareUnits(const A* a, size_t a_size, const B* b, size_t b_size) {
  // Going through the unsigned type keeps a byte such as 0xE9 at 0x00E9 instead of sign-extending
  // it into a high UTF-16 unit.
  auto unit = [](auto c) { return char16_t(std::make_unsigned_t<decltype(c)>(c)); };
  const size_t n = a_size < b_size ? a_size : b_size;
  size_t i = 0;
  // Only when both sides are bytes on a little-endian machine. There the lowest set bit of x ^ y
  // lies in the first differing byte in memory. A difference in byte 3 sets a bit from 24 to 31,
  // and dividing by 8 gives 3.
  if constexpr (sizeof(A) == 1 && sizeof(B) == 1 && std::endian::native == std::endian::little) {
    // Sorted names share long beginnings: passed over eight bytes at a time.
    for (uint64_t x, y; i + 8 <= n; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) {
        i += size_t(std::countr_zero(x ^ y)) / 8;
        break;
      }
    }
  }
  while (i < n && unit(a[i]) == unit(b[i])) ++i;
  // Units that differ exactly may still be equal once upcased; the first pair that stays different
  // decides the order.
  for (; i < n; ++i) {
    char16_t x = unit(a[i]), y = unit(b[i]);
    if (x == y) continue;
    x = UpcaseName(x);
    y = UpcaseName(y);
    if (x != y) return x < y ? -1 : 1;
  }
  return a_size < b_size ? -1 : a_size > b_size ? 1 : 0;
}

// Key names of either kind compare unit by unit.
int FoldCompare(const RegName& a, const RegName& b) {
  if (a.ascii()) {
    std::string_view x = a.AsciiText();
    if (b.ascii()) return CompareUnits(x.data(), x.size(), b.AsciiText().data(), b.size());
    return CompareUnits(x.data(), x.size(), b.WideText().data(), b.size());
  }
  // Arguments are swapped so the narrow text comes first, as in the branch above, and the sign is
  // flipped back to keep a's order against b.
  if (b.ascii()) return -CompareUnits(b.AsciiText().data(), b.size(), a.WideText().data(), a.size());
  return CompareNames(a.WideText(), b.WideText());
}

bool FoldEquals(const RegName& a, const RegName& b) { return a.size() == b.size() && FoldCompare(a, b) == 0; }

// Each unit is upcased before it is xored in and multiplied, so names differing only in case hash
// alike. An ASCII name and its UTF-16 spelling feed the same units.
uint64_t HashName(const RegName& name) {
  uint64_t h = 1469598103934665603ull;
  if (name.ascii()) {
    for (char c : name.AsciiText()) h = (h ^ UpcaseName(char16_t(c))) * 1099511628211ull;
  } else {
    for (char16_t c : name.WideText()) h = (h ^ UpcaseName(c)) * 1099511628211ull;
  }
  return h;
}

}  // namespace

// Wraps the view as a RegName so that the value index hashes the same way as the child index.
size_t RegNode::FoldHash::operator()(std::u16string_view s) const { return size_t(HashName(RegName(s))); }

bool RegNode::FoldEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  return FoldEquals(a, b);
}

// The arena behind every key of one tree, plus side tables keyed by node. A node only sets its
// indexed_ or grafted_ bit, and the table holds the rest.
struct RegNode::Tree : Arena {
  // The reader of the first pending text given to a key of this tree: all
  // a hive's keys share it.
  const RegValueReader* reader = nullptr;
  // Both maps allocate from the tree's own arena, which is passed as their memory resource.
  std::pmr::unordered_map<const RegNode*, ChildIndex*> indexes{this};
  std::pmr::unordered_map<const RegNode*, const RegNode*> grafts{this};
};

// Subkeys by name without regard to case: open addressing with linear
// probing over a power-of-two table in the tree's arena. Each slot keeps the
// name's hash beside the key, so probing and growing seldom touch the keys
// themselves, which lie all over the tree's memory.
class RegNode::ChildIndex {
 public:
  // IndexChildren passes twice the child count and this doubles it again. With 64 children the
  // request is Grow(256), giving 256 slots.
  ChildIndex(Arena& arena, size_t expected) : arena_(arena) { Grow(expected * 2); }

  RegNode* Find(RegName name) const { return Find(name, HashName(name)); }

  // Probes onward from the home slot until an empty slot ends the search. The stored hash is
  // checked first, so FoldEquals runs only on a full hash match.
  RegNode* Find(RegName name, uint64_t hash) const {
    for (size_t i = Home(hash);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.node) return nullptr;
      if (slot.hash == hash && FoldEquals(slot.node->name(), name)) return slot.node;
    }
  }

  // `node` must not have a namesake in the index; `hash` is its name's.
  void Insert(RegNode* node, uint64_t hash) {
    // Kept at most three quarters full: probes stay short, and the tables
    // left behind by growing (arena memory) take little.
    if ((count_ + 1) * 4 > (mask_ + 1) * 3) Grow((mask_ + 1) * 2);
    Place({hash, node});
    ++count_;
  }
  void Insert(RegNode* node) { Insert(node, HashName(node->name())); }

  // Deletes by shifting entries back instead of leaving a marker, so every empty slot still ends
  // searches.
  RegNode* Erase(RegName name) {
    const uint64_t hash = HashName(name);
    size_t i = Home(hash);
    for (;; i = (i + 1) & mask_) {
      if (!slots_[i].node) return nullptr;
      if (slots_[i].hash == hash && FoldEquals(slots_[i].node->name(), name)) break;
    }
    RegNode* erased = slots_[i].node;
    // Moves back what probed past the freed slot, so no search stops early.
    for (size_t j = i;;) {
      j = (j + 1) & mask_;
      if (!slots_[j].node) break;
      const size_t home = Home(slots_[j].hash);
      // An entry whose home lies cyclically in (i, j] can still be reached from its home without
      // passing the hole, so it stays. Example with 16 slots: hole 14 and entry at 1 with home 15
      // stays, but with home 13 it moves into 14.
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    // The last hole left by the shifting is emptied.
    slots_[i] = Slot{};
    --count_;
    return erased;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    RegNode* node = nullptr;
  };

  // Multiplies by an odd constant and keeps the top bits, so the whole hash affects the slot. With
  // 16 slots shift_ is 60, giving slots 0 to 15.
  size_t Home(uint64_t hash) const { return size_t((hash * 0x9E3779B97F4A7C15ull) >> shift_); }

  // Grow keeps at least a quarter of the slots empty, so this loop always finds a free slot.
  void Place(Slot slot) {
    size_t i = Home(slot.hash);
    while (slots_[i].node) i = (i + 1) & mask_;
    slots_[i] = slot;
  }

  // Picks the smallest power of two of at least 16 that covers `wanted`: 40 gives 64 slots, bits
  // 6, shift 58. Entries are placed again by their stored hash without reading names, and the old
  // table stays in the arena.
  void Grow(size_t wanted) {
    size_t size = 16;
    int bits = 4;
    while (size < wanted) size *= 2, ++bits;
    Slot* old = slots_;
    const size_t old_size = slots_ ? mask_ + 1 : 0;
    slots_ = static_cast<Slot*>(arena_.allocate(size * sizeof(Slot), alignof(Slot)));
    std::uninitialized_fill_n(slots_, size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - bits;
    for (size_t i = 0; i < old_size; ++i)
      if (old[i].node) Place(old[i]);
  }

  Arena& arena_;
  Slot* slots_ = nullptr;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t count_ = 0;
};

// Only the root is built this way; it creates and owns the Tree that all its descendants share.
RegNode::RegNode() : owns_tree_(1), tree_(new Tree) {}

RegNode::RegNode(Tree* tree, const void* name, uint32_t name_size, bool name_ascii)
    : name_ascii_(name_ascii), name_size_(name_size), tree_(tree), name_(name) {}

// Keys below the root live in the arena and are never destroyed one by one:
// everything they hold is arena memory too, so freeing the arena frees all of
// it, whatever the depth of the tree.
RegNode::~RegNode() {
  if (owns_tree_) delete tree_;
}

// Lower bound of `name` by folded order. It means something only while the array is sorted, which
// holds for every unindexed key.
size_t RegNode::ChildPosition(RegName name) const {
  size_t low = 0, high = child_count_;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (FoldCompare(children_[mid]->name(), name) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

const RegNode* RegNode::FindChild(std::u16string_view name) const { return FindNamedChild(name); }

// An indexed key is searched through its hash table, so a lookup works even while its array is
// marked unsorted.
const RegNode* RegNode::FindNamedChild(RegName name) const {
  if (indexed_) return Index()->Find(name);
  size_t at = ChildPosition(name);
  return at < child_count_ && FoldEquals(children_[at]->name(), name) ? children_[at] : nullptr;
}

RegNode* RegNode::FindChild(std::u16string_view name) {
  return const_cast<RegNode*>(std::as_const(*this).FindChild(name));
}

RegNode* RegNode::NewChild(RegName name) {
  // name_size_ is 32 bits, so longer names are refused before anything is allocated.
  if (name.size() > UINT32_MAX) throw std::length_error("registry key name too long");
  if (name.ascii()) {
    // Text kept with the tree: referred to where it stands.
    void* place = tree_->allocate(sizeof(RegNode), alignof(RegNode));
    // The ASCII text is referred to, not copied, so it must stay alive as long as the tree does.
    RegNode* child = new (place) RegNode(tree_, name.AsciiText().data(), uint32_t(name.size()), true);
    // A new key takes its parent's deletable flag.
    child->deletable = deletable;
    return child;
  }
  // A UTF-16 name follows the key in the same allocation.
  const std::u16string_view text = name.WideText();
  void* place = tree_->allocate(sizeof(RegNode) + text.size() * sizeof(char16_t), alignof(RegNode));
  auto* name_at = reinterpret_cast<char16_t*>(static_cast<char*>(place) + sizeof(RegNode));
  if (!text.empty()) std::memcpy(name_at, text.data(), text.size() * sizeof(char16_t));
  RegNode* child = new (place) RegNode(tree_, name_at, uint32_t(text.size()), false);
  child->deletable = deletable;
  return child;
}

void RegNode::AppendChild(RegNode* child) {
  if (child_count_ == child_capacity_) {
    if (child_capacity_ == UINT32_MAX) throw std::length_error("too many registry subkeys");
    // Capacity goes 2, 4, 8 and so on, and stops at UINT32_MAX instead of overflowing. The old
    // array is left in the arena.
    uint32_t capacity = child_capacity_ < 2 ? 2 : child_capacity_ > UINT32_MAX / 2 ? UINT32_MAX : child_capacity_ * 2;
    auto** grown = static_cast<RegNode**>(tree_->allocate(capacity * sizeof(RegNode*), alignof(RegNode*)));
    if (child_count_) std::memcpy(grown, children_, child_count_ * sizeof(RegNode*));
    children_ = grown;
    child_capacity_ = capacity;
  }
  children_[child_count_++] = child;
}

// The index is registered in the tree's map by node; nothing shown ever clears indexed_ again.
void RegNode::IndexChildren() {
  void* place = tree_->allocate(sizeof(ChildIndex), alignof(ChildIndex));
  auto* index = new (place) ChildIndex(*tree_, child_count_ * 2);
  for (uint32_t i = 0; i < child_count_; ++i) index->Insert(children_[i]);
  tree_->indexes.emplace(this, index);
  indexed_ = 1;
}

RegNode& RegNode::AddChild(std::u16string_view name) { return AddNamedChild(name); }

RegNode& RegNode::AddKeptAsciiChild(std::string_view name) { return AddNamedChild(RegName::Ascii(name)); }

RegNode& RegNode::AddNamedChild(RegName name) {
  // Keys usually arrive in sorted order: try the end first.
  const bool sorted = !children_unsorted_.load(std::memory_order_relaxed);
  int order = -1;
  if (child_count_ && sorted) {
    order = FoldCompare(children_[child_count_ - 1]->name(), name);
    if (order == 0) return *children_[child_count_ - 1];
  }
  // In an indexed key a name that sorts before the last one is still appended; only then is the
  // array marked unsorted (order > 0).
  if (indexed_) {
    ChildIndex* index = Index();
    const uint64_t hash = HashName(name);
    if (RegNode* found = index->Find(name, hash)) return *found;
    RegNode* child = NewChild(name);
    AppendChild(child);
    index->Insert(child, hash);
    if (order > 0) children_unsorted_.store(true, std::memory_order_release);
    return *child;
  }
  // The name sorts after the last key, so appending keeps the order.
  if (order < 0) {
    RegNode* child = NewChild(name);
    AppendChild(child);
    return *child;
  }
  size_t at = ChildPosition(name);
  if (FoldEquals(children_[at]->name(), name)) return *children_[at];
  RegNode* child = NewChild(name);
  // Past the shift limit the array stops being shifted: it is indexed, the key is appended out of
  // order, and sorting waits for SortChildrenNow.
  if (child_count_ >= kShiftLimit) {
    IndexChildren();
    AppendChild(child);
    Index()->Insert(child);
    children_unsorted_.store(true, std::memory_order_release);
    return *child;
  }
  AppendChild(child);
  // The count already includes the new key. Example: with "a", "c" and then "b", `at` is 1, the
  // count is 3, and one pointer moves right.
  std::memmove(children_ + at + 1, children_ + at, (child_count_ - 1 - at) * sizeof(RegNode*));
  children_[at] = child;
  return *child;
}

bool RegNode::RemoveChild(std::u16string_view name) {
  // A large unindexed key is indexed first, so removal becomes a hash erase instead of a long
  // shift.
  if (!indexed_ && child_count_ >= kShiftLimit) IndexChildren();
  if (indexed_) {
    RegNode* erased = Index()->Erase(RegName(name));
    if (!erased) return false;
    // The key stays in the array with removed_ set until SortChildrenNow drops it.
    erased->removed_ = true;
    children_unsorted_.store(true, std::memory_order_release);
    return true;
  }
  size_t at = ChildPosition(name);
  if (at == child_count_ || !FoldEquals(children_[at]->name(), RegName(name))) return false;
  std::memmove(children_ + at, children_ + at + 1, (child_count_ - 1 - at) * sizeof(RegNode*));
  --child_count_;
  return true;
}

// Checks the flag again under the tree's lock so only one thread compacts and sorts. The release
// store then publishes the finished array.
void RegNode::SortChildrenNow() const {
  std::lock_guard<std::mutex> lock(tree_->Lock());
  if (!children_unsorted_.load(std::memory_order_relaxed)) return;  // sorted by another thread meanwhile
  auto& self = const_cast<RegNode&>(*this);
  RegNode** end = std::remove_if(children_, children_ + child_count_, [](const RegNode* c) { return c->removed_; });
  self.child_count_ = uint32_t(end - children_);
  std::sort(children_, end, [](const RegNode* a, const RegNode* b) { return FoldCompare(a->name(), b->name()) < 0; });
  children_unsorted_.store(false, std::memory_order_release);
}

// Pending value text is read before the lookup, so values that are not read yet are still found.
const RegStoredValue* RegNode::FindValue(std::u16string_view name) const {
  ReadPendingValues();
  return FindStoredValue(name);
}

const RegStoredValue* RegNode::FindStoredValue(std::u16string_view name) const {
  if (!values_) return nullptr;
  if (values_->index) {
    auto it = values_->index->find(name);
    return it == values_->index->end() ? nullptr : &values_->list[it->second];
  }
  for (const auto& v : values_->list)
    if (FoldEquals(v.name, name)) return &v;
  return nullptr;
}

void RegNode::SetValue(std::u16string_view name, RegType type, std::span<const uint8_t> data) {
  ReadPendingValues();
  // The data is copied into the tree's arena, so the caller's buffer need not outlive the call.
  StoreArenaValue(name, type, std::span<const uint8_t>(tree_->Copy(data.data(), data.size()), data.size()));
}

// Even a zero size gets one byte, so the span points at real arena memory, aligned for char16_t
// units.
uint8_t* RegNode::AllocateValueData(size_t size) {
  return static_cast<uint8_t*>(tree_->allocate(size == 0 ? 1 : size, alignof(char16_t)));
}

void RegNode::SetArenaValue(std::u16string_view name, RegType type, std::span<const uint8_t> stored) {
  ReadPendingValues();
  StoreArenaValue(name, type, stored);
}

// Does not read pending values itself. SetValue and SetArenaValue read them first, and
// RegValueReader::StoreValue comes straight here.
void RegNode::StoreArenaValue(std::u16string_view name, RegType type, std::span<const uint8_t> stored) {
  RegStoredValue* existing = const_cast<RegStoredValue*>(FindStoredValue(name));
  if (existing) {
    // The name keeps the spelling it was first stored with.
    existing->type = type;
    existing->data = stored;
    return;
  }
  if (!values_) {
    void* place = tree_->allocate(sizeof(Values), alignof(Values));
    values_ = new (place) Values(tree_);
  }
  auto& list = values_->list;
  // The name is copied into the arena, and the index maps that copy to its position in the list.
  list.push_back(RegStoredValue{tree_->Copy(name), type, stored});
  if (values_->index)
    values_->index->emplace(list.back().name, list.size() - 1);
  else if (list.size() > kIndexThreshold)
    RebuildValueIndex();
}

bool RegNode::RemoveValue(std::u16string_view name) {
  ReadPendingValues();
  if (!values_) return false;
  for (auto it = values_->list.begin(); it != values_->list.end(); ++it) {
    if (FoldEquals(it->name, name)) {
      // Erasing moves the later values down one position, so an existing index is rebuilt whole
      // instead of patched.
      values_->list.erase(it);
      if (values_->index) RebuildValueIndex();
      return true;
    }
  }
  return false;
}

void RegNode::RebuildValueIndex() {
  ValueIndex*& index = values_->index;
  if (!index) {
    void* place = tree_->allocate(sizeof(ValueIndex), alignof(ValueIndex));
    index = new (place) ValueIndex(tree_);
  }
  index->clear();
  index->reserve(values_->list.size() * 2);
  for (size_t i = 0; i < values_->list.size(); ++i) index->emplace(values_->list[i].name, i);
}

void RegNode::SetPendingValues(const RegValueReader& reader, std::string_view text) {
  if (!tree_->reader) tree_->reader = &reader;
  auto make = [this](const RegValueReader* r, std::string_view t) {
    auto* entry = static_cast<PendingList*>(tree_->allocate(sizeof(PendingList), alignof(PendingList)));
    *entry = PendingList{r, t, nullptr, entry};
    return entry;
  };
  if (!values_pending_.load(std::memory_order_relaxed)) {
    // Text this long cannot be held in pending_size_ because its length would look like the list
    // marker, so it is read at once.
    if (text.size() >= kPendingList) {
      reader.ReadValues(text, *this);
      return;
    }
    // The common case stores only the pointer and size, with no allocation, and the text must live
    // as long as the tree. Text from any other reader needs a list entry that records its reader.
    if (&reader == tree_->reader) {
      pending_ = text.data();
      pending_size_ = uint32_t(text.size());
    } else {
      pending_ = make(&reader, text);
      pending_size_ = kPendingList;
    }
    values_pending_.store(true, std::memory_order_release);
    return;
  }
  PendingList* entry = make(&reader, text);
  // A second text turns the held text into the list head, tagged with the tree's first reader.
  // Example: text from reader A, then from B, gives the list A then B, and later texts join at
  // `last`.
  if (pending_size_ != kPendingList) {
    PendingList* head = make(tree_->reader, {static_cast<const char*>(pending_), pending_size_});
    head->next = head->last = entry;
    pending_ = head;
    pending_size_ = kPendingList;
    return;
  }
  auto* head = static_cast<PendingList*>(const_cast<void*>(pending_));
  head->last->next = entry;
  head->last = entry;
}

void RegNode::KeepWithTree(std::shared_ptr<const void> object) { tree_->Keep(std::move(object)); }

void RegNode::ReserveTreeMemory(size_t bytes) { tree_->Reserve(bytes); }

// at() throws std::out_of_range for a key with no graft, so it suits only keys whose grafted_ bit
// is set.
const RegNode* RegNode::GraftTarget() const { return tree_->grafts.at(this); }

void RegNode::SetGraft(const RegNode* target) {
  if (!target) {
    tree_->grafts.erase(this);
    grafted_ = 0;
    return;
  }
  tree_->grafts[this] = target;
  grafted_ = 1;
}

// at() throws for a key that was never indexed, so it is called only when indexed_ is set.
RegNode::ChildIndex* RegNode::Index() const { return tree_->indexes.at(this); }

void RegNode::ReadPendingValuesNow() const {
  std::lock_guard<std::mutex> lock(tree_->Lock());
  if (!values_pending_.load(std::memory_order_relaxed)) return;  // another thread read them meanwhile
  auto& self = const_cast<RegNode&>(*this);
  // Held text goes to the tree's first reader. A list is read entry by entry, each with its own
  // reader, in the order the texts were given.
  if (pending_size_ != kPendingList) {
    tree_->reader->ReadValues({static_cast<const char*>(pending_), pending_size_}, self);
  } else {
    for (auto* p = static_cast<const PendingList*>(pending_); p; p = p->next) p->reader->ReadValues(p->text, self);
  }
  // The flag clears only after everything is read, so a thread waiting on the lock finds the
  // values complete.
  values_pending_.store(false, std::memory_order_release);
}

uint8_t* RegValueReader::AllocateValueData(RegNode& key, size_t size) {
  return static_cast<uint8_t*>(key.tree_->allocate(size == 0 ? 1 : size, alignof(char16_t)));
}

void RegValueReader::StoreValue(RegNode& key, std::u16string_view name, RegType type, std::span<const uint8_t> data,
                                bool in_arena) {
  // Data that is not already in the arena is copied there, because stored spans must point into
  // the tree's memory.
  if (!in_arena) data = {key.tree_->Copy(data.data(), data.size()), data.size()};
  key.StoreArenaValue(name, type, data);
}

RegNode* RegNode::Descend(std::u16string_view path, bool create) {
  RegNode* node = this;
  size_t start = 0;
  // Splits on backslashes and skips empty parts, so "Software\\\\Vendor\\" takes two steps and an
  // empty path returns this key. Without `create`, the first missing part ends the walk with null.
  while (node && start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view part = path.substr(start, end - start);
    if (!part.empty()) node = create ? &node->AddChild(part) : node->FindChild(part);
    start = end + 1;
  }
  return node;
}

}  // namespace kestrel
