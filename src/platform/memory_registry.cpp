/*
 * Builds a registry held wholly in memory, with one node tree for each of four roots, for the rest
 * of the program to read as if it were a real registry. The constructor gives each root its own
 * new node and mounts it under an empty path. Every setter goes through Key, which finds or makes
 * the named key, and returns the registry so that calls can be chained. The typed setters only
 * turn their input into the bytes stored for that value type.
 */
#include "platform/memory_registry.h"

#include <stdexcept>

namespace kestrel {

namespace {
// roots_[i] is made and mounted for kRoots[i], so this order has to match the one RootIndex uses.
constexpr RegRoot kRoots[4] = {RegRoot::kClassesRoot, RegRoot::kCurrentUser, RegRoot::kLocalMachine, RegRoot::kUsers};
}

MemoryRegistry::MemoryRegistry() {
  for (int i = 0; i < 4; ++i) {
    roots_[i] = std::make_shared<RegNode>();
    Mount({kRoots[i], u"", roots_[i], roots_[i].get()});
  }
}

RegNode& MemoryRegistry::Key(RegRoot root, std::u16string_view path) {
  // The check relies on the enum order from kClassesRoot to kUsers, and it refuses any other root
  // before roots_ is indexed.
  if (root < RegRoot::kClassesRoot || root > RegRoot::kUsers)
    throw std::invalid_argument("MemoryRegistry: not one of the four roots");
  RegNode& key = *roots_[RootIndex(root)]->Descend(path, true);
  return key;
}

MemoryRegistry& MemoryRegistry::AddKey(RegRoot root, std::u16string_view path) {
  Key(root, path);
  return *this;
}

MemoryRegistry& MemoryRegistry::SetValue(RegRoot root, std::u16string_view path, std::u16string_view name, RegType type,
                                         std::vector<uint8_t> data) {
  Key(root, path).SetValue(RegValue{std::u16string(name), type, std::move(data)});
  return *this;
}

MemoryRegistry& MemoryRegistry::SetString(RegRoot root, std::u16string_view path, std::u16string_view name,
                                          std::u16string_view text) {
  return SetValue(root, path, name, RegType::kSz, RegTextData(text));
}

MemoryRegistry& MemoryRegistry::SetExpandString(RegRoot root, std::u16string_view path, std::u16string_view name,
                                                std::u16string_view text) {
  return SetValue(root, path, name, RegType::kExpandSz, RegTextData(text));
}

MemoryRegistry& MemoryRegistry::SetDword(RegRoot root, std::u16string_view path, std::u16string_view name,
                                         uint32_t number) {
  // The number is stored little-endian: 0x12345678 becomes the bytes 78 56 34 12.
  return SetValue(root, path, name, RegType::kDword,
                  {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)});
}

MemoryRegistry& MemoryRegistry::SetBinary(RegRoot root, std::u16string_view path, std::u16string_view name,
                                          std::vector<uint8_t> bytes) {
  return SetValue(root, path, name, RegType::kBinary, std::move(bytes));
}

MemoryRegistry& MemoryRegistry::SetMultiString(RegRoot root, std::u16string_view path, std::u16string_view name,
                                               const std::vector<std::u16string>& strings) {
  std::vector<uint8_t> data;
  for (const auto& s : strings) {
    auto part = RegTextData(s);
    data.insert(data.end(), part.begin(), part.end());
  }
  // One more UTF-16 NUL closes the list. An empty vector yields only these two bytes.
  data.push_back(0);
  data.push_back(0);
  return SetValue(root, path, name, RegType::kMultiSz, std::move(data));
}

MemoryRegistry& MemoryRegistry::SetNotDeletable(RegRoot root, std::u16string_view path) {
  Key(root, path).deletable = false;
  return *this;
}

MemoryRegistry& MemoryRegistry::AddLink(RegRoot root, std::u16string_view path, std::u16string_view target) {
  RegNode& key = Key(root, path);
  // A link is both flagged on the key and given its target as a kLink value named
  // SymbolicLinkValue.
  key.link = true;
  std::vector<uint8_t> data = RegTextData(target);
  data.resize(data.size() - 2);  // links are stored without a terminator
  key.SetValue(RegValue{u"SymbolicLinkValue", RegType::kLink, std::move(data)});
  return *this;
}

}  // namespace kestrel
