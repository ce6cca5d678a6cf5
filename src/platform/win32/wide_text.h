#pragma once
// Text and paths between the engine and the wide Windows API. UTF-16 is the
// engine's text and the API's alike, so most of this is a change of type.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::win32 {

std::wstring Wide(std::u16string_view text);
std::u16string Utf16(std::wstring_view text);

// The path as the API takes it for any length: made absolute and normalized
// as Windows itself does ("/" as "\", "." and ".." resolved, trailing dots and
// blanks dropped), then prefixed with \\?\ (\\?\UNC\ for a share) so that no
// MAX_PATH limit applies. A path already in the \\?\ form is left as it is.
// Empty when the path cannot be made absolute.
std::wstring LongPath(std::wstring_view path);
// Whether the absolute form of `path` names a device (\\.\...: CON, NUL, a
// pipe), which is never a regular file. "\\.\C:\x" is a path on drive C:.
bool IsDevicePath(std::wstring_view path);

// A path as UTF-8 for messages.
std::string PathText(const std::filesystem::path& path);

// The system's text for an error code, without its trailing line break.
std::string ErrorText(uint32_t error);

}  // namespace kestrel::win32
