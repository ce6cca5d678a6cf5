#pragma once
// Action strings as typed values. A registry action is VERB=ROOT\key[,value];
// a file/folder action is folder\pattern with switches, or a folder with /E;
// an INI action is INIFILE=file|section[|key]. The registry reading is tried
// first; only a string it refuses is read as a file/folder action.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/registry.h"

namespace kestrel {

enum class RegVerb { kDeleteValue, kDeleteKey, kDeleteValueList, kDeleteKeyList, kEmptyKey };

struct RegVerbInfo {
  RegVerb verb;
  std::u16string_view name;  // as written, found without regard to case
  bool has_value;            // followed by "," and a value name or prefix
};

// The verbs in the order both readers try them.
inline constexpr std::array<RegVerbInfo, 5> kRegVerbs = {{
    {RegVerb::kDeleteValue, u"DELVAL", true},
    {RegVerb::kDeleteKey, u"DELKEY", false},
    {RegVerb::kDeleteValueList, u"DELLIST", true},
    {RegVerb::kDeleteKeyList, u"DELKLIST", true},
    {RegVerb::kEmptyKey, u"EMPTYKEY", false},
}};

constexpr const RegVerbInfo& InfoOf(RegVerb verb) { return kRegVerbs[size_t(verb)]; }
constexpr std::u16string_view VerbName(RegVerb verb) { return InfoOf(verb).name; }
// The verb named `name` without regard to case.
std::optional<RegVerb> FindVerbNamed(std::u16string_view name);

// The roots an action can name.
struct RegistryRoot {
  std::u16string_view name;  // as written in action strings: the full name
  RegRoot value;
  const char16_t* log_name;  // as written in the test log
};
const std::array<RegistryRoot, 4>& RegistryRoots();
// The root whose name matches without regard to case, or null.
const RegistryRoot* FindRegistryRoot(std::u16string_view name);
// The test log name of a root value; empty for anything else.
std::u16string RootLogName(RegRoot root);

// The first verb, in the order tried, that the text holds followed by "=" and
// something: the verb and the trimmed text after that "=".
struct VerbFound {
  RegVerb verb;
  std::u16string remainder;
};
std::optional<VerbFound> FindVerb(std::u16string_view text);

// A verb's remainder cut into root, key and value: a verb with a value cuts
// at the last ",", then the key part at its first "\". Each stage keeps what
// the ones before it found.
struct RegistrySplit {
  enum Stage { kNoComma, kNoBackslash, kUnknownRoot, kComplete } stage = kNoComma;
  std::u16string_view value_name;  // from kNoBackslash on; trimmed when kComplete
  std::u16string_view root_name;   // from kUnknownRoot on, as written
  std::u16string_view key_path;    // from kUnknownRoot on; trimmed when kComplete
  RegRoot root{};                  // kComplete
};
RegistrySplit SplitRemainder(std::u16string_view remainder, bool has_value);

// The switches of file/folder actions, found case-sensitively.
inline constexpr std::u16string_view kExclusionsSwitch = u"/X";
inline constexpr std::u16string_view kSubfoldersSwitch = u"/S";
inline constexpr std::u16string_view kEmptyPathSwitch = u"/E";
inline constexpr std::u16string_view kRemoveFolderSwitch = u"/R";
inline constexpr std::u16string_view kCleanSubfoldersSwitch = u"/C";
// The word an INI action starts with, found without regard to case.
inline constexpr std::u16string_view kIniKeyword = u"INIFILE";
bool StartsWithIniKeyword(std::u16string_view text);

struct RegistryAction {
  RegVerb verb = RegVerb::kDeleteValue;
  std::u16string remainder;  // after the verb's "="
  RegistrySplit::Stage stage = RegistrySplit::kNoComma;
  std::u16string root_name;
  RegRoot root{};
  std::u16string key_path;
  std::u16string value_name;
};

struct FileFolderAction {
  std::u16string whole;  // the text without its switches
  std::u16string folder;
  std::u16string pattern;  // empty for an empty-path action
  std::u16string exclusions;
  bool subfolders = false;
  bool empty_path = false;
  bool remove_folder = false;
  bool clean_subfolders = false;
};

struct IniAction {
  std::u16string file;
  std::u16string section;
  std::u16string key;  // empty: the whole section
  // What the text holds besides, as a file/folder action would read it.
  FileFolderAction as_path;
};

using TypedAction = std::variant<RegistryAction, FileFolderAction, IniAction>;

// The editor's readings of an action string.
std::optional<RegistryAction> ReadRegistryAction(std::u16string_view text);
std::optional<std::variant<FileFolderAction, IniAction>> ReadFileFolderAction(std::u16string_view text);
// Registry first, then file/folder; nullopt for no action at all.
std::optional<TypedAction> ReadTypedAction(std::u16string_view text);

}  // namespace kestrel
