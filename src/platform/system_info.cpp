/*
 * Gives SystemInfo its one concrete method, %NAME% expansion built on the virtual Environment
 * lookup, and formats byte totals as shell-style kilobyte text.
 */
#include "platform/system_info.h"

#include <string>

namespace kestrel {

size_t SystemInfo::ExpandEnvironment(std::u16string_view source, size_t buffer_chars,
                                     std::u16string& out) const {
  std::u16string expanded;
  expanded.reserve(source.size());
  std::u16string value;
  size_t i = 0;
  while (i < source.size()) {
    size_t percent = source.find(u'%', i);
    if (percent == std::u16string_view::npos) {
      expanded.append(source.substr(i));
      break;
    }
    expanded.append(source.substr(i, percent - i));
    size_t close = source.find(u'%', percent + 1);
    if (close == std::u16string_view::npos) {
      expanded.append(source.substr(percent));
      break;
    }
    std::u16string_view name = source.substr(percent + 1, close - percent - 1);
    if (!name.empty() && Environment(name, value)) {
      expanded += value;
      i = close + 1;
    } else {
      // An undefined name stays as written; its closing "%" may open the next one.
      expanded += u'%';
      expanded.append(name);
      i = close;
    }
  }
  // The count includes the terminator: "%X%\a" with X set to "C:\w" expands to six characters and
  // returns 7, and with buffer_chars 6 `out` stays untouched.
  size_t needed = expanded.size() + 1;
  if (needed <= buffer_chars) out = std::move(expanded);
  return needed;
}

std::u16string KilobyteText(ByteTotal bytes) {
  // Any remainder rounds up: 1,500 bytes gives 1 plus 1, so 2.
  ByteTotal kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), char16_t(u'0' + unsigned(kilobytes % 10)));
    kilobytes /= 10;
  } while (kilobytes != 0);
  std::u16string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose count of digits left is a multiple of three: 1234567
    // becomes "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += u',';
    text += digits[i];
  }
  return text + u" KB";
}

}  // namespace kestrel
