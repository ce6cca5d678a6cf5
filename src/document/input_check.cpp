/*
 * Checks what an action dialog holds before it is stored, so that the plug-in file would read the
 * action back exactly as shown. Each check first refuses line breaks and NULs in the fields, then
 * text the file format reads as structure: root prefixes, commas, switches, "|", backslashes and
 * blanks. It then composes the action string, parses it back with ParseAction and compares the
 * result field by field. A refusal names the field to blame and a message that starts with that
 * field's label. GroupNameFits does the same for group names.
 */
#include "document/input_check.h"

#include <array>
#include <vector>

#include "document/action_text.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// The length is given so the NUL is part of the view; a bare literal would end before it.
constexpr std::u16string_view kLineBreaks(u"\r\n\0", 3);

// nullptr when no entry of RegistryRoots has that value.
const RegistryRoot* RootOfValue(RegRoot value) {
  for (const RegistryRoot& root : RegistryRoots())
    if (root.value == value) return &root;
  return nullptr;
}

struct Field {
  InputField id;
  std::u16string_view text;
};

std::u16string Label(InputField field) {
  switch (field) {
    case InputField::kKey: return u"Key";
    case InputField::kValueName: return u"Value name";
    case InputField::kValuesPrefix: return u"\"Values start with\" field";
    case InputField::kSubkeysPrefix: return u"\"Subkeys start with\" field";
    case InputField::kPath: return u"Path";
    case InputField::kPattern: return u"Pattern";
    case InputField::kExclusions: return u"\"But exclude files whose names match\" field";
    case InputField::kIniFilename: return u"Ini filename";
    case InputField::kSection: return u"Section";
    case InputField::kIniKey: return u"Key";
  }
  // Reached only for a value outside the listed enumerators, which then gives an empty label.
  return {};
}

// The message is the label followed directly by `why`, so each `why` begins with a blank.
InputRefusal Refuse(InputField field, std::u16string_view why) { return {field, Label(field) + std::u16string(why)}; }

// Fields are checked in order, and the first field with a CR, LF or NUL is the one refused.
std::optional<InputRefusal> LineBreaks(const std::vector<Field>& fields) {
  for (const Field& f : fields)
    if (f.text.find_first_of(kLineBreaks) != std::u16string_view::npos)
      return Refuse(f.id, u" cannot hold line breaks or NUL characters: a plug-in file keeps each action on one line.");
  return std::nullopt;
}

// The field that holds the verb a reading took from the middle of the string.
InputRefusal StolenByVerb(const std::vector<Field>& fields, std::u16string_view verb, std::u16string_view what) {
  // Matching ignores case. When no field holds the verb, the first field gets the general message;
  // callers always pass at least one field.
  const std::u16string upper_verb = ToUpper(verb);
  for (const Field& f : fields)
    if (ToUpper(f.text).find(upper_verb) != std::u16string::npos)
      return Refuse(f.id, u" cannot hold \"" + upper_verb + u"\" with a \"=\" after it: the plug-in file would read " +
                              std::u16string(what) + u".");
  return Refuse(fields.front().id, u" would not read back from the plug-in file as shown.");
}

InputRefusal NotAsShown(InputField field) {
  return Refuse(field, u" would not read back from the plug-in file as shown.");
}

// An unknown verb falls back to the value-name field.
InputField ValueField(std::u16string_view verb) {
  const std::optional<RegVerb> found = FindVerbNamed(verb);
  if (found == RegVerb::kDeleteValueList) return InputField::kValuesPrefix;
  if (found == RegVerb::kDeleteKeyList) return InputField::kSubkeysPrefix;
  return InputField::kValueName;
}

}  // namespace

