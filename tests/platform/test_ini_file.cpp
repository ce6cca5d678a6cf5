/*
 * Tests the INI profile reader and writer, one temporary p.ini per test. Reads work the way
 * buffer-based profile calls do: they return a count, cut the text to fit the buffer and fall back
 * to the caller's default. Names match without regard to case and padding, the first copy of a
 * section or key is the one read, and CR, LF, CR LF and NUL each end a line. Writes stay in memory
 * and reads see them until Save replaces the file. The saves shown store ASCII-only text as plain
 * bytes with CRLF and non-ASCII text as UTF-16LE with a byte order mark.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#ifndef _WIN32
#include "support/unprivileged.h"
#endif

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Turns UTF-16 results into UTF-8 so gtest can print and compare them readably.
std::string Utf8(std::u16string_view s) { return ToUtf8(s); }

// Load writes the given bytes as p.ini and opens that file. Stored returns the raw saved bytes so
// tests can check the exact encoding and line endings. Path names the same file so a test can open
// it again.
class IniFileTest : public ::testing::Test {
 protected:
  IniFile Load(const std::string& bytes) { return IniFile(dir_.Write("p.ini", bytes)); }
  std::string Stored() const { return dir_.Read("p.ini"); }
  fs::path Path() const { return dir_.path() / "p.ini"; }

  // Being a member, the directory outlives every IniFile the test builds from it.
  TempDir dir_;
};

// CRLF profile with a comment, a key before any section, padding, quotes, a value containing '=',
// a line without '=' and a trailing header "[ Other ]" that has no keys.
const char kSample[] =
    "; leading comment\r\n"
    "Stray=before any section\r\n"
    "[Settings]\r\n"
    "Description=Removes things\r\n"
    "  Spaced  =   padded value   \r\n"
    "Empty=\r\n"
    "Quoted=\"  inner  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"x'\r\n"
    "OnlyQuote=\"\r\n"
    "Long=0123456789\r\n"
    "Equals=a=b\r\n"
    ";Comment=1\r\n"
    "no equals here\r\n"
    "[ Other ]\r\n"
    "\r\n";

TEST_F(IniFileTest, ReadStringAnswers) {
  IniFile ini = Load(kSample);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* default_text;
    int buffer;
    const char16_t* out;
  };
  // Quotes are stripped only when the value starts and ends with the same quote character, so "x'
  // and a lone " stay as written. Worked cut: "Long" holds 10 characters, so buffer 11 fits them
  // plus the terminator. Buffer 10 keeps 9, and buffer 1 leaves room for the terminator alone, so
  // the result is empty. Zero or negative sizes also give an empty result.
  const Case cases[] = {
      {u"Settings", u"Description", u"d", 512, u"Removes things"},
      {u"SETTINGS", u"description", u"d", 512, u"Removes things"},
      {u" settings ", u" Description ", u"d", 512, u"Removes things"},
      {u"Settings", u"Spaced", u"d", 512, u"padded value"},
      {u"Settings", u"Empty", u"d", 512, u""},  // present, so not the default
      {u"Settings", u"Quoted", u"d", 512, u"  inner  "},
      {u"Settings", u"Single", u"d", 512, u"x"},
      {u"Settings", u"Mismatch", u"d", 512, u"\"x'"},
      {u"Settings", u"OnlyQuote", u"d", 512, u"\""},
      {u"Settings", u"Equals", u"d", 512, u"a=b"},
      {u"Settings", u"Long", u"d", 11, u"0123456789"},
      {u"Settings", u"Long", u"d", 10, u"012345678"},  // cut: buffer - 1
      {u"Settings", u"Long", u"d", 1, u""},
      {u"Settings", u"Long", u"d", 0, u""},
      {u"Settings", u"Long", u"d", -5, u""},
      {u"Settings", u"Missing", u"NULL", 1024, u"NULL"},
      {u"Settings", u"Missing", u"NULL", 3, u"NU"},  // the default is cut too
      {u"Missing", u"Description", u"NULL", 1024, u"NULL"},
      {u"Settings", u";Comment", u"NULL", 1024, u"NULL"},
      {u"Settings", u"Comment", u"NULL", 1024, u"NULL"},
      {u"Settings", u"no equals here", u"NULL", 1024, u"NULL"},
      {u"Settings", u"Stray", u"NULL", 1024, u"NULL"},  // keys before any section belong to none
      {u"Other", u"Description", u"NULL", 1024, u"NULL"},
  };
  for (const auto& c : cases) {
    // Filled beforehand so any case that fails to replace the output shows up as a mismatch.
    std::u16string out = u"garbage";
    int n = ini.ReadString(c.section, c.key, c.default_text, c.buffer, out);
    EXPECT_EQ(Utf8(out), Utf8(c.out)) << Utf8(c.section) << "/" << Utf8(c.key) << " buffer " << c.buffer;
    // The returned count must equal the length placed in out, for defaults and cut results alike.
    EXPECT_EQ(n, int(out.size())) << Utf8(c.key);
  }
  // Value has no buffer limit and gives nullopt instead of a default when the key is missing.
  EXPECT_EQ(ini.Value(u"settings", u"LONG"), u"0123456789");
  EXPECT_EQ(ini.Value(u"Settings", u"Missing"), std::nullopt);
  EXPECT_TRUE(ini.HasSection(u"other"));
}

TEST_F(IniFileTest, ReadIntAnswers) {
  IniFile ini = Load(
      "[S]\nSeven=7\nPadded=  42  \nNegative=-3\nWord=abc\nTrailing=12abc\nEmpty=\n"
      "Quoted=\"5\"\nHuge=99999999999999\n");
  struct Case {
    const char16_t* key;
    int value;
  };
  // A value with no leading digits gives 0, not the default, while an empty or missing value gives
  // the default (-1). Parsing stops at the first non-digit, so "12abc" reads as 12. Padding and
  // quotes are removed first, and a number too large to fit yields 2147483647.
  const Case cases[] = {
      {u"Seven", 7},  {u"padded", 42},      {u"Negative", -3},   {u"Word", 0},      {u"Trailing", 12},
      {u"Empty", -1}, {u"Quoted", 5},       {u"Huge", 2147483647}, {u"Missing", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInt(u"S", c.key, -1), c.value) << Utf8(c.key);
  // A missing section also yields the caller's default.
  EXPECT_EQ(ini.ReadInt(u"Nowhere", u"Seven", 9), 9);
}

TEST_F(IniFileTest, ReadSectionAnswers) {
  // The second [Recent] header is a repeat, so File9 is never reached. Comments and blank lines
  // are dropped, a line without '=' is kept, and the repeated File1 is listed twice.
  IniFile ini = Load(
      "[Recent]\r\nFile1 = a.txt \r\n; note\r\n\r\nbare line\r\nFile1=again\r\n"
      "[Empty]\r\n; only a comment\r\n\r\n[Recent]\r\nFile9=never read\r\n");
  // An explicit length keeps the embedded NULs: 11 + 1 + 9 + 1 + 11 + 1 = 34.
  const std::u16string full = std::u16string(u"File1=a.txt\0bare line\0File1=again\0", 34);
  struct Case {
    const char16_t* section;
    int buffer;
    std::u16string out;
  };
  // The count leaves out the final extra NUL, so buffer 35 holds all 34 plus that NUL. Buffer 34
  // cuts the list to 32 characters, ending inside "File1=again", and buffer 2 leaves nothing.
  const Case cases[] = {
      {u"recent", 1024, full},
      {u"Recent", 35, full},                 // list and its final NUL just fit
      {u"Recent", 34, full.substr(0, 32)},   // cut: buffer - 2
      {u"Recent", 10, full.substr(0, 8)},
      {u"Recent", 2, u""},
      {u"Empty", 1024, u""},
      {u"Missing", 1024, u""},
  };
  for (const auto& c : cases) {
    std::u16string out;
    EXPECT_EQ(ini.ReadSection(c.section, c.buffer, out), int(c.out.size())) << Utf8(c.section) << " " << c.buffer;
    EXPECT_EQ(out, c.out) << Utf8(c.section) << " " << c.buffer;
  }
  // SectionLines trims the padding around key and value, so "File1 = a.txt " becomes
  // "File1=a.txt".
  EXPECT_EQ(ini.SectionLines(u"Recent"), (std::vector<std::u16string>{u"File1=a.txt", u"bare line", u"File1=again"}));
}

TEST_F(IniFileTest, FirstOccurrenceWinsForDuplicates) {
  // Matching ignores case, so "K" repeats "k" and "[a]" repeats "[A]".
  IniFile ini = Load("[A]\nk=first\nK=second\nonly=1\n[B]\nb=1\n[a]\nk=third\nlater=x\n");
  EXPECT_EQ(ini.Value(u"A", u"k"), u"first");
  EXPECT_EQ(ini.Value(u"A", u"later"), std::nullopt);  // the second [a] is never read
  // Each section is listed once, spelled as at its first header.
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::u16string>{u"A", u"B"}));
  // KeyNames keeps file order and drops "K" as a repeat of "k".
  EXPECT_EQ(ini.KeyNames(u"a"), (std::vector<std::u16string>{u"k", u"only"}));
}

// Lines count every break (CR LF once, a lone CR or LF, NUL), empty lines and
// comments included; later copies are listed but marked as never read.
TEST_F(IniFileTest, KnowsTheLineOfEverySectionAndKey) {
  // Lines: 1 "; c", 2 "[A]", 3 empty, 4 "k=1" ended by a lone CR, 5 "K=2", 6 "[B]", 7 "b", 8
  // "[a]", 9 "k=3", 10 "z=4" with no final break.
  IniFile ini = Load("; c\r\n[A]\r\n\r\nk=1\rK=2\n[B]\nb=\"q\"\n[a]\nk=3\nz=4");
  EXPECT_EQ(ini.SectionLine(u"a"), 2);
  EXPECT_EQ(ini.KeyLine(u"A", u"K"), 4);
  EXPECT_EQ(ini.KeyLine(u"B", u"b"), 7);
  EXPECT_EQ(ini.KeyLine(u"A", u"z"), 0);  // only in the copy of [A] that is never read
  EXPECT_EQ(ini.KeyLine(u"C", u"k"), 0);
  std::vector<std::string> outline;
  // Every header and key is reported in file order with its line and a read flag, and values keep
  // their quotes, as in b="q".
  ini.VisitOutline([&](const IniFile::OutlineLine& l) {
    outline.push_back(std::to_string(l.line) + (l.read ? " " : " unread ") + Utf8(l.section) +
                      (l.is_section ? "" : "/" + Utf8(l.key) + "=" + Utf8(l.value)));
  });
  EXPECT_EQ(outline, (std::vector<std::string>{"2 A", "4 A/k=1", "5 unread A/K=2", "6 B", "7 B/b=\"q\"",
                                               "8 unread a", "9 unread a/k=3", "10 unread a/z=4"}));

  // The same text given in memory answers the same; writes have no line.
  IniFile copy = IniFile::FromText(Path(), ini.Text());
  EXPECT_EQ(copy.KeyLine(u"B", u"b"), 7);
  // A key added by WriteString has no source line, so KeyLine gives 0, yet Text shows it at once.
  copy.WriteString(u"B", u"new", u"v");
  EXPECT_EQ(copy.KeyLine(u"B", u"new"), 0);
  EXPECT_NE(copy.Text().find(u"new=v"), std::u16string::npos);
}

// A "[" line without "]" is no section header: it and the keys after it stay
// in the section above, as Windows reads such a file.
TEST_F(IniFileTest, BracketLineWithoutCloseIsNoHeader) {
  // "[B" has no "]", so it stays inside [A] as a plain line. "[C]=3" opens section C, and c=4
  // belongs to it.
  IniFile ini = Load("[A]\r\na=1\r\n[B\r\nb=2\r\n[C]=3\r\nc=4\r\n");
  EXPECT_FALSE(ini.HasSection(u"B"));
  EXPECT_EQ(ini.Value(u"A", u"b"), u"2");
  EXPECT_EQ(ini.Value(u"C", u"c"), u"4");
  EXPECT_EQ(ini.SectionLines(u"A"), (std::vector<std::u16string>{u"a=1", u"[B", u"b=2"}));
}

TEST_F(IniFileTest, WritesGoAtTheEndOfTheirSectionAndReplaceInPlace) {
  // The profile Load returns is discarded; the constructor below reopens the file by path.
  Load(
      "; head\n"
      "[A]\n"
      "k1=v1\n"
      "\n"
      "[B]\n"
      "  x = 1  \n"
      "; about C\n"
      "[C]\n"
      "[a]\n"
      "dup=1");
  IniFile ini(Path());
  // New keys go after the last key of their section, ahead of blank lines and comments that follow
  // it. Writes to an unknown section D add it at the end of the file. Existing keys are replaced
  // in place and keep their first spelling, and writes to "a" or "b" go to the first header of
  // that name.
  EXPECT_TRUE(ini.WriteString(u"A", u"k2", u"v2"));
  EXPECT_TRUE(ini.WriteString(u"b", u"y", u"2"));
  EXPECT_TRUE(ini.WriteString(u"C", u"z", u"3"));
  EXPECT_TRUE(ini.WriteString(u"D", u"new", u"4"));
  EXPECT_TRUE(ini.WriteString(u"a", u"K1", u"replaced"));
  EXPECT_TRUE(ini.WriteString(u"B", u"X", u"10"));
  EXPECT_TRUE(ini.WriteString(u"d", u"NEW", u"5"));
  EXPECT_TRUE(ini.WriteString(u"D", u"second", u" spaced "));
  // Reads see writes before the save.
  EXPECT_EQ(ini.Value(u"A", u"k1"), u"replaced");
  EXPECT_EQ(ini.Value(u"D", u"new"), u"5");
  EXPECT_TRUE(ini.Modified());

  const Result<void> saved = ini.Save();
  ASSERT_TRUE(saved) << saved.Why();
  // Every line ending becomes CRLF, including a final one. "  x = 1  " is rewritten as "x=10", and
  // the value with edge spaces is stored quoted.
  EXPECT_EQ(Stored(),
            "; head\r\n"
            "[A]\r\n"
            "k1=replaced\r\n"
            "k2=v2\r\n"
            "\r\n"
            "[B]\r\n"
            "x=10\r\n"
            "y=2\r\n"
            "; about C\r\n"
            "[C]\r\n"
            "z=3\r\n"
            "[a]\r\n"
            "dup=1\r\n"
            "[D]\r\n"
            "new=5\r\n"
            "second=\" spaced \"\r\n");
  // A successful save clears Modified.
  EXPECT_FALSE(ini.Modified());
  IniFile back(Path());
  EXPECT_EQ(back.Value(u"b", u"y"), u"2");
  EXPECT_EQ(back.Value(u"D", u"second"), u" spaced ");
  EXPECT_EQ(back.KeyNames(u"A"), (std::vector<std::u16string>{u"k1", u"k2"}));
  // The saved profile keeps answering and accepts further writes.
  EXPECT_EQ(ini.Value(u"C", u"z"), u"3");
  // The same object can be written again and saved a second time.
  EXPECT_TRUE(ini.WriteString(u"C", u"w", u"4"));
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(IniFile(Path()).KeyNames(u"C"), (std::vector<std::u16string>{u"z", u"w"}));
}

TEST_F(IniFileTest, QuotedAndBlankEdgedValuesAreStoredToReadBackAsGiven) {
  // Each value would be changed by the trimming or quote stripping done on read if it were stored
  // bare.
  const std::u16string values[] = {u"\"quoted\"", u"'single'", u"\"\"\"deep\"\"", u"'mixed\"", u"\"",
                                   u"plain \"inside\" text", u"", u"  lead ", u" ", u"trail\t", u" \"both\" "};
  IniFile ini = IniFile::CreateNew(Path());
  for (size_t i = 0; i < std::size(values); ++i)
    ASSERT_TRUE(ini.WriteString(u"S", FromUtf8(std::to_string(i)), values[i]));
  ASSERT_TRUE(ini.Save());
  // A value that starts and ends with the same quote is wrapped in one more pair of double quotes,
  // so reading strips only that added pair.
  EXPECT_NE(Stored().find("0=\"\"quoted\"\"\r\n"), std::string::npos) << Stored();
  // With no matching quote pair at the edges and no edge whitespace, the value is written bare; a
  // lone " is a single character, not a pair.
  EXPECT_NE(Stored().find("3='mixed\"\r\n4=\"\r\n5=plain \"inside\" text\r\n6=\r\n"), std::string::npos)
      << Stored();  // as given
  // Leading or trailing space or tab forces a pair of double quotes.
  EXPECT_NE(Stored().find("7=\"  lead \"\r\n8=\" \"\r\n9=\"trail\t\"\r\n10=\" \"both\" \"\r\n"), std::string::npos)
      << Stored();
  IniFile again(Path());
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(again.Value(u"S", FromUtf8(std::to_string(i))), values[i]) << i;
    EXPECT_EQ(ini.Value(u"S", FromUtf8(std::to_string(i))), values[i]) << i;  // before the save too
  }
}

TEST_F(IniFileTest, WriteRefusesWhatCouldNotBeReadBack) {
  struct Case {
    const char16_t* section;
    const char16_t* key;
    std::u16string value;
  };
  // Each is refused because it could not be read back as written. ']' ends a header early, '='
  // would split a key, a leading ';' marks a comment and a leading '[' is refused too. CR, LF or
  // NUL would break the line.
  const Case cases[] = {
      {u"Se]ction", u"k", u"v"}, {u"S", u"a=b", u"v"},   {u"S", u";k", u"v"},    {u"S", u"[k", u"v"},
      {u"S", u"k", u"line\r\nbreak"}, {u"S\nT", u"k", u"v"}, {u"S", u"k", std::u16string(u"a\0b", 3)},
  };
  IniFile ini = IniFile::CreateNew(Path());
  for (const auto& c : cases) {
    const Result<void> written = ini.WriteString(c.section, c.key, c.value);
    EXPECT_FALSE(written) << Utf8(c.key);
    EXPECT_FALSE(written.Why().empty());
  }
  // Refused writes leave the profile unmodified.
  EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFileTest, CreateNewReplacesTheOldFileAsAsciiWithCrLf) {
  Load("[Settings]\r\nForeign=1\r\n[Mine]\r\nold=1\r\n");
  // CreateNew starts empty and ignores what the existing file holds.
  IniFile ini = IniFile::CreateNew(Path());
  EXPECT_EQ(ini.Value(u"Settings", u"Foreign"), std::nullopt);
  // An empty value is stored as "Description=" without quotes.
  ini.WriteString(u"Settings", u"Description", u"");
  // A value holding '=' and backslashes is stored verbatim, since only the first '=' on a line
  // splits key from value.
  ini.WriteString(u"REGISTRY", u"0", u"DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Stored(),
            "[Settings]\r\nDescription=\r\n[REGISTRY]\r\n"
            "0=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile\r\n");
}

TEST_F(IniFileTest, NonAsciiRoundTripsFromEveryInputEncoding) {
  const std::u16string text = u"Caf\u00e9 Stra\u00dfe \u6f22\u5b57";
  const std::u16string latin = u"Caf\u00e9 Stra\u00dfe";
  struct Case {
    TextEncoding encoding;
    std::u16string value;
  };
  const Case cases[] = {
      {TextEncoding::kUtf16Le, text},  {TextEncoding::kUtf16Be, text},         {TextEncoding::kUtf8Bom, text},
      {TextEncoding::kUtf8, text},     {TextEncoding::kWindows1252, latin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(EncodingName(c.encoding)));
    // EncodeText produces the file bytes, and Encoding reports the encoding found when loading.
    IniFile ini = Load(EncodeText(u"[S]\r\nName=" + c.value + u"\r\n", c.encoding));
    EXPECT_EQ(ini.Encoding(), c.encoding);
    EXPECT_EQ(ini.Value(u"S", u"Name"), c.value);
    ASSERT_TRUE(ini.WriteString(u"S", u"Copy", c.value));
    ASSERT_TRUE(ini.Save());
    // Whatever the input encoding, text with non-ASCII characters is saved as UTF-16LE with the FF
    // FE mark.
    EXPECT_EQ(Stored().substr(0, 2), "\xFF\xFE");
    IniFile back(Path());
    EXPECT_EQ(back.Encoding(), TextEncoding::kUtf16Le);
    EXPECT_EQ(back.Value(u"S", u"Name"), c.value);
    EXPECT_EQ(back.Value(u"S", u"Copy"), c.value);
  }
}

TEST_F(IniFileTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
  const std::string old = "[S]\r\nk=old\r\n";
  dir_.Write("blocker", "a regular file");
  fs::create_directory(dir_.path() / "folder");
  struct Case {
    const char* name;
    fs::path target;
  };
  // Each target makes the save fail in a different way: a file stands where a folder is needed, a
  // folder stands where the file would go, or a folder is missing.
  const Case cases[] = {
      {"parent is a file", dir_.path() / "blocker" / "p.ini"},
      {"target is a folder", dir_.path() / "folder"},
      {"parent missing", dir_.path() / "missing" / "p.ini"},
  };
  for (const auto& c : cases) {
    dir_.Write("p.ini", old);
    IniFile ini = IniFile::CreateNew(c.target);
    ini.WriteString(u"S", u"k", u"new");
    const Result<void> saved = ini.Save();
    EXPECT_FALSE(saved) << c.name;
    EXPECT_FALSE(saved.Why().empty()) << c.name;
    // A failed save keeps Modified set so the caller can try again.
    EXPECT_TRUE(ini.Modified()) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir_.path() / "folder"));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "folder"));
  EXPECT_EQ(dir_.Read("blocker"), "a regular file");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 3);
}

#ifndef _WIN32
// POSIX: making a symbolic link on Windows needs a privilege the tests do not have.
TEST_F(IniFileTest, SaveThroughALinkReplacesTheLinkedFile) {
  dir_.Write("real/p.ini", "[S]\r\nk=old\r\n");
  fs::create_symlink(dir_.path() / "real" / "p.ini", Path());
  IniFile ini(Path());
  ini.WriteString(u"S", u"k", u"new");
  ASSERT_TRUE(ini.Save());
  // The save writes through to the linked file and leaves the link itself in place.
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(dir_.Read("real/p.ini"), "[S]\r\nk=new\r\n");
}
#endif

#ifndef _WIN32
// POSIX: permissions checked from an unprivileged child made with fork.
TEST_F(IniFileTest, SaveRespectsPermissions) {
  const std::string old = "[S]\r\nk=old\r\n";
  dir_.Write("ro/p.ini", old);
  dir_.Write("rw/p.ini", old);
  // In "ro" the folder cannot be written, so no file can be made beside p.ini. In "rw" the folder
  // can be written but the file is read-only.
  fs::permissions(dir_.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(dir_.path() / "rw" / "p.ini", fs::perms::owner_read);
  for (const char* file : {"ro/p.ini", "rw/p.ini"}) {
    // The lambda runs in an unprivileged forked child, so permission bits are enforced, and the
    // string it returns comes back as run.output.
    const auto run = testing::RunUnprivileged(dir_.path(), [&] {
      IniFile ini(dir_.path() / file);
      ini.WriteString(u"S", u"k", u"new");
      const Result<void> saved = ini.Save();
      return (saved ? "saved: " : "refused: ") + saved.Why();
    });
    ASSERT_TRUE(run.ok()) << run.failure;
    // rfind with position 0 checks that the output begins with "refused: ".
    EXPECT_EQ(run.output.rfind("refused: ", 0), 0u) << file << ": " << run.output;
    EXPECT_NE(run.output.find("denied"), std::string::npos) << run.output;
    EXPECT_EQ(dir_.Read(file), old) << file;
  }
}
#endif

TEST_F(IniFileTest, BadFilesAnswerTheDefaults) {
  std::string binary;
  // Builds 4096 bytes of content that is not profile text.
  for (int i = 0; i < 4096; ++i) binary += char((i * 7919 + 13) % 256);
  fs::create_directory(dir_.path() / "folder");
#ifndef _WIN32
  mkfifo((dir_.path() / "fifo").c_str(), 0600);
#endif
  struct Case {
    const char* name;
    fs::path path;
    bool load_error;
  };
  // A missing file or folder reads as an empty profile with no error. A folder, device or FIFO
  // sets LoadError. The binary file loads without error but has no [Settings].
  const Case cases[] = {
      {"missing", dir_.path() / "missing.ini", false},
      {"missing folder", dir_.path() / "nowhere" / "p.ini", false},
      {"binary", dir_.Write("binary.ini", binary), false},
      {"folder", dir_.path() / "folder", true},
#ifdef _WIN32
      {"device", fs::path("NUL"), true},
#else
      {"fifo", dir_.path() / "fifo", true},
#endif
  };
  for (const auto& c : cases) {
    IniFile ini(c.path);
    std::u16string out;
    // The default "NULL" has 4 characters.
    EXPECT_EQ(ini.ReadString(u"Settings", u"Description", u"NULL", 1024, out), 4) << c.name;
    EXPECT_EQ(ini.ReadInt(u"Settings", u"Encrypted", 7), 7) << c.name;
    EXPECT_EQ(ini.ReadSection(u"Settings", 10, out), 0) << c.name;
    EXPECT_EQ(!ini.LoadError().empty(), c.load_error) << c.name << ": " << ini.LoadError();
  }
}

TEST_F(IniFileTest, NulBytesEndLines) {
  // The length of 21 includes the literal's closing NUL. Each NUL ends a line, so "garbage" is a
  // bare line and j=w is still read.
  IniFile ini = Load(std::string("[S]\0k=v\0\0garbage\0j=w", 21));
  EXPECT_EQ(ini.Value(u"S", u"k"), u"v");
  EXPECT_EQ(ini.Value(u"S", u"j"), u"w");
}

TEST_F(IniFileTest, HugeLineIsReadWholeOrCut) {
  // 10 << 20 is 10485760 characters.
  std::string big(10 << 20, 'x');
  IniFile ini = Load("[S]\r\nbig=" + big + "\r\nafter=1\r\n");
  std::u16string out;
  // Buffer 512 returns 511 characters, while Value still gives the whole line and the line after
  // it still parses.
  EXPECT_EQ(ini.ReadString(u"S", u"big", u"", 512, out), 511);
  EXPECT_EQ(ini.Value(u"S", u"big")->size(), big.size());
  EXPECT_EQ(ini.ReadInt(u"S", u"after", 0), 1);
  // Buffer 10 keeps 8 characters, two less than the buffer.
  EXPECT_EQ(ini.ReadSection(u"S", 10, out), 8);
}

TEST_F(IniFileTest, OversizedFileIsNotReadAndNotOverwritten) {
  {
    std::ofstream f(Path(), std::ios::binary);
    f << "[S]\r\nk=1\r\n";
  }
  // One byte over kMaxFileBytes, so loading reports an error and reads answer defaults.
  fs::resize_file(Path(), IniFile::kMaxFileBytes + 1);  // sparse: costs no disk
  IniFile ini(Path());
  EXPECT_EQ(ini.ReadInt(u"S", u"k", 5), 5);
  EXPECT_FALSE(ini.LoadError().empty());
  ini.WriteString(u"S", u"k", u"2");
  // The save is refused, and the file keeps its size.
  EXPECT_FALSE(ini.Save());  // would throw away what could not be read
  EXPECT_EQ(fs::file_size(Path()), IniFile::kMaxFileBytes + 1);
}

#ifndef _WIN32
// POSIX: permissions checked from an unprivileged child made with fork.
TEST_F(IniFileTest, UnreadableFileAnswersDefaultsAndIsNotOverwritten) {
  Load("[S]\r\nk=1\r\n");
  // With no permission bits set, the unprivileged child cannot open the file.
  fs::permissions(Path(), fs::perms::none);
  const auto run = testing::RunUnprivileged(dir_.path(), [&] {
    IniFile ini(Path());
    std::string seen = "k=" + std::to_string(ini.ReadInt(u"S", u"k", 5));
    seen += ini.LoadError().empty() ? " no load error" : " load error";
    ini.WriteString(u"S", u"k", u"2");
    seen += ini.Save() ? " saved" : " not saved";
    return seen;
  });
  ASSERT_TRUE(run.ok()) << run.failure;
  EXPECT_EQ(run.output, "k=5 load error not saved");
  fs::permissions(Path(), fs::perms::owner_read);
  // Read permission is restored so Stored can compare the untouched bytes.
  EXPECT_EQ(Stored(), "[S]\r\nk=1\r\n");
}
#endif

}  // namespace
}  // namespace kestrel
