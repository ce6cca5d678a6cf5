#include "platform/reg_tree.h"

#include <iterator>
#include <utility>

#include "platform/name_case.h"

namespace kestrel {

namespace {

constexpr size_t kIndexThreshold = 16;

// Key and value names compare as the platform compares them: without regard
// to case over all of Unicode ("CAFÉ" finds "Café").
int FoldCompare(std::u16string_view a, std::u16string_view b) { return CompareNames(a, b); }

bool FoldEquals(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && FoldCompare(a, b) == 0;
}

}  // namespace

bool NoCaseLess::operator()(std::u16string_view a, std::u16string_view b) const {
  return FoldCompare(a, b) < 0;
}

size_t RegNode::FoldHash::operator()(std::u16string_view s) const {
  uint64_t h = 1469598103934665603ull;
  for (char16_t c : s) h = (h ^ UpcaseName(c)) * 1099511628211ull;
  return size_t(h);
}

bool RegNode::FoldEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  return FoldEquals(a, b);
}

RegNode::RegNode() : own_arena_(std::make_unique<Arena>()), arena_(own_arena_.get()) {}

RegNode::RegNode(Arena* arena) : arena_(arena) {}

const RegNode::Children& RegNode::NoChildren() {
  static const Children none;
  return none;
}

// Keys below the root live in the arena and are never destroyed one by one:
// everything they hold is arena memory too, so freeing the arena frees all of
// it, whatever the depth of the tree.
RegNode::~RegNode() = default;

const RegNode* RegNode::FindChild(std::u16string_view name) const {
  if (!children_) return nullptr;
  auto it = children_->find(name);
  return it == children_->end() ? nullptr : it->second;
}

RegNode* RegNode::FindChild(std::u16string_view name) {
  return const_cast<RegNode*>(std::as_const(*this).FindChild(name));
}

RegNode& RegNode::AddChild(std::u16string_view name) {
  // Keys usually arrive in sorted order: try the end first.
  if (!children_) {
    void* place = arena_->allocate(sizeof(Children), alignof(Children));
    children_ = new (place) Children(arena_);
  }
  auto hint = children_->end();
  if (!children_->empty()) {
    int order = FoldCompare(std::prev(hint)->first, name);
    if (order == 0) return *std::prev(hint)->second;
    if (order > 0) {
      hint = children_->lower_bound(name);
      if (FoldEquals(hint->first, name)) return *hint->second;
    }
  }
  void* place = arena_->allocate(sizeof(RegNode), alignof(RegNode));
  RegNode* child = new (place) RegNode(arena_);
  child->deletable = deletable;
  children_->emplace_hint(hint, arena_->Copy(name), child);
  ++revision_;
  return *child;
}

bool RegNode::RemoveChild(std::u16string_view name) {
  if (!children_) return false;
  auto it = children_->find(name);
  if (it == children_->end()) return false;
  children_->erase(it);
  ++revision_;
  return true;
}

const RegStoredValue* RegNode::FindValue(std::u16string_view name) const {
  ReadPendingValues();
  return FindStoredValue(name);
}

const RegStoredValue* RegNode::FindStoredValue(std::u16string_view name) const {
  if (value_index_) {
    auto it = value_index_->find(name);
    return it == value_index_->end() ? nullptr : &(*values_)[it->second];
  }
  if (!values_) return nullptr;
  for (const auto& v : *values_)
    if (FoldEquals(v.name, name)) return &v;
  return nullptr;
}

void RegNode::SetValue(std::u16string_view name, RegType type, std::span<const uint8_t> data) {
  ReadPendingValues();
  StoreArenaValue(name, type, std::span<const uint8_t>(arena_->Copy(data.data(), data.size()), data.size()));
}

uint8_t* RegNode::AllocateValueData(size_t size) {
  return static_cast<uint8_t*>(arena_->allocate(size == 0 ? 1 : size, alignof(char16_t)));
}

void RegNode::SetArenaValue(std::u16string_view name, RegType type, std::span<const uint8_t> stored) {
  ReadPendingValues();
  StoreArenaValue(name, type, stored);
}

