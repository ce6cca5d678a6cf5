#pragma once
// What the checker knows about the paths and keys of actions: which %NAME%
// tokens a test run can expand, which absolute paths belong to one user, and
// which folders and keys no plug-in should ever delete.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The names between pairs of "%" that look like variable names, in order.
std::vector<std::u16string> VariableNames(std::u16string_view text);
// A path variable of the test run or a variable of a default Windows environment.
bool IsKnownVariable(std::u16string_view name);

// The first absolute path inside one user's profile ("C:\Users\bob\...",
// "C:\Documents and Settings\bob\..."): where its user-specific start stands
// in the text and the variable form that replaces it.
struct UserPathMatch {
  size_t begin = 0;
  size_t end = 0;
  std::u16string replacement;
};
std::optional<UserPathMatch> FindUserSpecificPath(std::u16string_view text);

// The folder with its leading variables replaced by a typical machine's
// folders (%WINDOWS% -> C:\Windows, %APPDATA% -> C:\Users\user\AppData\Roaming).
std::u16string TypicalFolder(std::u16string_view folder);
// What deleting everything in `folder` (a typical folder) would destroy, in
// words ("the whole drive", "a whole user profile"); nullopt when nothing
// that matters.
std::optional<std::u16string> ProtectedFolder(std::u16string_view folder);
// The same for a registry key path below a root ("", "Software", ...).
std::optional<std::u16string> ProtectedKey(std::u16string_view key_path);
// True when a key list with `prefix` under `key_path` would take one of the
// protected keys (an empty prefix takes all subkeys).
bool KeyListTakesProtectedKey(std::u16string_view key_path, std::u16string_view prefix);

}  // namespace kestrel