// Leading blanks are skipped, and the text up to the first backslash is looked up as a root name.
// For u"  NAME\\Sub", with NAME a known root name, `written` is NAME and the offset is 7, just
// past the backslash. `root` is null when the name maps to RegRoot{} or to a value missing from
// RegistryRoots.
std::optional<RootPrefix> FindRootPrefix(std::u16string_view key_path) {
  size_t start = 0;
  while (start < key_path.size() && IsBlank(key_path[start])) ++start;
  const size_t slash = key_path.find(u'\\', start);
  if (slash == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view written = key_path.substr(start, slash - start);
  const RegRootName* name = FindRegRootName(written);
  if (!name) return std::nullopt;
  return RootPrefix{name->root != RegRoot{} ? RootOfValue(name->root) : nullptr, std::u16string(written), slash + 1};
}

std::optional<InputRefusal> CheckRegAction(const REGACTION& action) {
  const bool has_value = VerbHasValue(action.verb);
  const InputField value_field = ValueField(action.verb);
  std::vector<Field> fields = {{InputField::kKey, action.key_path}};
  if (has_value) fields.push_back({value_field, action.value_name});
  if (auto refusal = LineBreaks(fields)) return refusal;

  // Any known root name at the start of the key is refused, because the root is chosen in a
  // separate list; a name with no usable root gets the longer message.
  if (const std::optional<RootPrefix> prefix = FindRootPrefix(action.key_path)) {
    if (!prefix->root)
      return Refuse(InputField::kKey, u" cannot start with \"" + prefix->written +
                                          u"\\\": a plug-in can only name the roots HKEY_CURRENT_USER, "
                                          u"HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_USERS.");
    return Refuse(InputField::kKey, u" cannot start with \"" + prefix->written +
                                        u"\\\": choose the root key in the list and give the key below it.");
  }
  // A key that is only a root name, with no backslash, is caught here, since FindRootPrefix needs
  // the backslash.
  if (FindRegRootName(Trim(action.key_path)))
    return Refuse(InputField::kKey, u" cannot be the root key \"" + Trim(action.key_path) +
                                        u"\" alone: choose the root key in the list and give the key below it.");
  if (has_value && action.value_name.find(u',') != std::u16string::npos)
    return Refuse(
        value_field,
        u" cannot hold \",\": the plug-in file would read the text before the last comma as part of the key.");

  // The round trip catches anything the checks above did not cover. The verb is compared first,
  // because a verb found inside a field changes how the rest of the string is read.
  const ParsedAction back = ParseAction(ComposeRegAction(action));
  if (back.kind != ActionClass::kRegistry) return NotAsShown(InputField::kKey);
  if (!EqualsNoCase(back.reg.verb, action.verb)) return StolenByVerb(fields, back.reg.verb, u"another kind of action");
  if (back.reg.root_name != action.root_name || back.reg.key_path != action.key_path)
    return NotAsShown(InputField::kKey);
  if (has_value && back.reg.value_name != action.value_name) return NotAsShown(value_field);
  return std::nullopt;
}

std::optional<InputRefusal> CheckDiskAction(const DISKACTION& action) {
  // The copy is checked after the trimming that composing does, so the caller's record is left
  // unchanged.
  DISKACTION shown = action;
  const std::u16string composed = ComposeDiskAction(shown);  // with the ends it trims anyway
  const bool ini = IsIniAction(shown);

  std::vector<Field> fields;
  std::u16string ini_folder, ini_name;
  if (ini) {
    // The INI file is split at its last backslash to match the dialog's path and filename fields:
    // u"C:\\a\\b.ini" gives u"C:\\a" and u"b.ini".
    const size_t slash = shown.ini_file.rfind(u'\\');
    ini_folder = slash == std::u16string::npos ? std::u16string() : shown.ini_file.substr(0, slash);
    ini_name = slash == std::u16string::npos ? shown.ini_file : shown.ini_file.substr(slash + 1);
    fields = {{InputField::kPath, ini_folder},
              {InputField::kIniFilename, ini_name},
              {InputField::kSection, shown.ini_section},
              {InputField::kIniKey, shown.ini_key}};
  } else if (shown.empty_path) {
    fields = {{InputField::kPath, shown.whole}};
  } else {
    fields = {{InputField::kPath, shown.folder},
              {InputField::kPattern, shown.pattern},
              {InputField::kExclusions, shown.exclusions}};
  }
  if (auto refusal = LineBreaks(fields)) return refusal;

  // Switches are found anywhere in the string. The exclusion list is taken
  // out whole before switches are looked for, so it may hold them.
  for (const Field& f : fields) {
    if (f.id == InputField::kExclusions) continue;
    for (std::u16string_view sw :
         {kExclusionsSwitch, kSubfoldersSwitch, kEmptyPathSwitch, kRemoveFolderSwitch, kCleanSubfoldersSwitch})
      if (f.text.find(sw) != std::u16string_view::npos)
        return Refuse(f.id, u" cannot hold \"" + std::u16string(sw) +
                                u"\": the plug-in file would read it as a switch of the action.");
  }
  // The INI key is exempt from the "|" check; the file, path and section fields are not.
  if (ini) {
    for (const Field& f : fields)
      if (f.id != InputField::kIniKey && f.text.find(u'|') != std::u16string_view::npos)
        return Refuse(f.id, u" cannot hold \"|\": the plug-in file separates INI file, section and key with it.");
  } else {
    // For a non-INI action the first field is `whole` in the empty-path form and `folder`
    // otherwise.
    const std::u16string_view path = fields.front().text;
    if (StartsWithIniKeyword(Trim(path)))
      return Refuse(InputField::kPath, u" cannot begin with \"" + std::u16string(kIniKeyword) +
                                           u"\": the plug-in file would read an INI action.");
    if (shown.empty_path && path.find(u'\\') == std::u16string_view::npos)
      return Refuse(InputField::kPath,
                    u" needs a \"\\\" (such as C:\\Temp): without one the plug-in file would hold no action.");
    if (shown.pattern.find(u'\\') != std::u16string::npos)
      return Refuse(InputField::kPattern,
                    u" cannot hold \"\\\": the plug-in file would read the text before it as part of the path.");
    if (shown.exclusions.find(u' ') != std::u16string::npos)
      return Refuse(InputField::kExclusions,
                    u" cannot hold blanks: the plug-in file ends the list at the first blank.");
  }

  ParsedAction back = ParseAction(composed);
  // A file/folder string that parses as a registry action means a field held a registry verb.
  if (back.kind == ActionClass::kRegistry) return StolenByVerb(fields, back.reg.verb, u"a registry action");
  if (back.kind != ActionClass::kFileFolder) return NotAsShown(InputField::kPath);
  const DISKACTION& b = back.disk;
  if (ini) {
    // The failing INI file is blamed on the filename field when the parsed name has no backslash,
    // and on the path field otherwise.
    if (!IsIniAction(b) || b.ini_file != shown.ini_file)
      return NotAsShown(b.ini_file.rfind(u'\\') == std::u16string::npos ? InputField::kIniFilename
                                                                         : InputField::kPath);
    if (b.ini_section != shown.ini_section) return NotAsShown(InputField::kSection);
    if (b.ini_key != shown.ini_key) return NotAsShown(InputField::kIniKey);
    return std::nullopt;
  }
  // Kind, empty-path and remove-folder mismatches are all put down to the path field.
  if (IsIniAction(b) || b.empty_path != shown.empty_path || b.remove_folder != shown.remove_folder)
    return NotAsShown(InputField::kPath);
  if (shown.empty_path) {
    if (b.whole != shown.whole) return NotAsShown(InputField::kPath);
    return std::nullopt;
  }
  // The folder, subfolders and clean-subfolders switches are checked before the pattern and the
  // exclusions, so a changed folder is reported first.
  if (b.folder != shown.folder || b.subfolders != shown.subfolders || b.clean_subfolders != shown.clean_subfolders)
    return NotAsShown(InputField::kPath);
  if (b.pattern != shown.pattern) return NotAsShown(InputField::kPattern);
  if (b.exclusions != shown.exclusions) return NotAsShown(InputField::kExclusions);
  return std::nullopt;
}

Result<void> GroupNameFits(std::u16string_view name) {
  // A group line is name<flag>members on one line: an angle bracket in the
  // name would end it early, and the file would read back other groups and
  // members.
  if (name.find_first_of(u"<>") != std::u16string_view::npos)
    return Problem{"A group name cannot contain \"<\" or \">\"."};
  // Both checks run on the raw name; nothing is trimmed first.
  if (name.find_first_of(kLineBreaks) != std::u16string_view::npos)
    return Problem{"A group name cannot hold line breaks or NUL characters."};
  return {};
}

}  // namespace kestrel