void RegNode::StoreArenaValue(std::u16string_view name, RegType type, std::span<const uint8_t> stored) {
  RegStoredValue* existing = const_cast<RegStoredValue*>(FindStoredValue(name));
  if (existing) {
    // The name keeps the spelling it was first stored with.
    existing->type = type;
    existing->data = stored;
    return;
  }
  if (!values_) {
    void* place = arena_->allocate(sizeof(Values), alignof(Values));
    values_ = new (place) Values(arena_);
  }
  values_->push_back(RegStoredValue{arena_->Copy(name), type, stored});
  if (value_index_)
    value_index_->emplace(values_->back().name, values_->size() - 1);
  else if (values_->size() > kIndexThreshold)
    RebuildValueIndex();
}

bool RegNode::RemoveValue(std::u16string_view name) {
  ReadPendingValues();
  if (!values_) return false;
  for (auto it = values_->begin(); it != values_->end(); ++it) {
    if (FoldEquals(it->name, name)) {
      values_->erase(it);
      if (value_index_) RebuildValueIndex();
      return true;
    }
  }
  return false;
}

void RegNode::RebuildValueIndex() {
  if (!value_index_) {
    void* place = arena_->allocate(sizeof(ValueIndex), alignof(ValueIndex));
    value_index_ = new (place) ValueIndex(arena_);
  }
  value_index_->clear();
  value_index_->reserve(values_->size() * 2);
  for (size_t i = 0; i < values_->size(); ++i) value_index_->emplace((*values_)[i].name, i);
}

void RegNode::SetPendingValues(const RegValueReader& reader, std::string_view text) {
  const RegValueReader* first = pending_reader_.load(std::memory_order_relaxed);
  if (!first) {
    if (text.size() >= kPendingList) {
      reader.ReadValues(text, *this);
      return;
    }
    pending_ = text.data();
    pending_size_ = uint32_t(text.size());
    pending_reader_.store(&reader, std::memory_order_release);
    return;
  }
  auto make = [this](const RegValueReader* r, std::string_view t) {
    auto* entry = static_cast<PendingList*>(arena_->allocate(sizeof(PendingList), alignof(PendingList)));
    *entry = PendingList{r, t, nullptr, entry};
    return entry;
  };
  PendingList* entry = make(&reader, text);
  if (pending_size_ != kPendingList) {
    PendingList* head = make(first, {static_cast<const char*>(pending_), pending_size_});
    head->next = head->last = entry;
    pending_ = head;
    pending_size_ = kPendingList;
    return;
  }
  auto* head = static_cast<PendingList*>(const_cast<void*>(pending_));
  head->last->next = entry;
  head->last = entry;
}

void RegNode::KeepWithTree(std::shared_ptr<const void> object) { arena_->Keep(std::move(object)); }

void RegNode::ReadPendingValuesNow() const {
  std::lock_guard<std::mutex> lock(arena_->Lock());
  const RegValueReader* reader = pending_reader_.load(std::memory_order_relaxed);
  if (!reader) return;  // another thread read them meanwhile
  auto& self = const_cast<RegNode&>(*this);
  if (pending_size_ != kPendingList) {
    reader->ReadValues({static_cast<const char*>(pending_), pending_size_}, self);
  } else {
    for (auto* p = static_cast<const PendingList*>(pending_); p; p = p->next) p->reader->ReadValues(p->text, self);
  }
  pending_reader_.store(nullptr, std::memory_order_release);
}

uint8_t* RegValueReader::AllocateValueData(RegNode& key, size_t size) {
  return static_cast<uint8_t*>(key.arena_->allocate(size == 0 ? 1 : size, alignof(char16_t)));
}

void RegValueReader::StoreValue(RegNode& key, std::u16string_view name, RegType type, std::span<const uint8_t> data,
                                bool in_arena) {
  if (!in_arena) data = {key.arena_->Copy(data.data(), data.size()), data.size()};
  key.StoreArenaValue(name, type, data);
}

RegNode* RegNode::Descend(std::u16string_view path, bool create) {
  RegNode* node = this;
  size_t start = 0;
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
