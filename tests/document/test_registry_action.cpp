/*
 * Tests the registry action string parser and composer. Each table row is parsed with
 * ParseRegAction into a REGACTION. For every accepted row, the verb, resolved root, root name, key
 * path, value name and has_value are compared, and ComposeRegAction must rebuild the expected
 * string from those fields. Two further tests cover the state left by a failed parse and the root
 * table's log names and lookup by name.
 */
#include <gtest/gtest.h>

#include "document/registry_action.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Shorthand so that the many current-user rows fit the table.
constexpr RegRoot kHkcu = RegRoot::kCurrentUser;

// One table row. result is 1 when the text must parse and 0 when it must be refused. The other
// fields are compared only for parsed rows, so the refused rows leave them as nullptr.
struct RegCase {
  const char16_t* text;
  int result;
  const char16_t* verb;
  RegRoot root;
  const char16_t* root_name;
  const char16_t* key_path;
  const char16_t* value_name;
  // Follows the verb, not what the text held: the DELVAL row without a comma still expects 1 with
  // an empty value name.
  bool has_value;
  const char16_t* composed;
};

// The rows show these rules. The verb is upper-cased and the blanks around it and the whole text
// are trimmed. root_name keeps its spelling while the root is matched ignoring case. An unknown
// root such as HKEY_NOWHERE still parses, with RegRoot{}. Composing writes root_name, so the text
// round-trips.
TEST(RegistryActionString, ParseAndCompose) {
  const RegCase cases[] = {
      {u"DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile", 1, u"DELVAL", kHkcu, u"HKEY_CURRENT_USER",
       u"Software\\Example\\Recent", u"LastFile", 1, u"DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile"},
      {u"  delkey = HKEY_CURRENT_USER\\Software\\Example  ", 1, u"DELKEY", kHkcu, u"HKEY_CURRENT_USER",
       u"Software\\Example", u"", 0, u"DELKEY=HKEY_CURRENT_USER\\Software\\Example"},
      // The last comma splits: key paths may hold commas, value names may not.
      {u"DELVAL=HKEY_CURRENT_USER\\Software\\A,B,C", 1, u"DELVAL", kHkcu, u"HKEY_CURRENT_USER", u"Software\\A,B", u"C",
       1, u"DELVAL=HKEY_CURRENT_USER\\Software\\A,B,C"},
      {u"DELKEY=hkey_users\\Example", 1, u"DELKEY", RegRoot::kUsers, u"hkey_users", u"Example", u"", 0,
       u"DELKEY=hkey_users\\Example"},
      {u"DELKEY=HKEY_CURRENT_USER\\", 1, u"DELKEY", kHkcu, u"HKEY_CURRENT_USER", u"", u"", 0,
       u"DELKEY=HKEY_CURRENT_USER\\"},
      {u"EMPTYKEY=HKEY_LOCAL_MACHINE\\Software\\Example", 1, u"EMPTYKEY", RegRoot::kLocalMachine, u"HKEY_LOCAL_MACHINE",
       u"Software\\Example", u"", 0, u"EMPTYKEY=HKEY_LOCAL_MACHINE\\Software\\Example"},
      {u"DELKEY=HKEY_NOWHERE\\Example", 1, u"DELKEY", RegRoot{}, u"HKEY_NOWHERE", u"Example", u"", 0,
       u"DELKEY=HKEY_NOWHERE\\Example"},
      {u"dellist=HKEY_CLASSES_ROOT\\K , Temp ", 1, u"DELLIST", RegRoot::kClassesRoot, u"HKEY_CLASSES_ROOT", u"K",
       u"Temp", 1, u"DELLIST=HKEY_CLASSES_ROOT\\K,Temp"},
      // Verb precedence: DELVAL is tried first wherever it stands.
      {u"DELKEY=HKEY_CURRENT_USER\\x DELVAL=HKEY_USERS\\a,b", 1, u"DELVAL", RegRoot::kUsers, u"HKEY_USERS", u"a", u"b",
       1, u"DELVAL=HKEY_USERS\\a,b"},
      // The split stops early: still a registry action, fields left empty.
      {u"DELVAL=HKEY_CURRENT_USER\\NoComma", 1, u"DELVAL", RegRoot{}, u"", u"", u"", 1, u"DELVAL=\\,"},
      {u"DELKEY=NoBackslash", 1, u"DELKEY", RegRoot{}, u"", u"", u"", 0, u"DELKEY=\\"},
      {u"DELVAL=", 0, nullptr, RegRoot{}, nullptr, nullptr, nullptr, 0, nullptr},
      {u"   ", 0, nullptr, RegRoot{}, nullptr, nullptr, nullptr, 0, nullptr},
      {u"C:\\Temp\\*.tmp /S", 0, nullptr, RegRoot{}, nullptr, nullptr, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Names the input text in any failure message, since all rows run in one test.
    SCOPED_TRACE(ToUtf8(c.text));
    REGACTION a;
    // An ASSERT failure returns from the whole test, so the rows after a wrong accept or refuse go
    // unchecked.
    ASSERT_EQ(ParseRegAction(c.text, a), c.result != 0);
    // Refused rows hold nullptr fields, which must not be compared.
    if (!c.result) continue;
    EXPECT_EQ(a.verb, c.verb);
    EXPECT_EQ(a.root, c.root);
    EXPECT_EQ(a.root_name, c.root_name);
    EXPECT_EQ(a.key_path, c.key_path);
    EXPECT_EQ(a.value_name, c.value_name);
    EXPECT_EQ(a.has_value, c.has_value);
    // Composes from the parsed fields alone. That is why the rows that stopped early give
    // "DELVAL=\\," and "DELKEY=\\".
    EXPECT_EQ(ComposeRegAction(a), c.composed);
  }
}

// After "DELVAL=" fails, verb holds EMPTYKEY, the verb tried last, and remainder is empty. A
// caller must check the return value before trusting verb.
TEST(RegistryActionString, FailedParseLeavesVerbAtLastTried) {
  REGACTION a;
  EXPECT_FALSE(ParseRegAction(u"DELVAL=", a));
  EXPECT_EQ(a.verb, u"EMPTYKEY");
  EXPECT_TRUE(a.remainder.empty());
}

// Known roots log in mixed case and RegRoot{} logs as empty. FindRegistryRoot ignores case but
// takes only full names, so the short form HKCU is not found.
TEST(RegistryActionString, RootTableLogNames) {
  EXPECT_EQ(RootLogName(RegRoot::kLocalMachine), u"Hkey_Local_Machine");
  EXPECT_EQ(RootLogName(RegRoot{}), u"");
  ASSERT_NE(FindRegistryRoot(u"Hkey_Classes_Root"), nullptr);
  EXPECT_EQ(FindRegistryRoot(u"HKCU"), nullptr);
}

}  // namespace
}  // namespace kestrel
