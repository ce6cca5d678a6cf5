#pragma once
// Facts of the Windows installation a test run looks at: folders, the user,
// the environment. Read only.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// Special folders the path variables name, with their Windows CSIDL numbers.
enum class SpecialFolder : int {
  kPersonal = 5,
  kAppData = 26,
  kLocalAppData = 28,
  kInternetCache = 32,
  kCommonAppData = 35,
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // "C:\windows" and "C:\windows\system32" style paths.
  virtual std::u16string WindowsDirectory() const = 0;
  virtual std::u16string SystemDirectory() const = 0;
  // Full path of a special folder (never created); false when unknown.
  virtual bool SpecialFolderPath(SpecialFolder folder_id, std::u16string& out) const = 0;
  // The user's name; false when it cannot be told.
  virtual bool UserName(std::u16string& out) const = 0;
  // Value of an environment variable (name without regard to case).
  virtual bool Environment(std::u16string_view name, std::u16string& value) const = 0;

  // Expands %NAME% references like ExpandEnvironmentStrings: undefined names stay
  // as written. Returns the characters the expansion needs, terminator included;
  // `out` receives the expansion only when that count fits `buffer_chars`.
  size_t ExpandEnvironment(std::u16string_view source, size_t buffer_chars, std::u16string& out) const;
};

// A sum of 64-bit file sizes. It has twice their bits, so no count of files a
// run can meet (fewer than 2^64) makes it wrap: five sparse files of 4 EiB
// add up to 20 EiB, not to what is left over at 2^64.
__extension__ typedef unsigned __int128 ByteTotal;

// "1,500 bytes" -> "2 KB": rounded up to whole kilobytes, thousands grouped with
// ",", the way the Windows shell shows sizes.
std::u16string KilobyteText(ByteTotal bytes);

}  // namespace kestrel
