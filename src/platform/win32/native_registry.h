#pragma once
// The registry of the machine the program runs on, through the wide registry
// functions, in its 64-bit view; HKEY_CLASSES_ROOT is the view Windows merges
// from the machine's and the user's classes. Keys are held open for reading
// only. Whether the user may delete a key is found by opening it with the
// rights asked for (DELETE, KEY_SET_VALUE ...) and closing that handle again
// at once: nothing is ever written.

#include "platform/registry.h"

namespace kestrel::win32 {

class NativeRegistry final : public Registry {
 public:
  RegError OpenKey(const RegKey& parent, std::u16string_view path, uint32_t access, RegKey& out) const override;
  RegError QueryValue(const RegKey& key, std::u16string_view name, RegValue* value,
                      size_t max_bytes = SIZE_MAX) const override;
  RegError EnumValue(const RegKey& key, uint32_t index, size_t name_buffer_chars, std::u16string& name) const override;
  RegError EnumKey(const RegKey& key, uint32_t index, size_t name_buffer_chars, std::u16string& name) const override;
  using Registry::OpenKey;
};

}  // namespace kestrel::win32
