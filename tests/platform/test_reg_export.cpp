/*
 * Tests LoadRegistryExports, which reads .reg exports in the order given into one Registry and
 * collects problems, which JoinProblems joins into one text. Snapshot writes each file as f0.reg,
 * f1.reg and so on in a temporary folder, loads them all, and keeps the registry and that text.
 * Its Get and HasKey read the result back through OpenKey and QueryValue. The cases cover UTF-16
 * version 5 exports, REGEDIT4 in the 8-bit code page, UTF-8 with or without a BOM, value and key
 * deletions, merging across files, and bad lines skipped with a message while the rest still
 * loads.
 */
#include <gtest/gtest.h>

#include "platform/reg_export.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

using Bytes = std::vector<uint8_t>;

// UTF-16 LE with BOM, as regedit writes version 5 exports.
std::string Utf16File(std::u16string_view text) {
  // Writes the BOM FF FE, then each 16-bit unit low byte first.
  std::string out = "\xff\xfe";
  for (char16_t c : text) {
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  }
  return out;
}

// The version 5 header line followed by the blank line that begins each test export.
const char16_t kV5[] = u"Windows Registry Editor Version 5.00\r\n\r\n";

struct Snapshot {
  // Files are named by their index, which is why the expected problem messages name f0.reg, f1.reg
  // and so on.
  explicit Snapshot(const std::vector<std::string>& files) {
    for (size_t i = 0; i < files.size(); ++i) paths.push_back(dir.Write("f" + std::to_string(i) + ".reg", files[i]));
    Loaded<std::unique_ptr<Registry>> loaded = LoadRegistryExports(paths);
    reg = std::move(loaded.value);
    errors = JoinProblems(loaded.problems);
  }
  // Opens with kAllAccess. Any failure returns a kNone value with the data "missing", so tests
  // that expect kNone cover both removed and never-loaded values.
  RegValue Get(RegRoot root, std::u16string_view path, std::u16string_view name) const {
    RegKey key;
    RegValue v;
    if (reg->OpenKey(root, path, reg_access::kAllAccess, key) != RegError::kSuccess ||
        reg->QueryValue(key, name, &v) != RegError::kSuccess)
      return RegValue{u"", RegType::kNone, {'m', 'i', 's', 's', 'i', 'n', 'g'}};
    return v;
  }
  bool HasKey(RegRoot root, std::u16string_view path) const {
    RegKey key;
    return reg->OpenKey(root, path, reg_access::kRead, key) == RegError::kSuccess;
  }
  testing::TempDir dir;
  std::vector<std::filesystem::path> paths;
  std::string errors;
  std::unique_ptr<Registry> reg;
};

