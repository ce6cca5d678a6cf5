/*
 * Tests ReadTypedAction, which reads one action string as a registry, INI or file/folder action,
 * or as none. Described flattens each result into one line, so a whole table of strings can be
 * checked against expected readings. A second test checks that the registry verb table round-trips
 * between names and verbs.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "format/actions.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// A typed action in one line, to compare whole tables of them.
std::string Described(const std::optional<TypedAction>& action) {
  // An empty optional means that no kind accepted the string.
  if (!action) return "none";
  if (const auto* reg = std::get_if<RegistryAction>(&*action)) {
    // Indexed by reg->stage, so stage 0 is no comma, 1 is no backslash, 2 is unknown root and 3 is
    // complete.
    const char* stages[] = {"no comma", "no backslash", "unknown root", "complete"};
    return ToUtf8(VerbName(reg->verb)) + " " + stages[reg->stage] + " root=" + ToUtf8(reg->root_name) +
           " key=" + ToUtf8(reg->key_path) + " value=" + ToUtf8(reg->value_name);
  }
  if (const auto* ini = std::get_if<IniAction>(&*action))
    return "ini file=" + ToUtf8(ini->file) + " section=" + ToUtf8(ini->section) + " key=" + ToUtf8(ini->key);
  // Reached only when the action is neither a registry nor an INI action.
  const auto& f = std::get<FileFolderAction>(*action);
  // The four flags are appended as letters S, E, R and C, so an unset flag adds nothing.
  return "path folder=" + ToUtf8(f.folder) + " pattern=" + ToUtf8(f.pattern) + " x=" + ToUtf8(f.exclusions) +
         (f.subfolders ? " S" : "") + (f.empty_path ? " E" : "") + (f.remove_folder ? " R" : "") +
         (f.clean_subfolders ? " C" : "");
}

// The rows show that a registry string is split from the end. The last comma gives the value, so
// DELLIST keeps "Prefix" even without a backslash. Then the first backslash gives the root. A
// leading blank in the key (" Software") survives. REMOVEKEY is no verb, so that text falls to the
// file/folder reading at its last backslash.
TEST(PluginActions, EachStringReadsAsOneKind) {
  struct Case {
    std::u16string_view text;
    std::string read;
  };
  const Case cases[] = {
      {u"DELVAL=HKEY_CURRENT_USER\\Software\\A , Last ",
       "DELVAL complete root=HKEY_CURRENT_USER key=Software\\A value=Last"},
      {u"delkey = hkey_users\\S\\", "DELKEY complete root=hkey_users key=S\\ value="},
      // The verbs are tried in their order: DELVAL before DELKEY.
      {u"DELKEY=HKEY_USERS\\a,DELVAL=HKEY_USERS\\b,c", "DELVAL complete root=HKEY_USERS key=b value=c"},
      // Each stage keeps what the ones before found.
      {u"DELVAL=HKEY_USERS\\a", "DELVAL no comma root= key= value="},
      {u"DELLIST=nothing,Prefix", "DELLIST no backslash root= key= value=Prefix"},
      {u"EMPTYKEY=HKCU\\ Software ", "EMPTYKEY unknown root root=HKCU key= Software value="},
      {u"DELKLIST=HKEY_LOCAL_MACHINE\\Software,Ex", "DELKLIST complete root=HKEY_LOCAL_MACHINE key=Software value=Ex"},
      // No verb: a file/folder action when it holds a "\".
      {u"REMOVEKEY=HKEY_CURRENT_USER\\Software\\Example",
       "path folder=REMOVEKEY=HKEY_CURRENT_USER\\Software pattern=Example x="},
      {u"%APPDATA%\\Ex\\*.log /X:keep.log|a.log /S /C", "path folder=%APPDATA%\\Ex pattern=*.log x=keep.log|a.log S C"},
      {u"%TEMP%\\Ex /E /R", "path folder=%TEMP% pattern= x= E R"},
      // Switches are found case-sensitively; INIFILE without regard to case.
      {u"C:\\a\\b.txt /s", "path folder=C:\\a pattern=b.txt /s x="},
      {u"inifile=%WINDOWS%\\win.ini|Recent|File1", "ini file=%WINDOWS%\\win.ini section=Recent key=File1"},
      {u"INIFILE=%APPDATA%\\app.ini| Recent ", "ini file=%APPDATA%\\app.ini section=Recent key="},
      {u"DELVAL=", "none"},
      {u"nothing at all", "none"},
  };
  // Streams the input text so that a failing row can be identified.
  for (const Case& c : cases) EXPECT_EQ(Described(ReadTypedAction(c.text)), c.read) << ToUtf8(c.text);
}

// Each table entry must be found by its upper-cased name and map back to that name. Lookup ignores
// case ("delklist"), and unknown names give nullopt. has_value is set for the list verb and unset
// for EMPTYKEY.
TEST(PluginActions, VerbsByName) {
  for (const RegVerbInfo& info : kRegVerbs) {
    EXPECT_EQ(FindVerbNamed(ToUpper(info.name)), info.verb);
    EXPECT_EQ(InfoOf(info.verb).name, info.name);
  }
  EXPECT_EQ(FindVerbNamed(u"delklist"), RegVerb::kDeleteKeyList);
  EXPECT_EQ(FindVerbNamed(u"REMOVEKEY"), std::nullopt);
  EXPECT_TRUE(InfoOf(RegVerb::kDeleteValueList).has_value);
  EXPECT_FALSE(InfoOf(RegVerb::kEmptyKey).has_value);
}

}  // namespace
}  // namespace kestrel
