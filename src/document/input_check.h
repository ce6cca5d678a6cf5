#pragma once
// What the editor's dialogs may hand on. An action string has no quoting or
// escaping, so some inputs cannot be stored as typed: the action composed
// from them would read back from the file as another action, or as none.
// Such an input is refused with a message that names the field to fix and
// says why; the dialog stays open.

#include <optional>
#include <string>
#include <string_view>

#include "document/disk_action.h"
#include "document/registry_action.h"
#include "platform/result.h"

namespace kestrel {

// The dialog field a refusal names.
enum class InputField {
  kKey,            // registry key path
  kValueName,      // "Delete value"
  kValuesPrefix,   // "Delete value list"
  kSubkeysPrefix,  // "Delete subkey list"
  kPath,           // path to the file/folder (for an INI action: the folder of the INI file)
  kPattern,
  kExclusions,
  kIniFilename,
  kSection,
  kIniKey,
};

struct InputRefusal {
  InputField field;
  std::u16string message;
};

// A key path that begins with a root key as a registry editor writes it: the
// full name or the abbreviation, then "\" (blanks before it are passed over).
struct RootPrefix {
  const RegistryRoot* root = nullptr;  // null: a root plug-ins cannot name
  std::u16string written;              // the name as it stands in the key path
  size_t length = 0;                   // up to and with the "\"
};
std::optional<RootPrefix> FindRootPrefix(std::u16string_view key_path);

// Checks a record as the registry action dialog fills it: the root name is one
// of the table, key path and value name are trimmed.
std::optional<InputRefusal> CheckRegAction(const REGACTION& action);
// Checks a record as the file/folder action dialog fills it. Ends of fields
// that composing trims anyway (a "\" before the pattern) are not refused.
std::optional<InputRefusal> CheckDiskAction(const DISKACTION& action);

// Whether a group name can be stored in a group line as typed; when not,
// why. The name is the text as typed, blanks at its ends included.
Result<void> GroupNameFits(std::u16string_view name);

}  // namespace kestrel
