/*
 * Tests the parsing of Wine registry hive text into a RegNode tree with ParseWineHive and
 * LoadWineHiveFile, read back through a TreeRegistry mounted as HKEY_LOCAL_MACHINE. The cases
 * cover every value form and string escape, key paths and name ordering, hex continuations,
 * skipped bad lines and the HiveLoadReport counts, values read later from the content as loaded,
 * and large files that must match an in-memory parse of the same text. SplitRegValueLine is
 * checked under the hive and export syntaxes. LoadPrefixRegistry is checked for how system.reg,
 * user.reg and userdef.reg map to the roots, for links, for missing or bad hives and for a
 * read-only hive. The helpers Hive, Dump and Prefix build the inputs and read the results.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "platform/name_case.h"
#include "platform/reg_value_line.h"
#include "platform/text.h"
#include "platform/tree_registry.h"
#include "platform/wine/prefix_registry.h"
#include "platform/wine_hive.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace kestrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Every test body is appended to this head. Its first line is the header whose absence makes text
// no hive, as the tests near the end show.
const char kHead[] = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Registry\\\\Machine\n\n#arch=win64\n\n";

// The bytes of a UTF-16 text in the "hex(6):" form links are written in.
std::string HexUtf16(std::u16string_view text) {
  std::string out;
  char buf[8];
  for (char16_t c : text) {
    // Each UTF-16 unit is written low byte first, each byte followed by a comma: u"AB" gives
    // "41,00,42,00,".
    std::snprintf(buf, sizeof buf, "%02x,%02x,", c & 0xFF, c >> 8);
    out += buf;
  }
  // Drops the comma after the last byte. Empty text stays empty.
  if (!out.empty()) out.pop_back();
  return out;
}

// Expected string data is built the same way the registry stores it, so the comparisons do not
// depend on the encoding details.
Bytes Text(std::u16string_view text) { return RegTextData(text); }

// Loads hive text as HKEY_LOCAL_MACHINE of a registry.
struct Hive {
  explicit Hive(const std::string& body, bool deletable = true) {
    // The flag is set before parsing, and the mount below is made only after the tree is filled.
    root->deletable = deletable;
    loaded = ParseWineHive(body, *root, &report);
    // The mount maps kLocalMachine, with an empty path, to root. root is given both as the owning
    // pointer and as the node to start from.
    reg = std::make_unique<TreeRegistry>(std::vector<RegMount>{{RegRoot::kLocalMachine, u"", root, root.get()}});
  }
  // Type and data of a value, or type REG_NONE with "missing" as data.
  RegValue Get(std::u16string_view key_path, std::u16string_view name) const {
    RegKey key;
    RegValue v;
    // If either the open or the query fails, the result is a marker whose type is kNone and whose
    // data is "missing", so tests can check a value's absence by its type alone.
    if (reg->OpenKey(RegRoot::kLocalMachine, key_path, reg_access::kRead, key) != RegError::kSuccess ||
        reg->QueryValue(key, name, &v) != RegError::kSuccess)
      return RegValue{u"", RegType::kNone, {'m', 'i', 's', 's', 'i', 'n', 'g'}};
    return v;
  }
  bool HasKey(std::u16string_view key_path) const {
    RegKey key;
    return reg->OpenKey(RegRoot::kLocalMachine, key_path, reg_access::kRead, key) == RegError::kSuccess;
  }
  std::vector<std::u16string> Subkeys(std::u16string_view key_path) const {
    RegKey key;
    std::vector<std::u16string> names;
    if (reg->OpenKey(RegRoot::kLocalMachine, key_path, reg_access::kRead, key) != RegError::kSuccess) return names;
    std::u16string name;
    // Indices are tried from 0 until EnumKey stops returning kSuccess. The order collected is the
    // enumeration order.
    for (uint32_t i = 0; reg->EnumKey(key, i, 260, name) == RegError::kSuccess; ++i) names.push_back(name);
    return names;
  }
  std::shared_ptr<RegNode> root = std::make_shared<RegNode>();
  HiveLoadReport report;
  bool loaded = false;
  std::unique_ptr<TreeRegistry> reg;
};

TEST(WineHive, EveryValueForm) {
  struct Case {
    const char* line;
    const char16_t* name;
    RegType type;
    Bytes data;
  };
  // dword:0000012c is 300, stored little-endian as 2c 01 00 00. hex(b) is type 11, kQword.
  // hex(100000) keeps 0x100000 as an arbitrary type number.
  const Case cases[] = {
      {"@=\"default\"", u"", RegType::kSz, Text(u"default")},
      {"\"Plain\"=\"text\"", u"Plain", RegType::kSz, Text(u"text")},
      {"\"Empty\"=\"\"", u"Empty", RegType::kSz, Text(u"")},
      {"\"Expand\"=str(2):\"%SystemRoot%\\\\system32\"", u"Expand", RegType::kExpandSz,
       Text(u"%SystemRoot%\\system32")},
      {"\"Multi\"=str(7):\"one\\0two\\0\"", u"Multi", RegType::kMultiSz, Text(std::u16string(u"one\0two\0", 8))},
      {"\"Dword\"=dword:0000012c", u"Dword", RegType::kDword, {0x2c, 0x01, 0, 0}},
      {"\"DwordMax\"=dword:FFFFFFFF", u"DwordMax", RegType::kDword, {0xff, 0xff, 0xff, 0xff}},
      {"\"Binary\"=hex:00,01,fe,ff", u"Binary", RegType::kBinary, {0, 1, 0xfe, 0xff}},
      {"\"NoBytes\"=hex:", u"NoBytes", RegType::kBinary, {}},
      {"\"Qword\"=hex(b):01,00,00,00,00,00,00,80", u"Qword", RegType::kQword, {1, 0, 0, 0, 0, 0, 0, 0x80}},
      {"\"ExpandHex\"=hex(2):41,00,00,00", u"ExpandHex", RegType::kExpandSz, {'A', 0, 0, 0}},
      {"\"NoneType\"=hex(0):", u"NoneType", RegType::kNone, {}},
      {"\"BigType\"=hex(100000):07", u"BigType", RegType{0x100000u}, {7}},
      {"\"Spaced\" = \"x\"", u"Spaced", RegType::kSz, Text(u"x")},
      {"\"Quote\\\"d\"=\"v\"", u"Quote\"d", RegType::kSz, Text(u"v")},
  };
  for (const auto& c : cases) {
    // Each line gets its own hive, behind a key line with a trailing number and a #time line, and
    // neither of those may count as skipped.
    Hive hive(std::string(kHead) + "[Software\\\\Test] 1700000000\n#time=1d9f0a1b2c3d4e5\n" + c.line + "\n");
    RegValue v = hive.Get(u"Software\\Test", c.name);
    EXPECT_EQ(v.type, c.type) << c.line;
    EXPECT_EQ(v.data, c.data) << c.line;
    EXPECT_EQ(hive.report.skipped_lines, 0u) << c.line;
  }
}

TEST(WineHive, StringEscapes) {
  struct Case { const char* escaped; std::u16string text; };
  // Octal escapes stop after three digits: \101 is 65, 'A', so "\101\1010" gives "AA0". \777 is
  // 511, 0x1ff, followed by a plain '7'.
  const Case cases[] = {
      {"a\\\\b", u"a\\b"},
      {"say \\\"hi\\\"", u"say \"hi\""},
      {"\\a\\b\\t\\n\\v\\f\\r\\e", u"\a\b\t\n\v\f\r\x1b"},
      {"\\0", std::u16string(1, u'\0')},
      {"\\101\\1010", u"AA0"},             // octal: at most three digits
      {"\\7777", u"\u01ff7"},
      {"\\x41", u"A"},
      {"\\x20ac", u"\u20ac"},
      {"\\x20acf", u"\u20acf"},            // at most four hex digits
      {"\\xg", u"xg"},                     // no digits: the letter itself
      {"\\[\\]\\q", u"[]q"},               // any other escaped character is itself
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", u"caf\u00e9 \u20ac \U0001F600"},
      {"bad\xff\xc3(", u"bad\uFFFD\uFFFD("},  // bytes that are not UTF-8
      // Plain text is taken eight bytes at a time: escapes and non-ASCII
      // on either side of those steps.
      {"0123456\\\"89abcdefghij", u"0123456\"89abcdefghij"},
      {"01234567\xc3\xa9" "89abcdef\\x41", u"01234567\u00e989abcdefA"},
      {"0123456789abcdef", u"0123456789abcdef"},
  };
  for (const auto& c : cases) {
    // The escaped text goes between the quotes of one value line, and the stored data must equal
    // the decoded text.
    Hive hive(std::string(kHead) + "[K]\n\"v\"=\"" + c.escaped + "\"\n");
    EXPECT_EQ(hive.Get(u"K", u"v").data, Text(c.text)) << c.escaped;
  }
}

TEST(WineHive, KeyPathsAndTree) {
  Hive hive(std::string(kHead) +
            "[Software\\\\Wine\\\\Deep\\\\Leaf] 1700000000\n"       // parents only implied
            "\"a\"=\"1\"\n"
            "[software\\\\WINE\\\\other] 1700000000\n"             // same parents in other case
            "[Software\\\\Brackets\\\\x\\[1\\]] 1700000000\n"
            "\"b\"=\"2\"\n"
            "[Software\\\\Caf\xc3\xa9] 1700000000\n"
            "[Software\\\\Wow6432Node\\\\Wine] 1700000000\n"
            "#class=\"Some class\"\n"
            "\"c\"=\"3\"\n"
            "[Software\\\\Wine\\\\Deep\\\\Leaf]\n"                  // a key seen again adds to it
            "\"a2\"=\"4\"\n");
  // The tree under Software is Wine\Deep\Leaf, Wine\other, Brackets\x[1], Café and
  // Wow6432Node\Wine. The second Leaf line adds a2 to the existing key.
  EXPECT_TRUE(hive.loaded);
  // Both the key path and the value name are looked up without regard to case.
  EXPECT_EQ(hive.Get(u"SOFTWARE\\wine\\deep\\LEAF", u"A").data, Text(u"1"));
  EXPECT_EQ(hive.Get(u"Software\\Wine\\Deep\\Leaf", u"a2").data, Text(u"4"));
  // "software\\WINE" joined the existing keys. Only the new leaf, "other", brings its own
  // spelling.
  EXPECT_EQ(hive.Subkeys(u"Software\\Wine"), (std::vector<std::u16string>{u"Deep", u"other"}));
  EXPECT_EQ(hive.Get(u"Software\\Brackets\\x[1]", u"b").data, Text(u"2"));
  EXPECT_TRUE(hive.HasKey(u"Software\\Caf\u00e9"));
  EXPECT_EQ(hive.Get(u"Software\\Wow6432Node\\Wine", u"c").data, Text(u"3"));
  EXPECT_EQ(hive.Subkeys(u"Software"),
            (std::vector<std::u16string>{u"Brackets", u"Caf\u00e9", u"Wine", u"Wow6432Node"}));
  // Six key lines were read, the repeated Leaf line among them. Implied parents such as
  // Software\Wine\Deep do not add to the count.
  EXPECT_EQ(hive.report.keys, 6u);
  EXPECT_EQ(hive.report.skipped_lines, 0u);
}

// Each key line's path shares its beginning with the line before: what it
// shares as written names the same keys, whatever follows does not.
TEST(WineHive, PathsSharingTheirBeginningsWithThePreviousKey) {
  struct Case {
    std::vector<std::string> paths;  // as written between the brackets
    std::string tree;                // every key, and the values it holds
  };
  const Case cases[] = {
      {{"a\\\\bc", "a\\\\b"}, "a a\\b(1) a\\bc(0)"},
      {{"a\\\\b", "a", "a\\\\b\\\\c"}, "a(1) a\\b(0) a\\b\\c(2)"},
      {{"ab", "a\\\\b"}, "a a\\b(1) ab(0)"},
      {{"a\\\\b", "ab"}, "a a\\b(0) ab(1)"},
      {{"a\\\\b", "a\\[x\\]"}, "a a\\b(0) a[x](1)"},
      {{"a\\\\\\\\b", "a\\\\\\\\c", "a\\\\"}, "a(2) a\\b(0) a\\c(1)"},
      {{"a\\\\b", "a\\\\x\\[1\\]", "a\\\\b\\\\c"}, "a a\\b(0) a\\b\\c(2) a\\x[1](1)"},
      {{"A\\\\b", "a\\\\B\\\\c", "A\\\\b"}, "A A\\b(0,2) A\\b\\c(1)"},
      {{"x\\\\Caf\xc3\xa9\\\\1", "x\\\\Caf\xc3\xa9\\\\2", "x\\\\Cafe"},
       "x x\\Cafe(2) x\\Caf\u00e9 x\\Caf\u00e9\\1(0) x\\Caf\u00e9\\2(1)"},
  };
  for (const Case& c : cases) {
    std::string body = kHead;
    for (size_t i = 0; i < c.paths.size(); ++i)
      body += "[" + c.paths[i] + "] 1700000000\n\"v" + std::to_string(i) + "\"=\"\"\n";
    Hive hive(body);
    ASSERT_TRUE(hive.loaded);
    std::string tree;
    // A pre-order walk in enumeration order that builds backslash-joined paths. The root has an
    // empty path and is not listed itself.
    std::function<void(const RegNode&, const std::string&)> walk = [&](const RegNode& node, const std::string& path) {
      if (!path.empty()) {
        tree += (tree.empty() ? "" : " ") + path;
        std::string held;
        // substr(1) drops the leading "v", leaving only the index of the key line.
        for (const RegStoredValue& v : node.values()) held += (held.empty() ? "" : ",") + ToUtf8(v.name).substr(1);
        if (!held.empty()) tree += "(" + held + ")";
      }
      for (const RegNode* child : node.children())
        walk(*child, (path.empty() ? "" : path + "\\") + ToUtf8(child->name().Text()));
    };
    walk(*hive.root, "");
    EXPECT_EQ(tree, c.tree) << c.paths.front();
  }
}

// ASCII names are kept as written in the file, others decoded: siblings of
// both kinds, in any order and case, are one set sorted as the registry
// sorts, each found by any spelling.
TEST(WineHive, WrittenAndDecodedNamesSortAndMatchTogether) {
  std::string body = kHead;
  auto key = [&body](const std::string& name) { body += "[Software\\\\" + name + "] 1700000000\n"; };
  for (const char* name :
       {"b", "\xc3\xa9t\xc3\xa9", "A", "\xc3\x89T\xc3\x89", "a", "z", "_", "\xc3\xa9t\xc3\xa9\\[x\\]"})
    key(name);
  // Ninety more siblings come in descending order, one in three of them with a non-ASCII name, so
  // the set is large and arrives unsorted.
  for (int i = 90; i > 0; --i) key((i % 3 ? "k" : "k\xc3\xa4") + std::to_string(i));  // past the shifting limit
  Hive hive(body);
  ASSERT_TRUE(hive.loaded);
  // "a" and "ÉTÉ" are absent: they are the same keys as "A" and "été", which were added first and
  // keep their spelling.
  std::vector<std::u16string> expected = {u"b", u"\u00e9t\u00e9", u"A", u"z", u"_", u"\u00e9t\u00e9[x]"};
  for (int i = 90; i > 0; --i) {
    std::string n = std::to_string(i);
    expected.push_back((i % 3 ? u"k" : u"k\u00e4") + std::u16string(n.begin(), n.end()));
  }
  std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return CompareNames(x, y) < 0; });
  EXPECT_EQ(hive.Subkeys(u"Software"), expected);
  // Each key is looked up under a spelling other than the one written, in ASCII and non-ASCII
  // letters alike.
  for (std::u16string_view other : {u"SOFTWARE\\B", u"software\\\u00c9t\u00c9", u"Software\\\u00c9T\u00c9[X]",
                                    u"Software\\K\u00c484", u"Software\\K89"})
    EXPECT_TRUE(hive.HasKey(other)) << std::string(other.begin(), other.end());
  // The loop ran from 90 down to 1, so no k0 exists.
  EXPECT_FALSE(hive.HasKey(u"Software\\k0"));
}

TEST(WineHive, HexContinuations) {
  Hive hive(std::string(kHead) +
            "[K] 1700000000\n"
            "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
            "  15,16,17,\\\r\n"
            "  18\n"
            "\"After\"=dword:00000001\n"
            "\"Cut\"=hex(7):41,00,\\\n"
            "[Next] 1700000000\n"  // a list cut short by the next key is dropped
            "\"n\"=\"kept\"\n");
  Bytes expected;
  // Bytes 0 through 0x18, 25 in all, joined across two continuations, one of which ends in \r\n.
  for (int i = 0; i <= 0x18; ++i) expected.push_back(uint8_t(i));
  EXPECT_EQ(hive.Get(u"K", u"Long").data, expected);
  EXPECT_EQ(hive.Get(u"K", u"After").type, RegType::kDword);
  // The list for Cut ends with a continuation and the next line is a key line, so the value is
  // dropped while [Next] still loads.
  EXPECT_EQ(hive.Get(u"K", u"Cut").type, RegType::kNone);
  EXPECT_EQ(hive.Get(u"Next", u"n").data, Text(u"kept"));
  // The one skipped line is the cut-short Cut list.
  EXPECT_EQ(hive.report.skipped_lines, 1u);
}

// Hex lists are only checked while a hive loads and read when their values
// are asked for: both agree on every line, whichever byte of a long list is
// wrong.
TEST(WineHive, HexListsCheckedAtLoadAsTheyAreRead) {
  std::string good;
  for (int i = 0; i < 40; ++i) good += "a0,";
  // The good list is 40 copies of "a0," followed by "Ff", 122 characters, with a mixed-case last
  // byte.
  good += "Ff";
  struct Line {
    std::string list;
    bool never_readable;
  };
  std::vector<Line> lines = {{good, false}};
  for (size_t at = 0; at < good.size(); ++at)
    for (char wrong : {'g', ';', '\x80', good[at] == ',' ? '0' : ','}) {
      lines.push_back({good, wrong != ',' && wrong != '0'});
      lines.back().list[at] = wrong;
    }
  for (const Line& line : lines) {
    Hive hive(std::string(kHead) + "[K] 1700000000\n\"v\"=hex:" + line.list + "\n");
    // A list accepted at load must read as kBinary, and a rejected one must not, whatever position
    // was changed.
    const bool checked = hive.report.skipped_lines == 0;
    EXPECT_EQ(checked, hive.Get(u"K", u"v").type == RegType::kBinary) << line.list;
    if (line.never_readable) {
      EXPECT_FALSE(checked) << line.list;
    }
  }
  // The unchanged list, "Ff" included, loads with no skipped line.
  EXPECT_EQ(Hive(std::string(kHead) + "[K] 1700000000\n\"v\"=hex:" + good + "\n").report.skipped_lines, 0u);
}

TEST(WineHive, BadInputIsSkippedAndTheRestKept) {
  Hive hive(std::string(kHead) +
            "\"orphan\"=\"before any key\"\n"
            "[Good] 1700000000\n"
            "\"ok1\"=\"1\"\n"
            "garbage line\n"
            "\"unknown\"=blob:1234\n"
            "\"baddword\"=dword:xyz\n"
            "\"longdword\"=dword:123456789\n"
            "\"badhex\"=hex:01,zz,\\\n"
            "  02,03\n"
            "\"unterminated\"=\"no end\n"
            "\"noequals\"\n"
            "\"badstr\"=str(2)\"x\"\n"
            "\"ok2\"=dword:00000002\n"
            "[Broken\\\\Key\n"
            "\"lost\"=\"belongs to no key\"\n"
            "[Good\\\\Sub] 1700000000\n"
            "\"ok3\"=\"3\"\n"
            "[Trunc\\\\Last");  // truncated last key, no newline
  EXPECT_TRUE(hive.loaded);
  EXPECT_EQ(hive.Get(u"Good", u"ok1").data, Text(u"1"));
  EXPECT_EQ(hive.Get(u"Good", u"ok2").type, RegType::kDword);
  EXPECT_EQ(hive.Get(u"Good\\Sub", u"ok3").data, Text(u"3"));
  for (auto name : {u"unknown", u"baddword", u"longdword", u"badhex", u"unterminated", u"noequals", u"badstr"})
    EXPECT_EQ(hive.Get(u"Good", name).type, RegType::kNone) << ToUtf8(name);
  // A key line without its closing bracket is skipped, and the values after it have no key to go
  // to. The last line, cut off with no bracket and no line end, makes no key either.
  EXPECT_FALSE(hive.HasKey(u"Broken"));
  EXPECT_FALSE(hive.HasKey(u"Trunc"));
  // Good is the only key at the top level. Good\Sub sits under it.
  EXPECT_EQ(hive.Subkeys(u""), (std::vector<std::u16string>{u"Good"}));
  EXPECT_EQ(hive.report.skipped_lines, 12u);
  ASSERT_FALSE(hive.report.problems.empty());
  EXPECT_EQ(hive.report.problems[0], "line 6: value outside a key");
}

TEST(WineHive, TextWithoutHeaderIsNotAHive) {
  // Empty text, a regedit export, the wrong version number and binary bytes all fail the header
  // check.
  for (const char* text : {"", "REGEDIT4\n[K]\n", "WINE REGISTRY Version 1\n[K]\n", "\xff\xfe\x00\x01"}) {
    Hive hive(text);
    EXPECT_FALSE(hive.loaded);
    EXPECT_TRUE(hive.Subkeys(u"").empty());
  }
}

TEST(WineHive, HugeValueAndManyValuesLoad) {
  std::string big(1 << 20, 'x');
  std::string text = std::string(kHead) + "[K]\n\"big\"=\"" + big + "\"\n\"hex\"=hex:";
  // 100000 items of "ab,", a continuation after every 25th, plus the final "ab", give 100001
  // bytes.
  for (int i = 0; i < 100000; ++i) text += i % 25 == 24 ? "ab,\\\n  " : "ab,";
  text += "ab\n[Many]\n";
  for (int i = 0; i < 20000; ++i) text += "\"v" + std::to_string(i) + "\"=dword:00000001\n";
  Hive hive(text);
  // 1 << 20 characters at two bytes each, plus a two-byte terminating null, give 2,097,154 bytes.
  EXPECT_EQ(hive.Get(u"K", u"big").data.size(), (size_t(1) << 21) + 2);
  EXPECT_EQ(hive.Get(u"K", u"hex").data.size(), 100001u);
  EXPECT_EQ(hive.Get(u"Many", u"V19999").type, RegType::kDword);
  // 20000 dwords plus big and hex.
  EXPECT_EQ(hive.report.values, 20002u);
}

TEST(WineHive, AKeyMetAgainKeepsItsValuesInOrder) {
  // Values are read when first asked for; what each stretch of the file says
  // still applies in file order, and a name keeps its first spelling.
  Hive hive(std::string(kHead) +
            "[K]\n\"One\"=\"1\"\n\"Two\"=\"2\"\n"
            "[Other]\n\"x\"=\"y\"\n"
            "[K]\n\"ONE\"=dword:00000001\n\"Three\"=\"3\"\n"
            "[k]\n\"two\"=\"2b\"\n");
  RegKey key;
  ASSERT_EQ(hive.reg->OpenKey(RegRoot::kLocalMachine, u"K", reg_access::kRead, key), RegError::kSuccess);
  std::vector<std::u16string> names;
  std::u16string name;
  for (uint32_t i = 0; hive.reg->EnumValue(key, i, 260, name) == RegError::kSuccess; ++i) names.push_back(name);
  // "ONE" and "two" changed existing values, so enumeration keeps the names as first spelled and
  // in their first order. [k] is the same key as [K].
  EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
  // A later stretch of the file replaced One's string with a dword.
  EXPECT_EQ(hive.Get(u"K", u"one").type, RegType::kDword);
  EXPECT_EQ(hive.Get(u"K", u"Two").data, Text(u"2b"));
  EXPECT_EQ(hive.Get(u"Other", u"x").data, Text(u"y"));
  // Six value lines were read, though K ends with only three values and Other with one.
  EXPECT_EQ(hive.report.values, 6u);
}

TEST(WineHive, ValuesAreReadFromTheFileAsItWasLoaded) {
  testing::TempDir dir;
  dir.Write("system.reg", std::string(kHead) + "[K]\n\"v\"=\"loaded\"\n\"h\"=hex:01,\\\n  02\n");
  auto root = std::make_shared<RegNode>();
  HiveLoadReport report;
  // The file is loaded before any value is queried.
  ASSERT_TRUE(LoadWineHiveFile(dir.path() / "system.reg", *root, &report));
  // Wine saves a hive to a new file and renames it over the old one.
  dir.Write("new.reg", std::string(kHead) + "[K]\n\"v\"=\"changed later\"\n");
  // The renamed file replaces system.reg on disk before the queries below.
  std::filesystem::rename(dir.path() / "new.reg", dir.path() / "system.reg");
  TreeRegistry reg({{RegRoot::kLocalMachine, u"", root, root.get()}});
  RegKey key;
  RegValue value;
  ASSERT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"K", reg_access::kRead, key), RegError::kSuccess);
  ASSERT_EQ(reg.QueryValue(key, u"v", &value), RegError::kSuccess);
  // Both values, the hex list with its continuation among them, must come from the content as it
  // was loaded.
  EXPECT_EQ(value.data, Text(u"loaded"));
  ASSERT_EQ(reg.QueryValue(key, u"h", &value), RegError::kSuccess);
  EXPECT_EQ(value.data, (Bytes{1, 2}));
}

// Every key below `path` with its values, one line each, in enumeration order.
void Dump(const Registry& reg, const std::u16string& path, std::string& out) {
  RegKey key;
  if (reg.OpenKey(RegRoot::kLocalMachine, path, reg_access::kRead, key) != RegError::kSuccess) {
    out += "cannot open " + ToUtf8(path) + "\n";
    return;
  }
  out += "[" + ToUtf8(path) + "]\n";
  std::u16string name;
  for (uint32_t i = 0; reg.EnumValue(key, i, 16384, name) == RegError::kSuccess; ++i) {
    RegValue value;
    reg.QueryValue(key, name, &value);
    // Type as a number, then the raw data bytes as chars.
    out += ToUtf8(name) + "=" + std::to_string(int(value.type)) + ":" +
           std::string(value.data.begin(), value.data.end()) + "\n";
  }
  std::vector<std::u16string> subkeys;
  // Subkey names are collected in full before the recursion over them begins.
  for (uint32_t i = 0; reg.EnumKey(key, i, 260, name) == RegError::kSuccess; ++i) subkeys.push_back(name);
  for (const auto& sub : subkeys) Dump(reg, path.empty() ? sub : path + u"\\" + sub, out);
}

TEST(WineHive, ALargeFileParsedWhileReadLoadsAsItsText) {
  // Large files are parsed while the rest is still coming in: lines, hex
  // lists and problems met where the reading has not got to yet must come
  // out as from the whole text. Every megabyte mark falls inside a long hex
  // list, a long string or a bad line; the last line has no line end.
  std::string text = kHead;
  // Items are appended until the text passes 9 MiB. mark begins at 1 MiB and moves on by 1 MiB
  // each time it is passed.
  for (size_t i = 0, mark = size_t(1) << 20; text.size() < (size_t(9) << 20); ++i) {
    const std::string n = std::to_string(i);
    text += "\n[Software\\\\Vendor" + std::to_string(i % 300) + "\\\\Item" + n + "] 1700000000\n#time=1d9\n";
    text += "\"Name\"=\"Caf\xc3\xa9 " + n +
            "\"\r\n\"Count\"=dword:" + std::string(8 - std::min<size_t>(8, n.size()), '0') + n.substr(0, 8) + "\n";
    // Every seventh item adds a line that must be skipped.
    if (i % 7 == 0) text += "garbage " + n + "\n";
    if (text.size() + 4096 > mark) {
      // Once the text is within 4096 bytes of mark, (mark >> 20) & 3 picks the item. At 1 MiB it
      // is 1, a bad hex line; at 2 and 3 MiB a hex list of 3001 bytes with continuations; at 4 MiB
      // it is 0, a 9000-character string.
      switch (mark >> 20 & 3) {
        case 0: text += "\"Long\"=\"" + std::string(9000, 'a' + char(i % 26)) + "\"\n"; break;
        case 1: text += "\"Bad\"=hex:01,zz\n"; break;
        default:
          text += "\"Blob\"=hex:";
          for (int b = 0; b < 3000; ++b) text += b % 20 == 19 ? "7f,\\\n  " : "7f,";
          text += "00\n";
      }
      mark += size_t(1) << 20;
    }
  }
  text += "[Last\\\\Key]\n\"v\"=\"no line end\"";
  testing::TempDir dir;
  dir.Write("system.reg", text);

  // The same text is parsed in memory as a reference for the file load.
  Hive whole(text);
  auto root = std::make_shared<RegNode>();
  HiveLoadReport report;
  ASSERT_TRUE(LoadWineHiveFile(dir.path() / "system.reg", *root, &report));
  TreeRegistry file_reg({{RegRoot::kLocalMachine, u"", root, root.get()}});
  EXPECT_EQ(report.keys, whole.report.keys);
  EXPECT_EQ(report.values, whole.report.values);
  EXPECT_EQ(report.skipped_lines, whole.report.skipped_lines);
  EXPECT_EQ(report.problems, whole.report.problems);
  // Makes sure the bad and garbage lines really occurred, so the equal counts above mean
  // something.
  EXPECT_GT(whole.report.skipped_lines, 1000u);
  std::string from_file, from_text;
  Dump(file_reg, u"", from_file);
  Dump(*whole.reg, u"", from_text);
  // The dumps are compared as a bool so that a failure does not print megabytes.
  EXPECT_TRUE(from_file == from_text) << "the trees differ";
  EXPECT_EQ(whole.Get(u"Last\\Key", u"v").data, Text(u"no line end"));
}

TEST(WineHive, ALargeFileThatIsNoHiveIsToldByItsFirstBytes) {
  // Half a gigabyte with no line end (sparse: it costs no disk): neither the
  // rest of it is read nor memory taken for a tree.
  testing::TempDir dir;
  const auto file = dir.path() / "system.reg";
  // Only the first eight bytes, "REGEDIT4", hold data. The resize pads the file to 512 MiB with
  // zeros.
  dir.Write("system.reg", "REGEDIT4");
  std::filesystem::resize_file(file, size_t(512) << 20);
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  auto root = std::make_shared<RegNode>();
  HiveLoadReport report;
  EXPECT_FALSE(LoadWineHiveFile(file, *root, &report));
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(report.problems,
            std::vector<std::string>{"not a Wine registry file (no \"WINE REGISTRY Version 2\" header)"});
  // ru_maxrss is in kilobytes here, so the peak may grow by less than 64 MiB.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak memory grew by this many KB";
}

TEST(RegValueLine, EachFormatReadsItsOwnForms) {
  const RegLineSyntax hive{.typed_strings = true, .delete_mark = false, .any_case = false};
  // The hive syntax takes str(n): strings and exact-case type words. The export syntax takes "-"
  // deletions and type words in any case.
  const RegLineSyntax export_file{.typed_strings = false, .delete_mark = true, .any_case = true};
  struct Case {
    std::string_view line;
    RegLineProblem as_hive, as_export;
  };
  // str(2)"x" lacks the colon, which the hive syntax reports as a bad string type. The export
  // syntax does not know str at all.
  const Case cases[] = {
      {R"-("a"=str(2):"x")-", RegLineProblem::kNone, RegLineProblem::kUnknownType},
      {R"-("a"=str(2)"x")-", RegLineProblem::kStringType, RegLineProblem::kUnknownType},
      {R"-("a"=DWORD:1)-", RegLineProblem::kUnknownType, RegLineProblem::kNone},
      {R"-("a"=HEX(2):41)-", RegLineProblem::kUnknownType, RegLineProblem::kNone},
      {R"-("a"=-)-", RegLineProblem::kUnknownType, RegLineProblem::kNone},
      {R"-("a\"b"  =  "c\\")-", RegLineProblem::kNone, RegLineProblem::kNone},
      {R"-("a"="c\")-", RegLineProblem::kString, RegLineProblem::kString},
      {R"-("a\")-", RegLineProblem::kName, RegLineProblem::kName},
      {R"-(@ "x")-", RegLineProblem::kEquals, RegLineProblem::kEquals},
      {R"-(@=dword:123456789)-", RegLineProblem::kDword, RegLineProblem::kDword},
  };
  // out is reused for every case.
  RegValueLine<char> out;
  for (const auto& c : cases) {
    EXPECT_EQ(SplitRegValueLine(c.line, hive, out), c.as_hive) << c.line;
    EXPECT_EQ(SplitRegValueLine(c.line, export_file, out), c.as_export) << c.line;
  }
  ASSERT_EQ(SplitRegValueLine(std::string_view(R"-("n\"x" = str(7):"a\0b\0" )-"), hive, out), RegLineProblem::kNone);
  // The split keeps name and text as written, escapes undecoded, and maps str(7) to kMultiSz. A
  // space after the closing quote is accepted.
  EXPECT_EQ(out.name, R"-(n\"x)-");
  EXPECT_EQ(out.type, RegType::kMultiSz);
  EXPECT_EQ(out.text, R"-(a\0b\0)-");
}

// A prefix folder with the three hives.
struct Prefix {
  Prefix(const std::string& system, const std::string& user, const std::string& userdef) {
    // An empty argument writes no file, leaving that hive missing. The others get kHead in front.
    if (!system.empty()) dir.Write("system.reg", std::string(kHead) + system);
    if (!user.empty()) dir.Write("user.reg", std::string(kHead) + user);
    if (!userdef.empty()) dir.Write("userdef.reg", std::string(kHead) + userdef);
  }
  std::unique_ptr<Registry> Load() {
    Loaded<std::unique_ptr<Registry>> loaded = LoadPrefixRegistry(dir.path());
    // All load problems end up as one string in errors.
    errors = JoinProblems(loaded.problems);
    return std::move(loaded.value);
  }
  testing::TempDir dir;
  std::string errors;
};

bool Exists(const Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view value) {
  RegKey key;
  return reg.OpenKey(root, path, reg_access::kRead, key) == RegError::kSuccess &&
         reg.QueryValue(key, value, nullptr) == RegError::kSuccess;
}

TEST(PrefixRegistry, HivesMapToTheRootsAsWineMapsThem) {
  Prefix prefix("[Software\\\\Classes\\\\.txt] 1\n@=\"txtfile\"\n[Software\\\\Vendor] 1\n\"m\"=\"1\"\n",
                "[Software\\\\Vendor] 1\n\"u\"=\"1\"\n[Software\\\\Classes\\\\.usr] 1\n@=\"x\"\n",
                "[Control Panel\\\\Desktop] 1\n\"d\"=\"1\"\n");
  auto reg = prefix.Load();
  EXPECT_EQ(prefix.errors, "");
  EXPECT_TRUE(Exists(*reg, RegRoot::kLocalMachine, u"Software\\Vendor", u"m"));
  // HKEY_CLASSES_ROOT shows the machine's Software\Classes.
  EXPECT_TRUE(Exists(*reg, RegRoot::kClassesRoot, u".txt", u""));
  EXPECT_FALSE(Exists(*reg, RegRoot::kClassesRoot, u".usr", u""));  // the user's classes are not merged
  EXPECT_TRUE(Exists(*reg, RegRoot::kCurrentUser, u"Software\\Vendor", u"u"));
  // user.reg appears both as HKEY_CURRENT_USER and under this SID in HKEY_USERS.
  EXPECT_TRUE(Exists(*reg, RegRoot::kUsers, u"S-1-5-21-0-0-0-1000\\Software\\Vendor", u"u"));
  // userdef.reg is the .default user. The lookup finds it even though it enumerates as ".DEFAULT".
  EXPECT_TRUE(Exists(*reg, RegRoot::kUsers, u".default\\Control Panel\\Desktop", u"d"));
  EXPECT_FALSE(Exists(*reg, RegRoot::kCurrentUser, u"Control Panel\\Desktop", u"d"));
  std::vector<std::u16string> users;
  std::u16string name;
  for (uint32_t i = 0; reg->EnumKey(RegKey::Root(RegRoot::kUsers), i, 260, name) == RegError::kSuccess; ++i)
    users.push_back(name);
  EXPECT_EQ(users, (std::vector<std::u16string>{u".DEFAULT", u"S-1-5-21-0-0-0-1000"}));
}

TEST(PrefixRegistry, LinksAcrossHivesAndCycles) {
  // A link key holds a #link line and a SymbolicLinkValue whose hex(6) data is the target path in
  // UTF-16.
  const std::string link_head = "#link\n\"SymbolicLinkValue\"=hex(6):";
  Prefix prefix(
      "[System\\\\ControlSet001\\\\Control\\\\Session Manager\\\\Environment] 1\n\"Path\"=\"C:\\\\windows\"\n"
      "[System\\\\CurrentControlSet] 1\n#time=1\n" +
          link_head + HexUtf16(u"\\Registry\\Machine\\System\\ControlSet001") +
          "\n"
          "[Software\\\\Classes\\\\Wow6432Node] 1\n" +
          link_head + HexUtf16(u"\\REGISTRY\\MACHINE\\Software\\Classes") +
          "\n"
          "[Loop\\\\A] 1\n" +
          link_head + HexUtf16(u"\\Registry\\Machine\\Loop\\B") +
          "\n"
          "[Loop\\\\B] 1\n" +
          link_head + HexUtf16(u"\\Registry\\Machine\\Loop\\A") +
          "\n"
          "[ToUser] 1\n" +
          link_head + HexUtf16(u"\\Registry\\User\\S-1-5-21-0-0-0-1000\\Environment") +
          "\n"
          "[NoTarget] 1\n#link\n",
      "[Environment] 1\n\"TEMP\"=\"t\"\n", "");
  auto reg = prefix.Load();
  // CurrentControlSet leads to ControlSet001, so the path resolves through the link.
  EXPECT_TRUE(Exists(*reg, RegRoot::kLocalMachine, u"System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                     u"Path"));
  RegKey key;
  // The Wow6432Node link points back at Classes itself, so it can be followed twice in a row.
  EXPECT_EQ(reg->OpenKey(RegRoot::kClassesRoot, u"Wow6432Node\\Wow6432Node", reg_access::kRead, key),
            RegError::kSuccess);
  // This link crosses from the machine hive into the user's, by SID.
  EXPECT_TRUE(Exists(*reg, RegRoot::kLocalMachine, u"ToUser", u"TEMP"));
  // A and B point at each other, so opening A finds nothing.
  EXPECT_EQ(reg->OpenKey(RegRoot::kLocalMachine, u"Loop\\A", reg_access::kRead, key), RegError::kFileNotFound);
  // A key marked #link but with no target cannot be opened.
  EXPECT_EQ(reg->OpenKey(RegRoot::kLocalMachine, u"NoTarget", reg_access::kRead, key), RegError::kFileNotFound);
}

TEST(PrefixRegistry, MissingPrefixOrHivesIsAnEmptyRegistry) {
  testing::TempDir empty;
  // An empty folder, a path that does not exist and an empty path all give an empty registry.
  for (const auto& path : {empty.path(), empty.path() / "nowhere", std::filesystem::path()}) {
    auto reg = LoadPrefixRegistry(path).value;
    for (RegRoot root : {RegRoot::kClassesRoot, RegRoot::kCurrentUser, RegRoot::kLocalMachine, RegRoot::kUsers}) {
      RegKey key;
      std::u16string name;
      EXPECT_EQ(reg->OpenKey(root, u"Software", reg_access::kRead, key), RegError::kFileNotFound);
      EXPECT_EQ(reg->EnumKey(RegKey::Root(root), 0, 260, name), RegError::kNoMoreItems);
      // Even a root's default value is reported missing.
      EXPECT_EQ(reg->QueryValue(RegKey::Root(root), u"", nullptr), RegError::kFileNotFound);
    }
  }
  // A hive that is not one is reported and left out.
  testing::TempDir bad;
  bad.Write("system.reg", "not a hive");
  // The problem text must name the bad file, and HKEY_LOCAL_MACHINE stays empty.
  auto [reg, problems] = LoadPrefixRegistry(bad.path());
  const std::string errors = JoinProblems(problems);
  EXPECT_NE(errors.find("system.reg"), std::string::npos);
  std::u16string name;
  EXPECT_EQ(reg->EnumKey(RegKey::Root(RegRoot::kLocalMachine), 0, 260, name), RegError::kNoMoreItems);
}

TEST(PrefixRegistry, ReadOnlyHiveRefusesWritingRightsButReads) {
  Prefix prefix("[Software\\\\Vendor] 1\n\"v\"=\"1\"\n", "[Software\\\\Vendor] 1\n\"v\"=\"1\"\n", "");
  auto system = prefix.dir.path() / "system.reg";
  // system.reg becomes read-only. user.reg keeps its write permission.
  ASSERT_EQ(::chmod(system.c_str(), 0444), 0);
  // Every right here apart from kQueryValue and kEnumerateSubKeys asks to change something.
  const uint32_t delete_rights =
      reg_access::kDelete | reg_access::kQueryValue | reg_access::kSetValue | reg_access::kEnumerateSubKeys;
  // The loading and opening happen inside RunUnprivileged, and what comes back is the seen string.
  const auto run = testing::RunUnprivileged(prefix.dir.path(), [&] {
    auto reg = prefix.Load();
    RegKey key;
    std::string seen;
    auto open = [&](RegRoot root, uint32_t rights) {
      seen += std::to_string(long(reg->OpenKey(root, u"Software\\Vendor", rights, key))) + " ";
    };
    open(RegRoot::kLocalMachine, reg_access::kAllAccess);
    open(RegRoot::kLocalMachine, delete_rights);
    open(RegRoot::kLocalMachine, reg_access::kRead);
    // Queries with the key from the last open, the read-only one.
    seen += std::to_string(long(reg->QueryValue(key, u"v", nullptr))) + " ";
    open(RegRoot::kCurrentUser, reg_access::kAllAccess);
    return seen;
  });
  ASSERT_TRUE(run.ok()) << run.failure;
  const std::string denied = std::to_string(long(RegError::kAccessDenied)),
                    ok = std::to_string(long(RegError::kSuccess));
  // For HKEY_LOCAL_MACHINE, both requests that include writing rights are refused, while read
  // access and a query succeed. HKEY_CURRENT_USER, from the writable user.reg, grants full access.
  EXPECT_EQ(run.output, denied + " " + denied + " " + ok + " " + ok + " " + ok + " ");
}

}  // namespace
}  // namespace kestrel
