#pragma once
// Names in the test log. File, folder, registry key and value names come from
// disks, hives and exports that anybody may have written, and may hold control
// characters that Windows itself would never put in a file name. Inside a log
// line such a character must not start a new line or look like a tab-led
// entry, so each one shows as its visible stand-in instead:
//   U+0000-U+001F  the Unicode control pictures U+2400-U+241F (LF is "␊", TAB "␉")
//   U+007F         "␡" (U+2421)
//   U+0085, U+2028, U+2029, U+FDD0, U+FDD1 (line or paragraph breaks to some
//   viewers, the test dialog's among them)  "␤" (U+2424)
// Everything else is kept as it is.

#include <string>
#include <string_view>

namespace kestrel {

// Appends `text` to `line` with the stand-ins above.
void AppendForLog(std::u16string& line, std::u16string_view text);

// `head` followed by `text` with the stand-ins; `head` is the program's own.
std::u16string LogLine(std::u16string_view head, std::u16string_view text);

}  // namespace kestrel
