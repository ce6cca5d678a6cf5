#include "platform/win32/native_registry.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace kestrel::win32 {

namespace {

struct NativeKeyState final : RegKeyState {
  explicit NativeKeyState(HKEY opened) : key(opened) {}
  ~NativeKeyState() override { ::RegCloseKey(key); }
  NativeKeyState(const NativeKeyState&) = delete;
  NativeKeyState& operator=(const NativeKeyState&) = delete;
  HKEY key;
};

// The longest names the registry holds, terminator included.
constexpr size_t kMaxKeyNameChars = 256;
constexpr size_t kMaxValueNameChars = 16384;

// The handle behind a root or a key this registry opened; null for anything
// else (a closed key, a key of another registry).
HKEY HandleOf(const RegKey& key) {
  if (key.IsRoot()) {
    if (RootIndex(key.RootValue()) < 0) return nullptr;
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<uint32_t>(key.RootValue())) |
                                  ~ULONG_PTR(0xFFFFFFFFu));
  }
  const auto* state = dynamic_cast<const NativeKeyState*>(key.State());
  return state ? state->key : nullptr;
}

RegError Error(LSTATUS status) { return static_cast<RegError>(status); }

// Reads into a buffer of `buffer_chars` (at most the registry's limit) and
// takes what fits; ERROR_MORE_DATA when the name needs the whole buffer or
// more, as the caller's buffer would have said.
template <typename Enumerate>
RegError EnumName(size_t name_buffer_chars, size_t limit, std::u16string& name, Enumerate enumerate) {
  std::wstring buffer(std::min(std::max<size_t>(name_buffer_chars, 1), limit), L'\0');
  DWORD chars = DWORD(buffer.size());
  const LSTATUS status = enumerate(buffer.data(), &chars);
  if (status != ERROR_SUCCESS) return Error(status);
  // A name with no room left for its terminator is too long for the caller's
  // buffer, whatever the system said (Wine's RegEnumValueW answers success
  // for a name exactly as long as the buffer).
  if (size_t(chars) + 1 > name_buffer_chars) return RegError::kMoreData;
  name = Utf16(std::wstring_view(buffer.data(), chars));
  return RegError::kSuccess;
}

}  // namespace

RegError NativeRegistry::OpenKey(const RegKey& parent, std::u16string_view path, uint32_t access, RegKey& out) const {
  out.Close();
  const HKEY from = HandleOf(parent);
  if (!from) return RegError::kInvalidHandle;
  const std::wstring wide = Wide(path);
  // The rights asked for are checked on a handle of their own, closed at
  // once; the key is then held for reading.
  constexpr REGSAM kReading = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY;
  if (access & reg_access::kWritingRights) {
    HKEY probe = nullptr;
    const LSTATUS status = ::RegOpenKeyExW(from, wide.c_str(), 0, REGSAM(access) | KEY_WOW64_64KEY, &probe);
    if (status != ERROR_SUCCESS) return Error(status);
    ::RegCloseKey(probe);
  }
  // A root opened again is the root, as the other registries give it.
  if (parent.IsRoot() && path.empty()) {
    out = RegKey::Root(parent.RootValue());
    return RegError::kSuccess;
  }
  HKEY opened = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(from, wide.c_str(), 0, kReading, &opened);
  if (status != ERROR_SUCCESS) return Error(status);
  out = RegKey(std::make_unique<NativeKeyState>(opened));
  return RegError::kSuccess;
}

RegError NativeRegistry::QueryValue(const RegKey& key, std::u16string_view name, RegValue* value,
                                    size_t max_bytes) const {
  const HKEY handle = HandleOf(key);
  if (!handle) return RegError::kInvalidHandle;
  const std::wstring wide = Wide(name);
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = ::RegQueryValueExW(handle, wide.c_str(), nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS || !value) return Error(status);
  // The value may grow between the two calls: ask again with the new size.
  std::vector<uint8_t> data;
  for (;;) {
    if (size > max_bytes) return RegError::kMoreData;
    data.resize(size);
    DWORD got = size;
    status = ::RegQueryValueExW(handle, wide.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &got);
    if (status == ERROR_MORE_DATA) {
      size = got > size ? got : size * 2 + 2;
      continue;
    }
    if (status != ERROR_SUCCESS) return Error(status);
    data.resize(got);
    break;
  }
  value->name = std::u16string(name);
  value->type = static_cast<RegType>(type);
  value->data = std::move(data);
  return RegError::kSuccess;
}

RegError NativeRegistry::EnumValue(const RegKey& key, uint32_t index, size_t name_buffer_chars,
                                   std::u16string& name) const {
  const HKEY handle = HandleOf(key);
  if (!handle) return RegError::kInvalidHandle;
  return EnumName(name_buffer_chars, kMaxValueNameChars, name, [&](wchar_t* buffer, DWORD* chars) {
    return ::RegEnumValueW(handle, index, buffer, chars, nullptr, nullptr, nullptr, nullptr);
  });
}

RegError NativeRegistry::EnumKey(const RegKey& key, uint32_t index, size_t name_buffer_chars,
                                 std::u16string& name) const {
  const HKEY handle = HandleOf(key);
  if (!handle) return RegError::kInvalidHandle;
  return EnumName(name_buffer_chars, kMaxKeyNameChars, name, [&](wchar_t* buffer, DWORD* chars) {
    return ::RegEnumKeyExW(handle, index, buffer, chars, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace kestrel::win32
