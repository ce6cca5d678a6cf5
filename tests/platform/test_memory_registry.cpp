/*
 * Exercises the in-memory registry and its helpers: turning text into value bytes and back,
 * looking up root key names, and MemoryRegistry's setters, OpenKey, QueryValue, EnumKey and
 * EnumValue. Each test builds a registry through chained setters, opens a key by root and path
 * with access rights, and then reads values or walks children through the opened RegKey. Two
 * helpers enumerate indexes from zero until a call stops answering kSuccess. Cases cover names
 * compared without regard to case, values kept in insertion order, subkeys sorted, the separator
 * forms a path may take, links, refusal of rights on a not-deletable key, and kMoreData at the
 * name and size limits.
 */
#include <gtest/gtest.h>

#include "platform/memory_registry.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Asks for index 0, 1, 2 and so on with a 260-unit name buffer and stops at the first result other
// than kSuccess. A name that answers kMoreData therefore ends the list early without any error
// showing, as does the end of the children.
std::vector<std::u16string> SubkeyNames(const Registry& reg, const RegKey& key) {
  std::vector<std::u16string> names;
  std::u16string name;
  for (uint32_t i = 0; reg.EnumKey(key, i, 260, name) == RegError::kSuccess; ++i) names.push_back(name);
  return names;
}

// Walks values the same way as SubkeyNames. The order is the registry's own, which the tests below
// show to be the order in which values were first set.
std::vector<std::u16string> ValueNames(const Registry& reg, const RegKey& key) {
  std::vector<std::u16string> names;
  std::u16string name;
  for (uint32_t i = 0; reg.EnumValue(key, i, 260, name) == RegError::kSuccess; ++i) names.push_back(name);
  return names;
}

// RegTextData writes UTF-16 little-endian with a two-byte terminator, so "ab" gives 6 bytes.
// RegValueText reads 16-bit units up to the first zero unit or the end of the data.
TEST(RegValueData, TextRoundTripStopsAtTerminator) {
  EXPECT_EQ(RegTextData(u"ab"), (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0}));
  EXPECT_EQ(RegValueText(RegTextData(u"C:\\x\u00e9")), u"C:\\x\u00e9");
  // The zero unit after 'a' ends the text, so the 'b' after it is never read.
  EXPECT_EQ(RegValueText({'a', 0, 0, 0, 'b', 0}), u"a");
  EXPECT_EQ(RegValueText({'a', 0, 'b'}), u"a");  // odd trailing byte ignored
  EXPECT_EQ(RegValueText({}), u"");
}

// FindRegRootName returns a pointer to a table entry, or nullptr when the name is unknown. Full
// and short names both match without regard to case. Some names are known roots that map to the
// zero RegRoot, because they are none of the four supported roots.
TEST(RegRootNames, FullAndShortNamesWithoutRegardToCase) {
  struct Case {
    std::u16string_view name;
    bool found;
    RegRoot root;
  };
  const Case cases[] = {
      {u"HKEY_LOCAL_MACHINE", true, RegRoot::kLocalMachine},
      {u"hklm", true, RegRoot::kLocalMachine},
      {u"Hkey_Users", true, RegRoot::kUsers},
      {u"HKCR", true, RegRoot::kClassesRoot},
      {u"hkcu", true, RegRoot::kCurrentUser},
      {u"HKCC", true, RegRoot{}},  // a root, but none of the four
      {u"HKEY_DYN_DATA", true, RegRoot{}},
      {u"HKEY_NOWHERE", false, RegRoot{}},
      {u"HKLM ", false, RegRoot{}},  // names are not trimmed
      {u"", false, RegRoot{}},
  };
  // The guard on found keeps the root comparison from reading through a null pointer when a name
  // is rightly unknown.
  for (const Case& c : cases) {
    const RegRootName* found = FindRegRootName(c.name);
    ASSERT_EQ(found != nullptr, c.found) << ToUtf8(c.name);
    if (found) {
      EXPECT_EQ(found->root, c.root) << ToUtf8(c.name);
    }
  }
  // RegRootFullName gives the HKEY_ spelling for the four supported roots and an empty string for
  // any other number, zero included.
  EXPECT_EQ(RegRootFullName(RegRoot::kClassesRoot), u"HKEY_CLASSES_ROOT");
  EXPECT_EQ(RegRootFullName(RegRoot::kUsers), u"HKEY_USERS");
  EXPECT_EQ(RegRootFullName(RegRoot{}), u"");
  EXPECT_EQ(RegRootFullName(RegRoot(0x80000005u)), u"");  // HKEY_CURRENT_CONFIG's number
}

