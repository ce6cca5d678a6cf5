#pragma once
// One value line of either registry text format, split into its parts:
//   "name"="text"   "name"=str(N):"text"   "name"=dword:0000002a
//   "name"=hex:01,02,\     "name"=hex(N):...   "name"=-     @=...
// Quoted text stays escaped here (each format has its own escapes); a
// backslash always takes the character after it along, so where quoted text
// ends is the same for both. Hex lists may go on over continuation lines,
// which the caller reads (reg_hex.h).

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/reg_hex.h"
#include "platform/registry.h"

namespace kestrel {

// What a value line holds after its "=".
enum class RegLineData { kString, kDword, kHex, kDelete };

// Why a value line cannot be read; the text says it in a report.
enum class RegLineProblem { kNone, kName, kEquals, kString, kStringType, kDword, kUnknownType };

inline const char* RegLineProblemText(RegLineProblem problem) {
  switch (problem) {
    case RegLineProblem::kNone: break;
    case RegLineProblem::kName: return "unterminated value name";
    case RegLineProblem::kEquals: return "missing \"=\" after the value name";
    case RegLineProblem::kString: return "unterminated string";
    case RegLineProblem::kStringType: return "unreadable string type";
    case RegLineProblem::kDword: return "unreadable dword value";
    case RegLineProblem::kUnknownType: return "unknown value type";
  }
  return "";
}
inline constexpr const char* kRegHexProblem = "unreadable hex value";

// The forms a format accepts besides "text", dword: and hex:/hex(N):.
struct RegLineSyntax {
  bool typed_strings = false;  // str(N):"text" (Wine hives)
  bool delete_mark = false;    // "name"=- removes the value (exports)
  bool any_case = false;       // DWORD:, HEX: ... (exports)
};

template <typename Ch>
struct RegValueLine {
  std::basic_string_view<Ch> name;  // escaped, without quotes; empty for "@"
  RegLineData data = RegLineData::kString;
  RegType type = RegType::kSz;
  // kString: the escaped text between the quotes. kHex: the list's first
  // line (after the colon when the type was read, else all of the data).
  std::basic_string_view<Ch> text;
  bool hex_type_ok = true;  // kHex: "hex:" or a readable "hex(N):"
  uint32_t dword = 0;
};

template <typename Ch>
constexpr bool IsRegBlank(Ch c) {
  return c == Ch(' ') || c == Ch('\t') || c == Ch('\r');
}

// The position of the first `c` in s[i..], or npos.
template <typename Ch>
size_t FindChar(std::basic_string_view<Ch> s, size_t i, Ch c) {
  if (i >= s.size()) return std::basic_string_view<Ch>::npos;
  if constexpr (sizeof(Ch) == 1) {
    const void* found = std::memchr(s.data() + i, static_cast<unsigned char>(c), s.size() - i);
    return found ? size_t(static_cast<const Ch*>(found) - s.data()) : std::basic_string_view<Ch>::npos;
  } else {
    return s.find(c, i);
  }
}

// Where quoted text that starts at s[i] (just past the opening quote) ends:
// the first `end` that no backslash escapes, or npos when the line ends first.
// A backslash takes the character after it along, so an `end` is escaped
// when an odd number of backslashes (after s[i]) stands right before it.
template <typename Ch>
size_t QuotedEnd(std::basic_string_view<Ch> s, size_t i, Ch end = Ch('"')) {
  for (size_t from = i;;) {
    const size_t at = FindChar(s, from, end);
    if (at == std::basic_string_view<Ch>::npos) return at;
    size_t backslashes = 0;
    while (at - backslashes > i && s[at - backslashes - 1] == Ch('\\')) ++backslashes;
    if (backslashes % 2 == 0) return at;
    from = at + 1;
  }
}

namespace reg_line_detail {

template <typename Ch>
bool StartsWith(std::basic_string_view<Ch> s, std::string_view prefix, bool any_case) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    Ch c = s[i];
    if (any_case && c >= Ch('A') && c <= Ch('Z')) c = Ch(c - Ch('A') + Ch('a'));
    if (c != Ch(prefix[i])) return false;
  }
  return true;
}

}  // namespace reg_line_detail

// Splits a value line (starting with '"' or '@'; a Wine hive's as it stands,
// an export's trimmed) into `out`. The line's data is not decoded: a hive
// can check all its lines for problems when it loads and decode a key's
// values only when they are asked for.
template <typename Ch>
RegLineProblem SplitRegValueLine(std::basic_string_view<Ch> line, const RegLineSyntax& syntax, RegValueLine<Ch>& out) {
  using reg_line_detail::StartsWith;
  using View = std::basic_string_view<Ch>;
  out = RegValueLine<Ch>();
  size_t i = 1;
  if (line[0] == Ch('"')) {
    i = QuotedEnd(line, 1);
    if (i == View::npos) return RegLineProblem::kName;
    out.name = line.substr(1, i - 1);
    ++i;
  }
  while (i < line.size() && IsRegBlank(line[i])) ++i;
  if (i == line.size() || line[i] != Ch('=')) return RegLineProblem::kEquals;
  ++i;
  while (i < line.size() && IsRegBlank(line[i])) ++i;
  View data = line.substr(i);
  while (!data.empty() && IsRegBlank(data.back())) data.remove_suffix(1);
  const bool any_case = syntax.any_case;
  if (!data.empty() && data[0] == Ch('"')) {
    size_t close = QuotedEnd(data, 1);
    if (close == View::npos) return RegLineProblem::kString;
    out.text = data.substr(1, close - 1);
    return RegLineProblem::kNone;
  }
  if (syntax.delete_mark && data.size() == 1 && data[0] == Ch('-')) {
    out.data = RegLineData::kDelete;
    return RegLineProblem::kNone;
  }
  if (syntax.typed_strings && StartsWith(data, "str(", any_case)) {
    size_t close = 4;
    while (close + 2 < data.size() &&
           !(data[close] == Ch(')') && data[close + 1] == Ch(':') && data[close + 2] == Ch('"')))
      ++close;
    if (close + 2 >= data.size() || !ParseHexNumber(data.substr(4, close - 4), 8, out.type))
      return RegLineProblem::kStringType;
    size_t end = QuotedEnd(data, close + 3);
    if (end == View::npos) return RegLineProblem::kString;
    out.text = data.substr(close + 3, end - close - 3);
    return RegLineProblem::kNone;
  }
  if (StartsWith(data, "dword:", any_case)) {
    out.data = RegLineData::kDword;
    out.type = RegType::kDword;
    return ParseHexNumber(data.substr(6), 8, out.dword) ? RegLineProblem::kNone : RegLineProblem::kDword;
  }
  if (StartsWith(data, "hex:", any_case) || StartsWith(data, "hex(", any_case)) {
    out.data = RegLineData::kHex;
    out.type = RegType::kBinary;
    size_t colon = data.find(Ch(':'));
    out.hex_type_ok =
        colon != View::npos &&
        (colon == 3 || (data[colon - 1] == Ch(')') && ParseHexNumber(data.substr(4, colon - 5), 8, out.type)));
    out.text = out.hex_type_ok ? data.substr(colon + 1) : data;
    return RegLineProblem::kNone;
  }
  return RegLineProblem::kUnknownType;
}

}  // namespace kestrel
