#include "platform/wine/windows_path_rules.h"

namespace kestrel {
namespace {

constexpr std::u16string_view kVerbatimPrefix = u"\\\\?\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool HasWildcard(std::u16string_view part) {
  return part.find_first_of(std::u16string_view(u"*?\0", 3)) != std::u16string_view::npos;
}

}  // namespace

bool IsDeviceName(std::u16string_view name) {
  // The name up to its extension or a stream, without trailing blanks.
  name = name.substr(0, name.find_first_of(u".:"));
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
    if (EqualsAsciiNoCase(name, device)) return true;
  if (name.size() == 4 && name[3] >= u'1' && name[3] <= u'9')
    return EqualsAsciiNoCase(name.substr(0, 3), u"COM") || EqualsAsciiNoCase(name.substr(0, 3), u"LPT");
  return false;
}

bool ParseWindowsPath(std::u16string_view path, LastSegment last, WindowsPath& parsed) {
  parsed = WindowsPath{};
  const bool verbatim = path.starts_with(kVerbatimPrefix);
  const bool device_namespace = path.starts_with(kDevicePrefix);
  if (verbatim || device_namespace) path.remove_prefix(kVerbatimPrefix.size());
  if (path.size() < 2 || !IsAsciiLetter(path[0]) || path[1] != u':') return false;
  parsed.drive = char(path[0] | 0x20);
  const std::u16string_view rest = path.substr(2);
  auto is_separator = [verbatim](char16_t c) { return c == u'\\' || (!verbatim && c == u'/'); };
  // "\\.\C:" is the volume itself, and "\\?\C:x" no path on it; "C:x" is
  // taken from the drive's root here.
  if (device_namespace && rest.empty()) return false;
  if ((verbatim || device_namespace) && !rest.empty() && !is_separator(rest[0])) return false;

  bool gone_last = false;  // the last segment was trimmed away
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::u16string_view part = rest.substr(start, end - start);
    const bool is_last = end == rest.size();
    start = end + 1;
    if (part.empty()) continue;  // doubled separators count once
    if (HasWildcard(part)) return false;
    if (verbatim) {
      // Taken as the name it is: a "." or ".." or "/" here is nothing a
      // folder holds.
      if (part == u"." || part == u".." || part.find(u'/') != std::u16string_view::npos) return false;
      parsed.parts.push_back(part);
      continue;
    }
    if (part == u".") continue;
    if (part == u"..") {
      if (!parsed.parts.empty())
        parsed.parts.pop_back();
      else if (device_namespace)
        return false;  // above the drive: "\\.\" itself
      continue;
    }
    if (is_last && last == LastSegment::kName) {
      parsed.device = !device_namespace && IsDeviceName(part);
      while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.remove_suffix(1);
      if (part.empty()) {
        gone_last = true;
        continue;
      }
    } else if (part.back() == u'.') {
      part.remove_suffix(1);
    }
    // "..." lost a dot: no folder of that name can be looked up.
    if (part == u"..") return false;
    parsed.parts.push_back(part);
  }
  parsed.trailing_separator =
      !parsed.parts.empty() && (gone_last || (!rest.empty() && is_separator(rest.back())));
  return true;
}

}  // namespace kestrel
