#pragma once
// A Windows path as Windows itself takes it apart before it looks at the
// disk, for the reader of a prefix to find what a Windows program would find.
//
// "C:\a\b" and "\\.\C:\a\b": "/" separates like "\", doubled separators count
// once, "." and ".." components are folded (never above the drive), a segment
// followed by another loses one trailing dot, and the last segment loses all
// its trailing dots and blanks (left empty, it is gone: "C:\KW\..." is
// "C:\KW\"). "C:x" is taken as "C:\x". In the first form a last segment whose
// name before any dot, ":" or trailing blanks is a device (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$) names that device, not a file.
//
// "\\?\C:\a\b" is taken verbatim: no "/", no "." or "..", no trimming, no
// devices; doubled separators still count once.
//
// Anything else (relative, rooted, UNC paths, other devices) and paths holding
// the wildcards "*" or "?" map to nothing.

#include <string_view>
#include <vector>

namespace kestrel {

// What a path's last segment is in the call that takes it: the name of what
// is asked about (attributes, a file to read), or a folder listed through
// "folder\*.*", where the segment is followed by another.
enum class LastSegment { kName, kListedFolder };

struct WindowsPath {
  char drive = 0;  // lower case
  std::vector<std::u16string_view> parts;
  bool trailing_separator = false;  // so only a folder is found there
  bool device = false;              // the last segment names a device
};

// False when the path maps to nothing on a drive.
bool ParseWindowsPath(std::u16string_view path, LastSegment last, WindowsPath& parsed);

// Whether a file name is a device's, as the last segment of a path that is
// not verbatim ("CON", "nul.txt", "COM1 ", "CONOUT$").
bool IsDeviceName(std::u16string_view name);

}  // namespace kestrel
