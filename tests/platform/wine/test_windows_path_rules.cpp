#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "platform/wine/windows_path_rules.h"

namespace kestrel {
namespace {

// The parts joined with "|", a "\" at the end for a trailing separator, and
// " device" for a device; "nothing" when the path maps to nothing.
std::u16string Parsed(std::u16string_view path, LastSegment last) {
  WindowsPath parsed;
  if (!ParseWindowsPath(path, last, parsed)) return u"nothing";
  std::u16string text(1, char16_t(parsed.drive));
  text += u":";
  for (std::u16string_view part : parsed.parts) {
    text += u'|';
    text += part;
  }
  if (parsed.trailing_separator) text += u'\\';
  if (parsed.device) text += u" device";
  return text;
}

TEST(WindowsPathRules, SegmentsAsWindowsTakesThemApart) {
  constexpr auto kName = LastSegment::kName;
  constexpr auto kListed = LastSegment::kListedFolder;
  struct Case {
    std::u16string_view path;
    LastSegment last;
    std::u16string_view expected;
  } cases[] = {
      {u"C:\\KW\\Sub", kName, u"c:|KW|Sub"},
      {u"c:/KW//Sub\\.\\x\\..\\", kName, u"c:|KW|Sub\\"},
      {u"C:\\..\\..\\KW", kName, u"c:|KW"},
      {u"C:KW", kName, u"c:|KW"},
      // The last segment loses every trailing dot and blank; one followed by
      // another loses one dot and no blank.
      {u"C:\\KW\\a.ini. . ", kName, u"c:|KW|a.ini"},
      {u"C:\\KW\\trail.\\x", kName, u"c:|KW|trail|x"},
      {u"C:\\KW\\trail..\\x", kName, u"c:|KW|trail.|x"},
      {u"C:\\KW\\sp \\x", kName, u"c:|KW|sp |x"},
      {u"C:\\KW\\sp ", kName, u"c:|KW|sp"},
      {u"C:\\KW\\...", kName, u"c:|KW\\"},
      {u"C:\\KW\\...\\x", kName, u"nothing"},
      // A listed folder is a segment followed by "*.*".
      {u"C:\\KW\\Sub.", kListed, u"c:|KW|Sub"},
      {u"C:\\KW\\Sub..", kListed, u"c:|KW|Sub."},
      {u"C:\\KW\\sp ", kListed, u"c:|KW|sp "},
      {u"C:", kListed, u"c:"},
      // A last segment named like a device is the device, also with an
      // extension or trailing blanks; not as a folder on the way, and not
      // as a listed folder.
      {u"C:\\KW\\CON", kName, u"c:|KW|CON device"},
      {u"C:\\KW\\con.ini", kName, u"c:|KW|con.ini device"},
      {u"C:\\KW\\NUL  ", kName, u"c:|KW|NUL device"},
      {u"C:\\KW\\CON\\a.log", kName, u"c:|KW|CON|a.log"},
      {u"C:\\KW\\CON", kListed, u"c:|KW|CON"},
      {u"C:\\KW\\CON\\", kName, u"c:|KW|CON\\"},
      // Verbatim: nothing trimmed, no devices, "/" and dots are names.
      {u"\\\\?\\C:\\KW\\trail.\\a.ini. ", kName, u"c:|KW|trail.|a.ini. "},
      {u"\\\\?\\C:\\KW\\CON.ini", kName, u"c:|KW|CON.ini"},
      {u"\\\\?\\C:\\KW\\\\x", kName, u"c:|KW|x"},
      {u"\\\\?\\C:", kName, u"c:"},
      {u"\\\\?\\C:\\KW/x", kName, u"nothing"},
      {u"\\\\?\\C:\\KW\\..\\x", kName, u"nothing"},
      {u"\\\\?\\C:KW", kName, u"nothing"},
      // The device namespace: a path on the drive, taken apart as usual.
      {u"\\\\.\\C:\\KW\\a.ini.", kName, u"c:|KW|a.ini"},
      {u"\\\\.\\C:\\KW\\CON.ini", kName, u"c:|KW|CON.ini"},
      {u"\\\\.\\C:\\KW\\..\\x", kName, u"c:|x"},
      {u"\\\\.\\C:\\..\\x", kName, u"nothing"},
      {u"\\\\.\\C:", kName, u"nothing"},
      {u"\\\\.\\CON", kName, u"nothing"},
      // No drive, or wildcards.
      {u"\\KW", kName, u"nothing"},
      {u"\\\\server\\share\\x", kName, u"nothing"},
      {u"C:\\KW\\*.log", kName, u"nothing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(Parsed(c.path, c.last)), ToUtf8(c.expected))
        << ToUtf8(c.path) << (c.last == kName ? " (name)" : " (listed)");
}

TEST(WindowsPathRules, DeviceNames) {
  for (std::u16string_view name : {u"CON", u"prn", u"Aux", u"NUL", u"COM1", u"com9", u"LPT1", u"lpt9", u"CONIN$",
                                   u"conout$", u"CON.ini", u"NUL.tar.gz", u"COM1 ", u"AUX :stream", u"CON."})
    EXPECT_TRUE(IsDeviceName(name)) << ToUtf8(name);
  for (std::u16string_view name :
       {u"", u"CONX", u"xCON", u" CON", u"COM0", u"COM10", u"LPT", u"CONIN", u"CONERR$", u"CO.N", u"NUL_"})
    EXPECT_FALSE(IsDeviceName(name)) << ToUtf8(name);
}

}  // namespace
}  // namespace kestrel
