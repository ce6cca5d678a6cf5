/*
 * Turns action strings into typed registry, file/folder or INI actions. ReadTypedAction first
 * tries ReadRegistryAction, which needs FindVerb to find a verb followed by "=". SplitRemainder
 * then cuts the rest into value name, root and key, recording how far it got as a stage. Only text
 * with no such verb goes on to ReadFileFolderAction. That reader strips the switches with
 * TakeSwitches and splits the rest at its last backslash. When the text starts with the INI
 * keyword, it reads file, section and key from the bar-separated value and keeps the file/folder
 * reading inside the INI action.
 */
#include "format/actions.h"

#include "format/switches.h"
#include "platform/text.h"

namespace kestrel {

std::optional<RegVerb> FindVerbNamed(std::u16string_view name) {
  for (const RegVerbInfo& info : kRegVerbs)
    if (EqualsNoCase(name, info.name)) return info.verb;
  return std::nullopt;
}

const std::array<RegistryRoot, 4>& RegistryRoots() {
  // Built once, on the first call; the entries' order is the order FindRegistryRoot and
  // RootLogName search them.
  static const std::array<RegistryRoot, 4> roots = {{
      {RegRootFullName(RegRoot::kClassesRoot), RegRoot::kClassesRoot, u"Hkey_Classes_Root"},
      {RegRootFullName(RegRoot::kCurrentUser), RegRoot::kCurrentUser, u"Hkey_Current_User"},
      {RegRootFullName(RegRoot::kLocalMachine), RegRoot::kLocalMachine, u"Hkey_Local_Machine"},
      {RegRootFullName(RegRoot::kUsers), RegRoot::kUsers, u"Hkey_Users"},
  }};
  return roots;
}

const RegistryRoot* FindRegistryRoot(std::u16string_view name) {
  for (const auto& root : RegistryRoots())
    if (EqualsNoCase(name, root.name)) return &root;
  return nullptr;
}

std::u16string RootLogName(RegRoot root) {
  for (const auto& r : RegistryRoots())
    if (r.value == root) return r.log_name;
  return {};
}

std::optional<VerbFound> FindVerb(std::u16string_view text) {
  for (const RegVerbInfo& info : kRegVerbs) {
    // An empty remainder, whether the verb is absent or nothing follows it, moves on to the next
    // verb, so the order of kRegVerbs decides which verb wins.
    std::u16string remainder = ValueAfterKeyword(text, info.name);
    if (!remainder.empty()) return VerbFound{info.verb, std::move(remainder)};
  }
  return std::nullopt;
}

RegistrySplit SplitRemainder(std::u16string_view remainder, bool has_value) {
  RegistrySplit split;
  std::u16string_view key_part = remainder;
  if (has_value) {
    // The value name is cut at the last comma, so a key path may hold commas but a value name
    // cannot. Without a comma, the split stays at kNoComma with nothing filled. For example,
    // "R\a\b,c" gives value "c", root "R" and key "a\b".
    const size_t comma = remainder.rfind(u',');
    if (comma == std::u16string_view::npos) return split;
    split.value_name = remainder.substr(comma + 1);
    key_part = remainder.substr(0, comma);
  }
  split.stage = RegistrySplit::kNoBackslash;
  // The root ends at the first backslash; any later backslashes stay in the key path.
  const size_t slash = key_part.find(u'\\');
  if (slash == std::u16string_view::npos) return split;
  split.stage = RegistrySplit::kUnknownRoot;
  split.root_name = key_part.substr(0, slash);
  split.key_path = key_part.substr(slash + 1);
  const RegistryRoot* root = FindRegistryRoot(split.root_name);
  // An unknown root stops at kUnknownRoot, with root_name and key_path left untrimmed.
  if (!root) return split;
  split.stage = RegistrySplit::kComplete;
  split.root = root->value;
  // Trimming happens only at kComplete. All three parts are views into remainder, so remainder
  // must outlive the split.
  split.key_path = TrimView(split.key_path);
  split.value_name = TrimView(split.value_name);
  return split;
}

bool StartsWithIniKeyword(std::u16string_view text) { return StartsWithNoCase(text, kIniKeyword); }

std::optional<RegistryAction> ReadRegistryAction(std::u16string_view text) {
  const std::u16string trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  std::optional<VerbFound> found = FindVerb(trimmed);
  if (!found) return std::nullopt;
  RegistryAction action;
  action.verb = found->verb;
  action.remainder = std::move(found->remainder);
  // The split's views point into action.remainder. Copying them into the action's own strings
  // before returning keeps the result valid after action is moved.
  const RegistrySplit split = SplitRemainder(action.remainder, InfoOf(action.verb).has_value);
  action.stage = split.stage;
  action.value_name = split.value_name;
  action.root_name = split.root_name;
  action.key_path = split.key_path;
  action.root = split.root;
  return action;
}

namespace {

// Removes every occurrence of `token`, scanning the text once from the left;
// true when there was one.
bool RemoveAll(std::u16string& text, std::u16string_view token) {
  if (token.empty() || text.find(token) == std::u16string::npos) return false;
  std::u16string out;
  out.reserve(text.size());
  size_t from = 0;
  // Each match is skipped by its full length, so matches never overlap. For example, removing "/S"
  // from "a/Sb/S" leaves "ab".
  for (size_t at; (at = text.find(token, from)) != std::u16string::npos; from = at + token.size())
    out.append(text, from, at - from);
  out.append(text, from, std::u16string::npos);
  text = std::move(out);
  return true;
}

}  // namespace

FileSwitches TakeSwitches(std::u16string& text) {
  FileSwitches switches;
  // The exclusions switch carries its list up to the next space. The whole token, switch included,
  // is removed wherever it occurs. The list is what follows the token's first colon, or the whole
  // token when it has none. For example, "C:\d\*.tmp /X:a.tmp" gives exclusions "a.tmp".
  if (const size_t x = text.find(kExclusionsSwitch); x != std::u16string::npos) {
    const size_t end = text.find(u' ', x);
    const std::u16string token = text.substr(x, end == std::u16string::npos ? std::u16string::npos : end - x);
    RemoveAll(text, token);
    const size_t colon = token.find(u':');
    switches.exclusions = colon == std::u16string::npos ? token : token.substr(colon + 1);
  }
  // The other switches are removed after /X, so switch letters inside the exclusion list are
  // already gone. Matches are case-sensitive and found anywhere in the text, not only as separate
  // words.
  switches.subfolders = RemoveAll(text, kSubfoldersSwitch);
  switches.empty_path = RemoveAll(text, kEmptyPathSwitch);
  switches.remove_folder = RemoveAll(text, kRemoveFolderSwitch);
  switches.clean_subfolders = RemoveAll(text, kCleanSubfoldersSwitch);
  return switches;
}

std::optional<std::variant<FileFolderAction, IniAction>> ReadFileFolderAction(std::u16string_view text) {
  std::u16string s = Trim(text);
  FileFolderAction action;
  FileSwitches switches = TakeSwitches(s);
  action.exclusions = std::move(switches.exclusions).value_or(std::u16string());
  action.subfolders = switches.subfolders;
  action.empty_path = switches.empty_path;
  action.remove_folder = switches.remove_folder;
  action.clean_subfolders = switches.clean_subfolders;

  // Trimmed again because removing the switches leaves their spaces behind.
  s = Trim(s);
  const size_t slash = s.rfind(u'\\');
  // Text without any backslash is no action at all, INI or not.
  if (slash == std::u16string::npos) return std::nullopt;
  action.whole = s;
  // With /E, the pattern stays empty and the folder is everything before the last backslash.
  if (!action.empty_path) action.pattern = s.substr(slash + 1);
  action.folder = s.substr(0, slash);
  if (!StartsWithIniKeyword(s)) return action;

  IniAction ini;
  const std::u16string value = ValueAfterKeyword(s, kIniKeyword);
  std::u16string_view rest = value;
  // The value reads file|section|key. With one bar it is file|section, and with none the whole
  // value is the section and the file stays empty. Only the key is kept untrimmed. For example,
  // "x.ini|Sec|Key" gives file "x.ini", section "Sec" and key "Key".
  if (const size_t bar = rest.find(u'|'); bar != std::u16string_view::npos) {
    ini.file = Trim(rest.substr(0, bar));
    rest = rest.substr(bar + 1);
  }
  if (const size_t bar = rest.find(u'|'); bar != std::u16string_view::npos) {
    ini.section = Trim(rest.substr(0, bar));
    ini.key = rest.substr(bar + 1);
  } else {
    ini.section = Trim(rest);
  }
  // The path reading kept inside the INI action has no pattern.
  action.pattern.clear();
  ini.as_path = std::move(action);
  return ini;
}

std::optional<TypedAction> ReadTypedAction(std::u16string_view text) {
  // A found verb wins even when the split stopped early; the action's stage then tells how far it
  // got.
  if (std::optional<RegistryAction> reg = ReadRegistryAction(text)) return TypedAction(std::move(*reg));
  if (auto disk = ReadFileFolderAction(text)) {
    if (auto* ini = std::get_if<IniAction>(&*disk)) return TypedAction(std::move(*ini));
    return TypedAction(std::get<FileFolderAction>(std::move(*disk)));
  }
  return std::nullopt;
}

}  // namespace kestrel
