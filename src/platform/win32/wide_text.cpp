#include "platform/win32/wide_text.h"

#include <windows.h>

#include "platform/text.h"

namespace kestrel::win32 {

// Wide and Utf16 copy units without converting them, which is right only while both types are two
// bytes; otherwise the build stops here.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::wstring Wide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::u16string Utf16(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// Grows and retries as Folder does. A 300-character result asks for 301 units, and the second call
// returns 300, to which the string is cut. A failing call gives an empty string.
std::wstring FullPath(std::wstring_view path) {
  const std::wstring source(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed = ::GetFullPathNameW(source.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (needed == 0) return {};
    if (needed < full.size()) {
      full.resize(needed);
      return full;
    }
    full.resize(needed);
  }
}

}  // namespace

std::wstring LongPath(std::wstring_view path) {
  if (path.empty()) return {};
  if (path.starts_with(kLongPrefix)) return std::wstring(path);
  const std::wstring full = FullPath(path);
  // A device path stays unprefixed so IsDevicePath-style callers still see it; "\\server\share\x"
  // becomes "\\?\UNC\server\share\x".
  if (full.empty() || full.starts_with(kDevicePrefix) || full.starts_with(kLongPrefix)) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(kLongPrefix) + L"UNC\\" + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

bool IsDevicePath(std::wstring_view path) {
  if (path.starts_with(kLongPrefix)) return false;
  const std::wstring full = FullPath(path);
  if (!full.starts_with(kDevicePrefix)) return false;
  // "\\.\C:\..." is a path on the drive, written in the device namespace.
  const std::wstring_view rest = std::wstring_view(full).substr(kDevicePrefix.size());
  // `| 0x20` folds an upper-case ASCII letter to lower case, so one range test covers both.
  // "\\.\C:\x" leaves "C:\x" and is on a drive, while "\\.\pipe\p" is a device.
  const bool on_drive = rest.size() >= 3 && ((rest[0] | 0x20) >= L'a' && (rest[0] | 0x20) <= L'z') &&
                        rest[1] == L':' && rest[2] == L'\\';
  return !on_drive;
}

std::string PathText(const std::filesystem::path& path) { return ToUtf8(Utf16(path.native())); }

std::string ErrorText(uint32_t error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  // Trailing line breaks, blanks and dots are cut; an empty or missing message becomes "error
  // <code>".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(error);
  return ToUtf8(Utf16(text));
}

}  // namespace kestrel::win32