// Each value type is stored by its setter and read back as a type and raw bytes. The key is then
// opened, and the values queried, under spellings that differ in case from the ones written.
TEST(MemoryRegistry, ValuesOfEveryKindReadBackWithTheirType) {
  MemoryRegistry reg;
  // Each setter returns the registry, so calls chain. Setting a value under a path that is not
  // there creates the path, and the empty value name stands for the key's default value.
  reg.SetString(RegRoot::kCurrentUser, u"Software\\Example", u"", u"default")
      .SetString(RegRoot::kCurrentUser, u"Software\\Example", u"Name", u"text")
      .SetExpandString(RegRoot::kCurrentUser, u"Software\\Example", u"Path", u"%TEMP%\\x")
      .SetDword(RegRoot::kCurrentUser, u"Software\\Example", u"Count", 0x01020304)
      .SetBinary(RegRoot::kCurrentUser, u"Software\\Example", u"Blob", {1, 2, 3})
      .SetMultiString(RegRoot::kCurrentUser, u"Software\\Example", u"List", {u"a", u"bc"});
  RegKey key;
  // The path is spelled in a different case from the one written, which shows that key lookup
  // ignores case.
  ASSERT_EQ(reg.OpenKey(RegRoot::kCurrentUser, u"software\\EXAMPLE", reg_access::kRead, key), RegError::kSuccess);
  struct Case {
    const char16_t* name;
    RegType type;
    std::vector<uint8_t> data;
  };
  // The DWORD 0x01020304 is stored little-endian as 4,3,2,1. The multi-string {"a","bc"} becomes
  // each string's units followed by a zero unit, then one more zero unit to end the list: 12 bytes
  // in all.
  const Case cases[] = {
      {u"", RegType::kSz, RegTextData(u"default")},
      {u"name", RegType::kSz, RegTextData(u"text")},
      {u"PATH", RegType::kExpandSz, RegTextData(u"%TEMP%\\x")},
      {u"Count", RegType::kDword, {4, 3, 2, 1}},
      {u"blob", RegType::kBinary, {1, 2, 3}},
      {u"List", RegType::kMultiSz, {'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    RegValue v;
    ASSERT_EQ(reg.QueryValue(key, c.name, &v), RegError::kSuccess) << ToUtf8(c.name);
    EXPECT_EQ(v.type, c.type) << ToUtf8(c.name);
    EXPECT_EQ(v.data, c.data) << ToUtf8(c.name);
    // A null RegValue pointer asks only whether the value exists, so nothing is copied out.
    EXPECT_EQ(reg.QueryValue(key, c.name, nullptr), RegError::kSuccess);
  }
  EXPECT_EQ(reg.QueryValue(key, u"Missing", nullptr), RegError::kFileNotFound);
  // Enumeration gives the spelling each value was set with and the order they were set in, not the
  // case used when querying.
  EXPECT_EQ(ValueNames(reg, key),
            (std::vector<std::u16string>{u"", u"Name", u"Path", u"Count", u"Blob", u"List"}));
}

// Setting "A" finds the value "a" without regard to case and replaces it where it stands. The type
// becomes DWORD, the stored name keeps its first spelling "a", and the count stays at two.
TEST(MemoryRegistry, SettingAValueAgainReplacesItInPlace) {
  MemoryRegistry reg;
  reg.SetString(RegRoot::kCurrentUser, u"K", u"a", u"1")
      .SetString(RegRoot::kCurrentUser, u"K", u"b", u"2")
      .SetDword(RegRoot::kCurrentUser, u"K", u"A", 7);
  RegKey key;
  ASSERT_EQ(reg.OpenKey(RegRoot::kCurrentUser, u"K", reg_access::kRead, key), RegError::kSuccess);
  EXPECT_EQ(ValueNames(reg, key), (std::vector<std::u16string>{u"a", u"b"}));
  RegValue v;
  ASSERT_EQ(reg.QueryValue(key, u"a", &v), RegError::kSuccess);
  EXPECT_EQ(v.type, RegType::kDword);
}

// With 200 values, V150 still replaces v150: the count stays at 200 and index 150 keeps the
// spelling "v150". The data 9999 is 0x270F, stored as 0F 27 00 00.
TEST(MemoryRegistry, ManyValuesKeepOrderAndLookup) {
  MemoryRegistry reg;
  for (int i = 0; i < 200; ++i) reg.SetDword(RegRoot::kLocalMachine, u"Big", U("v" + std::to_string(i)), uint32_t(i));
  reg.SetDword(RegRoot::kLocalMachine, u"Big", u"V150", 9999);  // past the size where lookups are indexed
  RegKey key;
  ASSERT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"Big", reg_access::kRead, key), RegError::kSuccess);
  auto names = ValueNames(reg, key);
  ASSERT_EQ(names.size(), 200u);
  EXPECT_EQ(names[150], u"v150");
  RegValue v;
  ASSERT_EQ(reg.QueryValue(key, u"v150", &v), RegError::kSuccess);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{0x0F, 0x27, 0, 0}));
}

