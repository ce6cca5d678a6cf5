#include "testrun/log_text.h"

namespace kestrel {

namespace {

// The stand-in of a character that could break a line, or 0 to keep it.
char16_t StandIn(char16_t c) {
  if (c < 0x20) return char16_t(0x2400 + c);
  if (c == 0x7F) return u'\u2421';
  if (c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1) return u'\u2424';
  return 0;
}

}  // namespace

void AppendForLog(std::u16string& line, std::u16string_view text) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t shown = StandIn(text[i]);
    if (shown == 0) continue;
    line.append(text.substr(from, i - from));
    line += shown;
    from = i + 1;
  }
  line.append(text.substr(from));
}

std::u16string LogLine(std::u16string_view head, std::u16string_view text) {
  std::u16string line;
  line.reserve(head.size() + text.size());
  line.append(head);
  AppendForLog(line, text);
  return line;
}

}  // namespace kestrel
