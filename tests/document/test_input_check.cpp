/*
 * Tests the checks run on dialog records before they are saved as plug-in lines. CheckRegAction
 * and CheckDiskAction give no refusal when the record's composed line would read back as entered.
 * Otherwise the refusal names the dialog field to blame and a message. Every accepted case is
 * composed again, and its line is checked to read back unchanged. FindRootPrefix finds a root key
 * written at the start of a key, and GroupNameFits checks a group name.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/action_text.h"
#include "document/input_check.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Built from a count and a character, because a string literal would end at the NUL.
const std::u16string kNul(1, u'\0');

// What a refusal came to, for comparing: the field's number and the message.
std::string Outcome(const std::optional<InputRefusal>& refusal) {
  if (!refusal) return "accepted";
  // The field is printed as its enum number, so a refusal compares as one string.
  return std::to_string(int(refusal->field)) + ": " + ToUtf8(refusal->message);
}

std::string Refused(InputField field, const std::string& message) {
  return std::to_string(int(field)) + ": " + message;
}

// Builds a dialog record with no parsing. The root defaults to HKEY_CURRENT_USER.
REGACTION Reg(const char16_t* verb, std::u16string key, std::u16string value = u"",
              const char16_t* root = u"HKEY_CURRENT_USER") {
  REGACTION r;
  r.verb = verb;
  r.root_name = root;
  r.key_path = std::move(key);
  r.value_name = std::move(value);
  return r;
}

struct RegCase {
  const char* name;
  REGACTION action;
  std::string expected;
};

TEST(InputCheck, RegistryActionsThatWouldNotReadBackAreRefusedNamingTheField) {
  const std::string comma =
      " cannot hold \",\": the plug-in file would read the text before the last comma as part of the key.";
  const std::string below = "\": choose the root key in the list and give the key below it.";
  // Only the part after the last comma is read as the value, so commas are refused in the value
  // field but allowed in the key. Key actions ignore any leftover value name. The value field's
  // label follows the verb. A verb name is matched case-insensitively, and it is refused when a
  // "=" comes after it, even in the value. The refusal is blamed on the field holding the verb.
  const RegCase cases[] = {
      {"plain value", Reg(u"DELVAL", u"Software\\Example", u"Last"), "accepted"},
      {"comma in the key is fine", Reg(u"DELVAL", u"Software\\A,B", u"C"), "accepted"},
      {"empty value name", Reg(u"DELVAL", u"Software\\A,B"), "accepted"},
      {"comma in a key without value part", Reg(u"DELKEY", u"Soft,ware"), "accepted"},
      {"old value name of a key action is not looked at", Reg(u"EMPTYKEY", u"Software", u"a,b"), "accepted"},
      {"verb without \"=\" after it", Reg(u"EMPTYKEY", u"Software\\DelKey"), "accepted"},
      {"comma in value name", Reg(u"DELVAL", u"Software", u"a,b"),
       Refused(InputField::kValueName, "Value name" + comma)},
      {"comma in values prefix", Reg(u"DELLIST", u"Software", u"Mru,"),
       Refused(InputField::kValuesPrefix, "\"Values start with\" field" + comma)},
      {"comma in subkeys prefix", Reg(u"DELKLIST", u"Software", u",x"),
       Refused(InputField::kSubkeysPrefix, "\"Subkeys start with\" field" + comma)},
      {"abbreviated root", Reg(u"DELKEY", u"HKCU\\Software"),
       Refused(InputField::kKey, "Key cannot start with \"HKCU\\" + below)},
      {"full root name", Reg(u"DELKEY", u"hkey_local_machine\\Software"),
       Refused(InputField::kKey, "Key cannot start with \"hkey_local_machine\\" + below)},
      {"root no plug-in can name", Reg(u"DELKEY", u"HKCC\\Software"),
       Refused(InputField::kKey,
               "Key cannot start with \"HKCC\\\": a plug-in can only name the roots "
               "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_USERS.")},
      {"its full name", Reg(u"DELKEY", u"HKEY_CURRENT_CONFIG\\System"),
       Refused(InputField::kKey,
               "Key cannot start with \"HKEY_CURRENT_CONFIG\\\": a plug-in can only name the roots "
               "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_USERS.")},
      {"a root of older systems", Reg(u"DELKEY", u"HKEY_DYN_DATA\\Config Manager"),
       Refused(InputField::kKey,
               "Key cannot start with \"HKEY_DYN_DATA\\\": a plug-in can only name the roots "
               "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_USERS.")},
      {"a root alone", Reg(u"DELKEY", u"HKU"),
       Refused(InputField::kKey,
               "Key cannot be the root key \"HKU\" alone: choose the root key in the list and "
               "give the key below it.")},
      {"root name inside the path is a key name", Reg(u"DELKEY", u"Software\\HKCU\\x"), "accepted"},
      {"line break in the key", Reg(u"DELKEY", u"Soft\nware"),
       Refused(InputField::kKey,
               "Key cannot hold line breaks or NUL characters: a plug-in file keeps each action "
               "on one line.")},
      {"NUL in the value name", Reg(u"DELVAL", u"Software", u"a" + kNul),
       Refused(InputField::kValueName,
               "Value name cannot hold line breaks or NUL characters: a plug-in file keeps "
               "each action on one line.")},
      {"an earlier verb with \"=\" in the key", Reg(u"EMPTYKEY", u"Software\\DelKey=1"),
       Refused(InputField::kKey,
               "Key cannot hold \"DELKEY\" with a \"=\" after it: the plug-in file would read "
               "another kind of action.")},
      {"\"=\" in the value after a verb in the key", Reg(u"DELKLIST", u"Software\\dellist", u"a=b"),
       Refused(InputField::kKey,
               "Key cannot hold \"DELLIST\" with a \"=\" after it: the plug-in file would read "
               "another kind of action.")},
      {"a verb in the value", Reg(u"DELKLIST", u"Software", u"DelVal=x"),
       Refused(InputField::kSubkeysPrefix,
               "\"Subkeys start with\" field cannot hold \"DELVAL\" with a \"=\" after "
               "it: the plug-in file would read another kind of action.")},
  };
  for (const RegCase& c : cases) {
    EXPECT_EQ(Outcome(CheckRegAction(c.action)), c.expected) << c.name;
    // Whatever is accepted is saved as shown.
    if (c.expected == "accepted") {
      // An accepted record composes to a line that parses back to the same key path.
      const ParsedAction back = ParseAction(ComposeRegAction(c.action));
      EXPECT_EQ(back.reg.key_path, c.action.key_path) << c.name;
    }
  }
}

TEST(InputCheck, RootPrefixesAreFoundAsARegistryEditorWritesThem) {
  struct Case {
    const char16_t* key;
    const char16_t* root;  // null: none found
    size_t length;
  };
  // The length runs from the start of the text through the backslash, with leading blanks
  // included. "  HKEY_USERS\\" is 2 + 11 = 13. A root without a backslash, one not at the start,
  // or one followed by other letters is not found.
  const Case cases[] = {
      {u"HKCU\\Software", u"HKEY_CURRENT_USER", 5},      {u"hklm\\x", u"HKEY_LOCAL_MACHINE", 5},
      {u"HKCR\\.txt", u"HKEY_CLASSES_ROOT", 5},          {u"HKU\\.DEFAULT", u"HKEY_USERS", 4},
      {u"  HKEY_USERS\\S-1", u"HKEY_USERS", 13},         {u"HKCU", nullptr, 0},
      {u"Software\\HKCU", nullptr, 0},                   {u"HKCUx\\y", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<RootPrefix> prefix = FindRootPrefix(c.key);
    ASSERT_EQ(prefix.has_value(), c.root != nullptr) << ToUtf8(c.key);
    if (!prefix) continue;
    ASSERT_NE(prefix->root, nullptr);
    EXPECT_EQ(std::u16string(prefix->root->name), c.root);
    EXPECT_EQ(prefix->length, c.length) << ToUtf8(c.key);
  }
  // A root that no plug-in can name is still found. It comes back with a null root and with the
  // text as written.
  const std::optional<RootPrefix> config = FindRootPrefix(u"HKCC\\System");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->root, nullptr);
  EXPECT_EQ(config->written, u"HKCC");
}

// Always sets subfolders, so these records compose with /S.
DISKACTION Files(std::u16string folder, std::u16string pattern, std::u16string exclusions = u"") {
  DISKACTION d;
  d.folder = std::move(folder);
  d.pattern = std::move(pattern);
  d.exclusions = std::move(exclusions);
  d.subfolders = 1;
  return d;
}

// A whole path with /E and /R set.
DISKACTION Empty(std::u16string whole) {
  DISKACTION d;
  d.whole = std::move(whole);
  d.empty_path = 1;
  d.remove_folder = 1;
  return d;
}

// The kind "INIFILE" makes the record an INI action.
DISKACTION Ini(std::u16string file, std::u16string section, std::u16string key = u"") {
  DISKACTION d;
  d.kind = u"INIFILE";
  d.ini_file = std::move(file);
  d.ini_section = std::move(section);
  d.ini_key = std::move(key);
  return d;
}

struct DiskCase {
  const char* name;
  DISKACTION action;
  std::string expected;
};

TEST(InputCheck, FileFolderActionsThatWouldNotReadBackAreRefusedNamingTheField) {
  auto switch_in = [](const std::string& label, const std::string& sw) {
    return label + " cannot hold \"" + sw + "\": the plug-in file would read it as a switch of the action.";
  };
  const std::string bar = " cannot hold \"|\": the plug-in file separates INI file, section and key with it.";
  // Blanks are refused only in exclusions, since the list ends at the first blank. A pattern may
  // start with a backslash but not hold one later. "/S", "/X", "/E", "/C" and "/R" count as
  // switches in the path, pattern, section or key, but not in the exclusions. "|" is refused in
  // the INI folder, file and section, yet allowed in the key. A bare drive, a path beginning
  // "inifile", and a trailing blank in an INI key are refused.
  const DiskCase cases[] = {
      {"files", Files(u"%APPDATA%\\Example\\Logs", u"*.log|*.tmp", u"keep.log|a*.tmp"), "accepted"},
      {"blanks inside names", Files(u"C:\\Program Files\\App", u"my file.txt"), "accepted"},
      {"leading backslash of the pattern goes anyway", Files(u"C:\\T", u"\\*.tmp"), "accepted"},
      {"switches inside the exclusions", Files(u"C:\\T", u"*.tmp", u"a/Sb|c/X:d"), "accepted"},
      {"empty folder", Empty(u"C:\\Temp\\Cache"), "accepted"},
      {"INI key", Ini(u"C:\\App\\app.ini", u"Recent", u"File|1"), "accepted"},
      {"INI section", Ini(u"%APPDATA%\\App\\app.ini", u"Options"), "accepted"},
      {"exclusions with a blank", Files(u"C:\\T", u"*.tmp", u"my file.txt"),
       Refused(InputField::kExclusions, "\"But exclude files whose names match\" field cannot hold blanks: the "
                                        "plug-in file ends the list at the first blank.")},
      {"exclusion items around blanks", Files(u"C:\\T", u"*.tmp", u"a.txt | b.txt"),
       Refused(InputField::kExclusions, "\"But exclude files whose names match\" field cannot hold blanks: the "
                                        "plug-in file ends the list at the first blank.")},
      {"backslash in the pattern", Files(u"C:\\T", u"sub\\*.tmp"),
       Refused(InputField::kPattern, "Pattern cannot hold \"\\\": the plug-in file would read the text before it "
                                     "as part of the path.")},
      {"switch in the path", Files(u"C:\\a/Sb", u"*.tmp"), Refused(InputField::kPath, switch_in("Path", "/S"))},
      {"exclusion switch in the pattern", Files(u"C:\\T", u"*.tmp/X:a"),
       Refused(InputField::kPattern, switch_in("Pattern", "/X"))},
      {"switch in an emptied folder", Empty(u"C:\\x /E"), Refused(InputField::kPath, switch_in("Path", "/E"))},
      {"switch in an INI section", Ini(u"C:\\App\\app.ini", u"Options/Colors"),
       Refused(InputField::kSection, switch_in("Section", "/C"))},
      {"switch in an INI key", Ini(u"C:\\App\\app.ini", u"S", u"a/R"),
       Refused(InputField::kIniKey, switch_in("Key", "/R"))},
      {"bar in the INI section", Ini(u"C:\\App\\app.ini", u"a|b"), Refused(InputField::kSection, "Section" + bar)},
      {"bar in the INI file name", Ini(u"C:\\App\\a|b.ini", u"S"),
       Refused(InputField::kIniFilename, "Ini filename" + bar)},
      {"bar in the INI folder", Ini(u"C:\\A|B\\a.ini", u"S"), Refused(InputField::kPath, "Path" + bar)},
      {"drive alone to empty", Empty(u"C:"),
       Refused(InputField::kPath, "Path needs a \"\\\" (such as C:\\Temp): without one the plug-in file would hold "
                                  "no action.")},
      {"path read as INI action", Files(u"inifile\\x", u"*.ini"),
       Refused(InputField::kPath, "Path cannot begin with \"INIFILE\": the plug-in file would read an INI action.")},
      {"registry verb in the path", Files(u"C:\\DelVal=x", u"*.tmp"),
       Refused(InputField::kPath, "Path cannot hold \"DELVAL\" with a \"=\" after it: the plug-in file would read a "
                                  "registry action.")},
      {"registry verb in the INI key", Ini(u"C:\\App\\app.ini", u"S", u"EmptyKey=1"),
       Refused(InputField::kIniKey, "Key cannot hold \"EMPTYKEY\" with a \"=\" after it: the plug-in file would "
                                    "read a registry action.")},
      {"line break in the pattern", Files(u"C:\\T", u"a\r\nb"),
       Refused(InputField::kPattern, "Pattern cannot hold line breaks or NUL characters: a plug-in file keeps each "
                                     "action on one line.")},
      {"NUL in the section", Ini(u"C:\\App\\app.ini", u"S" + kNul),
       Refused(InputField::kSection, "Section cannot hold line breaks or NUL characters: a plug-in file keeps each "
                                     "action on one line.")},
      {"trailing blank of an INI key", Ini(u"C:\\App\\app.ini", u"S", u"Key "),
       Refused(InputField::kIniKey, "Key would not read back from the plug-in file as shown.")},
  };
  for (const DiskCase& c : cases) {
    EXPECT_EQ(Outcome(CheckDiskAction(c.action)), c.expected) << c.name;
    if (c.expected == "accepted") {
      // Compose trims and rewrites the record it is given, so a copy of the const case is used.
      DISKACTION copy = c.action;
      const std::u16string composed = ComposeDiskAction(copy);
      // An accepted line must come back from SavedActionText unchanged.
      EXPECT_EQ(SavedActionText(composed), composed) << c.name;
    }
  }
}

TEST(InputCheck, GroupNamesMustFitInAGroupLine) {
  // Blanks, commas and "=" are allowed. "<" and ">" are refused, and so are line breaks and NUL;
  // Why() gives the message.
  EXPECT_TRUE(GroupNameFits(u" Spaced name "));
  EXPECT_TRUE(GroupNameFits(u"a, b = c"));
  for (const std::u16string name : {u"a<b", u"Tmp>", u"<0>"})
    EXPECT_EQ(GroupNameFits(name).Why(), "A group name cannot contain \"<\" or \">\".") << ToUtf8(name);
  for (const std::u16string& name : {std::u16string(u"two\nlines"), std::u16string(u"cr\r"), u"n" + kNul})
    EXPECT_EQ(GroupNameFits(name).Why(), "A group name cannot hold line breaks or NUL characters.");
}

}  // namespace
}  // namespace kestrel