// Subkeys are ordered by comparing their names in upper case, so "a" comes before "Alpha", and
// "Alpha" before "alpha2", because a shorter name that is a prefix of a longer one sorts first.
TEST(MemoryRegistry, SubkeysEnumerateSortedWithoutRegardToCase) {
  MemoryRegistry reg;
  // AddKey creates the intermediate "Software" key along with each child.
  for (auto name : {u"beta", u"Alpha", u"_under", u"GAMMA", u"alpha2", u"Zeta", u"a"})
    reg.AddKey(RegRoot::kLocalMachine, std::u16string(u"Software\\") + name);
  RegKey key;
  ASSERT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"Software", reg_access::kRead, key), RegError::kSuccess);
  // "_" (0x5F) sorts after the upper-cased letters, as on Windows.
  EXPECT_EQ(SubkeyNames(reg, key), (std::vector<std::u16string>{u"a", u"Alpha", u"alpha2", u"beta",
                                                                 u"GAMMA", u"Zeta", u"_under"}));
  // Out-of-order and repeated indexes give the same answers as a fresh walk.
  std::u16string name;
  // Indexes are asked for out of order and repeated. The answers still match positions in the
  // sorted list, so no call depends on the one before it.
  EXPECT_EQ(reg.EnumKey(key, 4, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, u"GAMMA");
  EXPECT_EQ(reg.EnumKey(key, 1, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, u"Alpha");
  // Seven children take indexes 0 to 6, so index 7 answers kNoMoreItems.
  EXPECT_EQ(reg.EnumKey(key, 7, 260, name), RegError::kNoMoreItems);
  // RegKey::Root gives a handle on the root itself without any OpenKey call. Its only child here
  // is the "Software" key made by AddKey.
  EXPECT_EQ(SubkeyNames(reg, RegKey::Root(RegRoot::kLocalMachine)), (std::vector<std::u16string>{u"Software"}));
}

// A name buffer of 260 units holds 259 characters plus the terminator. A 260-character name
// answers kMoreData at 260 and succeeds at 261.
TEST(MemoryRegistry, NameBufferBoundaryAnswersMoreData) {
  MemoryRegistry reg;
  std::u16string fits(259, u'k'), too_long(260, u'k');
  reg.AddKey(RegRoot::kCurrentUser, u"K\\" + fits).AddKey(RegRoot::kCurrentUser, u"K\\" + too_long);
  reg.SetDword(RegRoot::kCurrentUser, u"K", fits, 1).SetDword(RegRoot::kCurrentUser, u"K", too_long, 2);
  RegKey key;
  ASSERT_EQ(reg.OpenKey(RegRoot::kCurrentUser, u"K", reg_access::kRead, key), RegError::kSuccess);
  std::u16string name;
  // The 259-character subkey sorts first because it is a prefix of the 260-character one.
  EXPECT_EQ(reg.EnumKey(key, 0, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, fits);
  EXPECT_EQ(reg.EnumKey(key, 1, 260, name), RegError::kMoreData);
  EXPECT_EQ(reg.EnumKey(key, 1, 261, name), RegError::kSuccess);
  // Values stay in the order they were set: the name that fits is at index 0, the name that is too
  // long at index 1, and index 2 is past the end.
  EXPECT_EQ(reg.EnumValue(key, 0, 260, name), RegError::kSuccess);
  EXPECT_EQ(reg.EnumValue(key, 1, 260, name), RegError::kMoreData);
  EXPECT_EQ(reg.EnumValue(key, 2, 260, name), RegError::kNoMoreItems);
}

// QueryValue's fourth argument is a byte limit. Exactly 5198 bytes is read in full, 5199 answers
// kMoreData, and a query for existence alone succeeds whatever the size.
TEST(MemoryRegistry, QueryValueReportsMoreDataOverTheLimit) {
  MemoryRegistry reg;
  reg.SetBinary(RegRoot::kLocalMachine, u"K", u"exact", std::vector<uint8_t>(5198, 1))
      .SetBinary(RegRoot::kLocalMachine, u"K", u"over", std::vector<uint8_t>(5199, 1));
  RegKey key;
  // Opening with only kQueryValue is enough to read the key's values.
  ASSERT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"K", reg_access::kQueryValue, key), RegError::kSuccess);
  RegValue v;
  EXPECT_EQ(reg.QueryValue(key, u"exact", &v, 5198), RegError::kSuccess);
  EXPECT_EQ(v.data.size(), 5198u);
  EXPECT_EQ(reg.QueryValue(key, u"over", &v, 5198), RegError::kMoreData);
  EXPECT_EQ(reg.QueryValue(key, u"over", nullptr, 5198), RegError::kSuccess);  // only asks for existence
}