// "\\" reads as one backslash and "\"" as a quote, while a backslash before any other character,
// as in "Odd", is kept. dword:0000000a gives 10 little-endian. hex(2), hex(7), hex(b) and hex(0)
// give expand-string, multi-string, QWORD and kNone. A "\" at the end of a line continues the hex
// bytes on the next line after its leading blanks: 0x00 to 0x16 makes 23 bytes.
TEST(RegExport, EveryValueFormInAUnicodeExport) {
  Snapshot s({Utf16File(std::u16string(kV5) +
                        u"[HKEY_CURRENT_USER\\Software\\Example]\r\n"
                        u"@=\"default\"\r\n"
                        u"\"Text\"=\"C:\\\\dir \\\"q\\\" \u20ac\"\r\n"
                        u"\"Count\"=dword:0000000a\r\n"
                        u"\"Blob\"=hex:01,02,ff\r\n"
                        u"\"Path\"=hex(2):25,00,54,00,25,00,00,00\r\n"
                        u"\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                        u"\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                        u"\"None\"=hex(0):\r\n"
                        u"\"Wrapped\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\r\n"
                        u"  14,15,\\\r\n"
                        u"  16\r\n"
                        u"\"Odd\"=\"back\\slash\"\r\n")});
  EXPECT_EQ(s.errors, "");
  struct Case {
    const char16_t* name;
    RegType type;
    Bytes data;
  };
  Bytes wrapped;
  for (int i = 0; i <= 0x16; ++i) wrapped.push_back(uint8_t(i));
  const Case cases[] = {
      {u"", RegType::kSz, RegTextData(u"default")},
      {u"text", RegType::kSz, RegTextData(u"C:\\dir \"q\" \u20ac")},
      {u"Count", RegType::kDword, {10, 0, 0, 0}},
      {u"Blob", RegType::kBinary, {1, 2, 0xff}},
      {u"Path", RegType::kExpandSz, RegTextData(u"%T%")},
      {u"List", RegType::kMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {u"Big", RegType::kQword, {1, 0, 0, 0, 0, 0, 0, 0}},
      {u"None", RegType::kNone, {}},
      {u"Wrapped", RegType::kBinary, wrapped},
      {u"Odd", RegType::kSz, RegTextData(u"back\\slash")},
  };
  for (const auto& c : cases) {
    // The key path and the value name "text" are spelled in other cases than in the file.
    RegValue v = s.Get(RegRoot::kCurrentUser, u"software\\example", c.name);
    EXPECT_EQ(v.type, c.type) << ToUtf8(c.name);
    EXPECT_EQ(v.data, c.data) << ToUtf8(c.name);
  }
}

// In a REGEDIT4 file, quoted text is converted from the 8-bit code page, with 0x80 giving the euro
// sign. Its hex(2) and hex(7) bytes are one byte per character and come back as UTF-16 with
// terminators.
TEST(RegExport, Regedit4IsInTheEightBitCodePage) {
  Snapshot s({"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Caf\xe9]\r\n"
              "\"Name\"=\"\x80 caf\xe9\"\r\n"
              "\"Expand\"=hex(2):25,54,45,4d,50,25,5c,e9,00\r\n"
              "\"Multi\"=hex(7):61,00,62,00,00\r\n"});
  EXPECT_EQ(s.errors, "");
  EXPECT_EQ(s.Get(RegRoot::kLocalMachine, u"Software\\Caf\u00e9", u"Name").data, RegTextData(u"\u20ac caf\u00e9"));
  RegValue expand = s.Get(RegRoot::kLocalMachine, u"Software\\Caf\u00e9", u"Expand");
  EXPECT_EQ(expand.type, RegType::kExpandSz);
  EXPECT_EQ(expand.data, RegTextData(u"%TEMP%\\\u00e9"));
  EXPECT_EQ(s.Get(RegRoot::kLocalMachine, u"Software\\Caf\u00e9", u"Multi").data,
            (Bytes{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
}

// Both files use LF line ends, and the UTF-8 text decodes the same whether a BOM leads it or not.
TEST(RegExport, Utf8ExportsWithAndWithoutBom) {
  for (std::string bom : {"", "\xef\xbb\xbf"}) {
    Snapshot s({bom + "Windows Registry Editor Version 5.00\n\n[HKEY_USERS\\.DEFAULT\\Env]\n\"T\"=\"caf\xc3\xa9\"\n"});
    EXPECT_EQ(s.errors, "");
    EXPECT_EQ(s.Get(RegRoot::kUsers, u".DEFAULT\\Env", u"T").data, RegTextData(u"caf\u00e9"));
  }
}

// A later file overrides an earlier one. "=-" removes a value, and a key header starting with "-"
// removes that key with all its subkeys. Values listed under a removed key are dropped, and
// removing a key that is not there is no problem. A key header with nothing under it still creates
// the key.
TEST(RegExport, DeletionsAndMergeOrder) {
  std::string first = Utf16File(std::u16string(kV5) +
                                u"[HKEY_CURRENT_USER\\Software\\A]\r\n\"v\"=\"1\"\r\n\"gone\"=\"x\"\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\A\\Sub\\Deeper]\r\n\"d\"=dword:00000001\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\Keep]\r\n\"k\"=\"1\"\r\n");
  std::string second = Utf16File(std::u16string(kV5) +
                                 u"[hkey_current_user\\software\\a]\r\n\"V\"=\"2\"\r\n\"GONE\"=-\r\n"
                                 u"[-HKEY_CURRENT_USER\\Software\\A\\Sub]\r\n"
                                 u"\"ignored\"=\"belongs to the removed key\"\r\n"
                                 u"[-HKEY_CURRENT_USER\\Software\\NotThere]\r\n"
                                 u"[HKEY_CURRENT_USER\\Software\\A\\New]\r\n");
  Snapshot forward({first, second});
  EXPECT_EQ(forward.errors, "");
  EXPECT_EQ(forward.Get(RegRoot::kCurrentUser, u"Software\\A", u"v").data, RegTextData(u"2"));
  EXPECT_EQ(forward.Get(RegRoot::kCurrentUser, u"Software\\A", u"gone").type, RegType::kNone);
  EXPECT_FALSE(forward.HasKey(RegRoot::kCurrentUser, u"Software\\A\\Sub"));
  EXPECT_TRUE(forward.HasKey(RegRoot::kCurrentUser, u"Software\\A\\New"));
  EXPECT_TRUE(forward.HasKey(RegRoot::kCurrentUser, u"Software\\Keep"));
  // The other way round the first export wins and brings the key back.
  Snapshot backward({second, first});
  EXPECT_EQ(backward.Get(RegRoot::kCurrentUser, u"Software\\A", u"v").data, RegTextData(u"1"));
  EXPECT_EQ(backward.Get(RegRoot::kCurrentUser, u"Software\\A", u"gone").type, RegType::kSz);
  EXPECT_EQ(backward.Get(RegRoot::kCurrentUser, u"Software\\A\\Sub\\Deeper", u"d").type, RegType::kDword);
  // A replaced value keeps its place and its first spelling.
  RegKey key;
  ASSERT_EQ(backward.reg->OpenKey(RegRoot::kCurrentUser, u"Software\\A", reg_access::kRead, key), RegError::kSuccess);
  std::u16string name;
  ASSERT_EQ(backward.reg->EnumValue(key, 0, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, u"V");
}

// Each bad line is skipped with a message naming the file and line, and the loader moves on.
// Values under HKEY_CURRENT_CONFIG are dropped without a message. A hex value cut off at a
// continuation before a key line is unreadable. An unterminated string is dropped, and so is a key
// header missing its closing "]". A file that is not an export is reported, while the file after
// it still loads.
TEST(RegExport, BadInputIsSkippedAndTheRestKept) {
  Snapshot s({"Windows Registry Editor Version 5.00\n"
              "\"early\"=\"before any key\"\n"
              "[HKEY_CURRENT_CONFIG\\System]\n"
              "\"cc\"=\"ignored without complaint\"\n"
              "[HKEY_NOWHERE\\X]\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Good]\n"
              "; a comment\n"
              "\"ok\"=\"1\"\n"
              "junk\n"
              "\"qword\"=qword:1\n"
              "\"baddword\"=dword:nothex\n"
              "\"badhex\"=hex:01,xy,\\\n"
              "  02\n"
              "\"cut\"=hex:01,\\\n"
              "[-HKEY_LOCAL_MACHINE]\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Good\\Last]\n"
              "\"open\"=\"no end\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Trunc",
              "not an export at all",
              Utf16File(u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Second]\r\n\"s\"=dword:1\r\n")});
  EXPECT_EQ(s.Get(RegRoot::kLocalMachine, u"Software\\Good", u"ok").data, RegTextData(u"1"));
  for (auto name : {u"qword", u"baddword", u"badhex", u"cut"})
    EXPECT_EQ(s.Get(RegRoot::kLocalMachine, u"Software\\Good", name).type, RegType::kNone) << ToUtf8(name);
  EXPECT_TRUE(s.HasKey(RegRoot::kLocalMachine, u"Software\\Good\\Last"));
  EXPECT_EQ(s.Get(RegRoot::kLocalMachine, u"Software\\Good\\Last", u"open").type, RegType::kNone);
  EXPECT_FALSE(s.HasKey(RegRoot::kLocalMachine, u"Software\\Trunc"));
  EXPECT_EQ(s.Get(RegRoot::kCurrentUser, u"Second", u"s").type, RegType::kDword);  // later files still load
  for (const char* expected :
       {"f0.reg: line 2: value outside a key", "f0.reg: line 5: unknown root key", "f0.reg: line 9: unreadable line",
        "f0.reg: line 10: unknown value type", "f1.reg: not a registry export", "f0.reg: line 12: unreadable hex value",
        "f0.reg: line 15: a root key cannot be removed"})
    EXPECT_NE(s.errors.find(expected), std::string::npos) << expected << "\n" << s.errors;
  // No message mentions the value written under HKEY_CURRENT_CONFIG.
  EXPECT_EQ(s.errors.find("cc"), std::string::npos);
}

TEST(RegExport, ALargeFileIsJudgedByItsFirstLine) {
  // Past the first few kilobytes the header is checked on the start alone;
  // a header padded with blanks beyond that start still counts.
  const std::string tail = "\r\n[HKEY_USERS\\Padded]\r\n" + std::string(8000, ';') + "\r\n";
  // f0 pads its header line with blanks and loads with no message. f1 puts blanks before its
  // header, and f2 is all zero bytes; both are reported as not exports.
  Snapshot s({"REGEDIT4" + std::string(6000, ' ') + tail, std::string(6000, ' ') + "REGEDIT5" + tail,
              std::string(9000, '\0')});
  EXPECT_TRUE(s.HasKey(RegRoot::kUsers, u"Padded"));
  for (const char* file : {"f1.reg: not a registry export", "f2.reg: not a registry export"})
    EXPECT_NE(s.errors.find(file), std::string::npos) << s.errors;
  EXPECT_EQ(s.errors.find("f0.reg"), std::string::npos) << s.errors;
}

// A missing file and a folder passed as a path both give an empty registry. The missing file is
// named in the problems, and all four roots have no subkeys. An empty list of files also yields a
// non-null, empty registry.
TEST(RegExport, MissingFilesAndNoFilesGiveAnEmptyRegistry) {
  testing::TempDir dir;
  auto [reg, problems] = LoadRegistryExports({dir.path() / "missing.reg", dir.path()});
  const std::string errors = JoinProblems(problems);
  EXPECT_NE(errors.find("missing.reg"), std::string::npos);
  std::u16string name;
  for (RegRoot root : {RegRoot::kClassesRoot, RegRoot::kCurrentUser, RegRoot::kLocalMachine, RegRoot::kUsers})
    EXPECT_EQ(reg->EnumKey(RegKey::Root(root), 0, 260, name), RegError::kNoMoreItems);
  EXPECT_EQ(LoadRegistryExports({}).value->EnumKey(RegKey::Root(RegRoot::kUsers), 0, 260, name),
            RegError::kNoMoreItems);
}

}  // namespace
}  // namespace kestrel
