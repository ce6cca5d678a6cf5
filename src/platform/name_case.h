#pragma once
// Names as the platform compares them. Windows and Wine look up file and
// folder names in paths, and registry key and value names, without regard to
// case over all of Unicode: "üNÏ" finds "Ünï", "CAFÉ" finds "Café". Each UTF-16
// unit is upper-cased on its own with the platform's table (a letter whose
// upper case does not map back to it keeps its case: "ı", "ſ", "µ", "ß").
//
// This is for lookups in the prefix only. The program's own comparisons
// (wildcards, keywords, list prefixes) fold the letters a-z only (text.h).

#include <string_view>

namespace kestrel {

char16_t UpcaseBeyondAscii(char16_t c);
inline char16_t UpcaseName(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  return UpcaseBeyondAscii(c);
}
// <0, 0, >0 like wcscmp after UpcaseName on both sides.
int CompareNames(std::u16string_view a, std::u16string_view b);
bool NamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace kestrel
