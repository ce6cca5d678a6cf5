#pragma once
// Comma-separated hex byte lists ("01,ab,\" ...) as both registry text
// formats write binary data, over narrow or wide text.

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/registry.h"

namespace kestrel {

namespace hex_detail {
struct DigitTable {
  signed char value[256];
  constexpr DigitTable() : value() {
    for (int c = 0; c < 256; ++c) value[c] = -1;
    for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d) {
      value['a' + d] = static_cast<signed char>(10 + d);
      value['A' + d] = static_cast<signed char>(10 + d);
    }
  }
};
inline constexpr DigitTable kDigits;
}  // namespace hex_detail

// A table lookup: hives hold millions of hex digits.
template <typename Ch>
int HexDigitValue(Ch c) {
  using Unit = std::make_unsigned_t<Ch>;
  const Unit u = static_cast<Unit>(c);
  return u < 256 ? hex_detail::kDigits.value[u] : -1;
}

// Takes the bytes of a hex list where only whether it reads matters.
struct HexCheckOnly {
  void push_back(uint8_t) {}
  void reserve(size_t) {}
};

// Appends the bytes of one line of a hex list. `continued` tells whether the
// line ends with "\" (the list goes on on the next line). False when an item
// is not one or two hex digits. `out` is a std::vector<uint8_t> or HexCheckOnly.
template <typename Ch, typename Out>
bool ParseHexList(std::basic_string_view<Ch> text, Out& out, bool& continued) {
  continued = false;
  size_t i = 0, n = text.size();
  auto skip_blanks = [&] {
    while (i < n && (text[i] == Ch(' ') || text[i] == Ch('\t') || text[i] == Ch('\r'))) ++i;
  };
  for (;;) {
    // The usual run of "xx," items, read without the general steps below.
    for (int hi, lo; i + 3 <= n && text[i + 2] == Ch(',') && (hi = HexDigitValue(text[i])) >= 0 &&
                     (lo = HexDigitValue(text[i + 1])) >= 0;
         i += 3)
      out.push_back(uint8_t(hi * 16 + lo));
    skip_blanks();
    if (i == n) return true;
    if (text[i] == Ch('\\')) {
      ++i;
      skip_blanks();
      continued = true;
      return i == n;
    }
    int hi = HexDigitValue(text[i]);
    if (hi < 0) return false;
    ++i;
    int value = hi;
    if (i < n) {
      int lo = HexDigitValue(text[i]);
      if (lo >= 0) {
        value = hi * 16 + lo;
        ++i;
      }
    }
    out.push_back(uint8_t(value));
    skip_blanks();
    if (i == n) return true;
    if (text[i] == Ch(',')) {
      ++i;
    } else if (text[i] != Ch('\\')) {
      return false;
    }
  }
}

// Whether a line ends with "\\" (blanks after it aside): what follows goes on
// on the next line.
template <typename Ch>
bool EndsWithBackslash(std::basic_string_view<Ch> line) {
  while (!line.empty() && (line.back() == Ch(' ') || line.back() == Ch('\t') || line.back() == Ch('\r')))
    line.remove_suffix(1);
  return !line.empty() && line.back() == Ch('\\');
}

// A hex list from its first line on, taking in the lines that follow a
// trailing "\\". `next_continuation(line)` gives the next line when it is one
// (each format knows its own); when it gives none the list is cut short and
// false comes back. An unreadable line makes the result false, but the lines
// it continues to are still taken in.
template <typename Ch, typename Out, typename NextContinuation>
bool ParseHexLines(std::basic_string_view<Ch> first, Out& out, NextContinuation&& next_continuation) {
  bool continued = false;
  out.reserve(first.size() / 3 + 1);
  bool ok = ParseHexList(first, out, continued);
  if (!ok) continued = EndsWithBackslash(first);
  std::basic_string_view<Ch> next;
  while (continued) {
    if (!next_continuation(next)) return false;
    if (!ParseHexList(next, out, continued)) {
      ok = false;
      continued = EndsWithBackslash(next);
    }
  }
  return ok;
}

// Passes over the continuation lines of an item that is not read.
template <typename Ch, typename NextContinuation>
void SkipContinuationLines(std::basic_string_view<Ch> line, NextContinuation&& next_continuation) {
  while (EndsWithBackslash(line) && next_continuation(line)) {
  }
}

// Parses up to `max_digits` hex digits of the whole (blank-trimmed) text; false
// when anything else is there.
template <typename Ch>
bool ParseHexNumber(std::basic_string_view<Ch> text, size_t max_digits, uint32_t& value) {
  while (!text.empty() && (text.back() == Ch(' ') || text.back() == Ch('\t') || text.back() == Ch('\r')))
    text.remove_suffix(1);
  if (text.empty() || text.size() > max_digits) return false;
  value = 0;
  for (Ch c : text) {
    int d = HexDigitValue(c);
    if (d < 0) return false;
    value = value * 16 + uint32_t(d);
  }
  return true;
}

// A value type as "hex(N):" names it.
template <typename Ch>
bool ParseHexNumber(std::basic_string_view<Ch> text, size_t max_digits, RegType& type) {
  uint32_t number = 0;
  if (!ParseHexNumber(text, max_digits, number)) return false;
  type = static_cast<RegType>(number);
  return true;
}

}  // namespace kestrel