// After SetNotDeletable, asking for kAllAccess, or for a narrower set that still includes kDelete
// and kSetValue, is refused with kAccessDenied and leaves the key closed. kRead still opens the
// key. Its child is not locked: it opens with kAllAccess, and its value "v" is found as "V".
TEST(MemoryRegistry, NotDeletableKeyRefusesWritingRightsButReads) {
  MemoryRegistry reg;
  reg.SetString(RegRoot::kLocalMachine, u"Locked\\Child", u"v", u"x")
      .SetNotDeletable(RegRoot::kLocalMachine, u"Locked");
  const uint32_t delete_rights =
      reg_access::kDelete | reg_access::kQueryValue | reg_access::kSetValue | reg_access::kEnumerateSubKeys;
  RegKey key;
  EXPECT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"Locked", reg_access::kAllAccess, key), RegError::kAccessDenied);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"Locked", delete_rights, key), RegError::kAccessDenied);
  EXPECT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"Locked", reg_access::kRead, key), RegError::kSuccess);
  RegKey child;
  EXPECT_EQ(reg.OpenKey(key, u"Child", reg_access::kAllAccess, child), RegError::kSuccess);
  EXPECT_EQ(reg.QueryValue(child, u"V", nullptr), RegError::kSuccess);
}

// Covers the path forms OpenKey accepts: mixed case, a trailing separator, doubled separators, and
// a leading separator, which is refused except directly under HKEY_CLASSES_ROOT.
TEST(MemoryRegistry, OpenPathForms) {
  MemoryRegistry reg;
  reg.SetString(RegRoot::kCurrentUser, u"Software\\Example\\Sub", u"v", u"x");
  struct Case {
    const char16_t* path;
    RegError rc;
  };
  const Case cases[] = {
      {u"Software\\Example\\Sub", RegError::kSuccess},
      {u"SOFTWARE\\example\\sUB", RegError::kSuccess},
      {u"Software\\Example\\Sub\\", RegError::kSuccess},
      {u"Software\\Missing", RegError::kFileNotFound},
      {u"Software\\Example\\Sub\\Deeper", RegError::kFileNotFound},
      {u"\\Software", RegError::kBadPathname},
      // Doubled separators count once, as Wine's RegOpenKeyExW takes them.
      {u"Software\\\\Example", RegError::kSuccess},
      {u"Software\\Example\\\\\\Sub\\\\", RegError::kSuccess},
      {u"Software\\\\Missing", RegError::kFileNotFound},
  };
  // When OpenKey fails it leaves the out key closed. IsOpen checks this for each row.
  for (const auto& c : cases) {
    RegKey key;
    EXPECT_EQ(reg.OpenKey(RegRoot::kCurrentUser, c.path, reg_access::kRead, key), c.rc) << ToUtf8(c.path);
    EXPECT_EQ(key.IsOpen(), c.rc == RegError::kSuccess) << ToUtf8(c.path);
  }
  // HKEY_CLASSES_ROOT itself takes one leading separator, as Wine's
  // RegOpenKeyExW does; a key opened below it does not.
  reg.SetString(RegRoot::kClassesRoot, u"KWClass\\Tmp", u"v", u"x");
  RegKey cls, below, twice, inner;
  EXPECT_EQ(reg.OpenKey(RegRoot::kClassesRoot, u"\\kwclass\\tmp", reg_access::kRead, cls), RegError::kSuccess);
  EXPECT_EQ(reg.OpenKey(RegRoot::kClassesRoot, u"\\\\kwclass", reg_access::kRead, twice), RegError::kBadPathname);
  ASSERT_EQ(reg.OpenKey(RegRoot::kClassesRoot, u"KWClass", reg_access::kRead, below), RegError::kSuccess);
  EXPECT_EQ(reg.OpenKey(below, u"\\Tmp", reg_access::kRead, inner), RegError::kBadPathname);
  // Below an opened key, and the empty path opening the key itself again.
  RegKey example, again, sub;
  ASSERT_EQ(reg.OpenKey(RegRoot::kCurrentUser, u"Software\\Example", reg_access::kRead, example), RegError::kSuccess);
  // An empty path reopens the base key. The new handle then works as a base for opening "sub", in
  // any case, below it.
  ASSERT_EQ(reg.OpenKey(example, u"", reg_access::kRead, again), RegError::kSuccess);
  ASSERT_EQ(reg.OpenKey(again, u"sub", reg_access::kRead, sub), RegError::kSuccess);
  EXPECT_EQ(reg.QueryValue(sub, u"v", nullptr), RegError::kSuccess);
  RegKey root;
  // An empty path under a root opens the root itself, and RootValue reports which root that is.
  ASSERT_EQ(reg.OpenKey(RegRoot::kCurrentUser, u"", reg_access::kRead, root), RegError::kSuccess);
  EXPECT_EQ(root.RootValue(), RegRoot::kCurrentUser);
  // Roots stay apart; closed or foreign keys are refused.
  EXPECT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"Software", reg_access::kRead, sub), RegError::kFileNotFound);
  RegKey closed;
  // A default-constructed RegKey is closed, so it is refused with kInvalidHandle both as a base
  // for OpenKey and in QueryValue.
  EXPECT_EQ(reg.OpenKey(closed, u"Software", reg_access::kRead, sub), RegError::kInvalidHandle);
  EXPECT_EQ(reg.QueryValue(closed, u"", nullptr), RegError::kInvalidHandle);
  // A root number outside the four supported roots is refused as an invalid handle rather than
  // reported as not found.
  EXPECT_EQ(reg.OpenKey(RegRoot{0x80000005u}, u"", reg_access::kRead, sub), RegError::kInvalidHandle);
}

