/*
 * Maps root names to roots through one table and converts string value data between little-endian
 * UTF-16 bytes and text.
 */
#include "platform/registry.h"

#include "platform/text.h"

namespace kestrel {

namespace {

// The four roots' full names come first, in the order of their numbers.
constexpr RegRootName kRootNames[] = {
    {u"HKEY_CLASSES_ROOT", RegRoot::kClassesRoot},
    {u"HKEY_CURRENT_USER", RegRoot::kCurrentUser},
    {u"HKEY_LOCAL_MACHINE", RegRoot::kLocalMachine},
    {u"HKEY_USERS", RegRoot::kUsers},
    {u"HKCR", RegRoot::kClassesRoot},
    {u"HKCU", RegRoot::kCurrentUser},
    {u"HKLM", RegRoot::kLocalMachine},
    {u"HKU", RegRoot::kUsers},
    {u"HKEY_CURRENT_CONFIG", RegRoot{}},
    {u"HKCC", RegRoot{}},
    {u"HKEY_DYN_DATA", RegRoot{}},
    {u"HKEY_PERFORMANCE_DATA", RegRoot{}},
};

}  // namespace

const RegRootName* FindRegRootName(std::u16string_view name) {
  for (const RegRootName& entry : kRootNames)
    if (EqualsNoCase(name, entry.name)) return &entry;
  return nullptr;
}

std::u16string_view RegRootFullName(RegRoot root) {
  const int index = RootIndex(root);
  // RootIndex gives 0 to 3 only for the four roots, which index the table's first four entries,
  // their full names; -1 gives an empty view.
  return index < 0 ? std::u16string_view() : kRootNames[index].name;
}

std::u16string RegValueText(const std::vector<uint8_t>& data) {
  return RegValueText(data.data(), data.size());
}

std::u16string RegValueText(const uint8_t* data, size_t size) {
  std::u16string text;
  text.reserve(size / 2);
  // Bytes are read in pairs, low byte first, so a trailing odd byte is ignored: five bytes give at
  // most two units.
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    // The text stops at the first zero unit even when more data follow it.
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

std::vector<uint8_t> RegTextData(std::u16string_view text) {
  std::vector<uint8_t> data;
  data.reserve(text.size() * 2 + 2);
  for (char16_t c : text) {
    data.push_back(uint8_t(c & 0xFF));
    data.push_back(uint8_t(c >> 8));
  }
  // A two-byte zero terminator is appended, so u"ab" becomes six bytes.
  data.push_back(0);
  data.push_back(0);
  return data;
}

}  // namespace kestrel