// Link targets are registry paths beginning with \Registry\Machine or \Registry\User, matched
// without regard to case. A link whose target is missing, lies outside that namespace, leads back
// to itself, or points into a cycle of links ends as kFileNotFound instead of an error of its own.
TEST(MemoryRegistry, LinksAreFollowedAndCyclesEndAsNotFound) {
  MemoryRegistry reg;
  reg.SetString(RegRoot::kLocalMachine, u"System\\ControlSet001\\Control", u"v", u"x")
      .AddLink(RegRoot::kLocalMachine, u"System\\CurrentControlSet", u"\\Registry\\Machine\\System\\ControlSet001")
      .AddLink(RegRoot::kCurrentUser, u"ToMachine", u"\\REGISTRY\\MACHINE")
      .AddLink(RegRoot::kLocalMachine, u"LoopA", u"\\Registry\\Machine\\LoopB")
      .AddLink(RegRoot::kLocalMachine, u"LoopB", u"\\Registry\\Machine\\LoopA")
      .AddLink(RegRoot::kLocalMachine, u"Self", u"\\Registry\\Machine\\Self\\x")
      .AddLink(RegRoot::kLocalMachine, u"Dangling", u"\\Registry\\Machine\\Nowhere")
      .AddLink(RegRoot::kLocalMachine, u"Foreign", u"C:\\not\\a\\key")
      .SetString(RegRoot::kUsers, u"S-1\\Env", u"TEMP", u"t")
      .AddLink(RegRoot::kLocalMachine, u"ToUser", u"\\Registry\\User\\S-1");
  struct Case {
    RegRoot root;
    const char16_t* path;
    RegError rc;
  };
  // The second row follows two links in turn: ToMachine leads to HKEY_LOCAL_MACHINE, and there
  // CurrentControlSet leads to ControlSet001.
  const Case cases[] = {
      {RegRoot::kLocalMachine, u"system\\currentcontrolset\\Control", RegError::kSuccess},
      {RegRoot::kCurrentUser, u"ToMachine\\System\\CurrentControlSet\\Control", RegError::kSuccess},
      {RegRoot::kLocalMachine, u"ToUser\\Env", RegError::kSuccess},
      {RegRoot::kLocalMachine, u"LoopA", RegError::kFileNotFound},
      {RegRoot::kLocalMachine, u"Self", RegError::kFileNotFound},
      {RegRoot::kLocalMachine, u"Dangling", RegError::kFileNotFound},
      {RegRoot::kLocalMachine, u"Foreign", RegError::kFileNotFound},
  };
  for (const auto& c : cases) {
    RegKey key;
    EXPECT_EQ(reg.OpenKey(c.root, c.path, reg_access::kRead, key), c.rc) << ToUtf8(c.path);
  }
  RegKey key;
  ASSERT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"System\\CurrentControlSet\\Control", reg_access::kRead, key),
            RegError::kSuccess);
  EXPECT_EQ(reg.QueryValue(key, u"v", nullptr), RegError::kSuccess);
  // The link itself is listed by its parent under its own name.
  RegKey system;
  ASSERT_EQ(reg.OpenKey(RegRoot::kLocalMachine, u"System", reg_access::kRead, system), RegError::kSuccess);
  // The link is listed as a subkey of its parent and sorted among the real keys.
  EXPECT_EQ(SubkeyNames(reg, system),
            (std::vector<std::u16string>{u"ControlSet001", u"CurrentControlSet"}));
}

// After index 0 has given "b", adding "a" changes the children to a, b, d. Index 1 answers from
// that current list and gives "b", not the "d" that a list kept from the first call would give.
TEST(MemoryRegistry, EnumerationCursorSurvivesKeysAddedLater) {
  MemoryRegistry reg;
  reg.AddKey(RegRoot::kCurrentUser, u"K\\b").AddKey(RegRoot::kCurrentUser, u"K\\d");
  RegKey key;
  ASSERT_EQ(reg.OpenKey(RegRoot::kCurrentUser, u"K", reg_access::kRead, key), RegError::kSuccess);
  std::u16string name;
  ASSERT_EQ(reg.EnumKey(key, 0, 260, name), RegError::kSuccess);
  reg.AddKey(RegRoot::kCurrentUser, u"K\\a");
  ASSERT_EQ(reg.EnumKey(key, 1, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, u"b");
}

}  // namespace
}  // namespace kestrel
