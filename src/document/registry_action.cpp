#include "document/registry_action.h"

#include "platform/text.h"

namespace kestrel {

const std::array<RegistryRoot, 4>& RegistryRoots() {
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

const std::array<const char16_t*, 5>& RegistryVerbs() {
  static const std::array<const char16_t*, 5> verbs = {u"DELVAL", u"DELKEY", u"DELLIST", u"DELKLIST",
                                                       u"EMPTYKEY"};
  return verbs;
}

bool VerbHasValue(std::u16string_view verb) {
  return EqualsNoCase(verb, u"DELVAL") || EqualsNoCase(verb, u"DELLIST") || EqualsNoCase(verb, u"DELKLIST");
}

std::u16string ComposeRegAction(const REGACTION& action) {
  std::u16string out = action.verb + u"=" + action.root_name + u"\\" + action.key_path;
  if (VerbHasValue(action.verb)) out += u"," + action.value_name;
  return out;
}

bool ParseRegAction(std::u16string_view text, REGACTION& action) {
  std::u16string trimmed = Trim(text);
  if (trimmed.empty()) return false;

  bool found = false;
  for (const char16_t* verb : RegistryVerbs()) {
    action.verb = verb;
    action.remainder = ValueAfterKeyword(trimmed, verb);
    if (!action.remainder.empty()) {
      found = true;
      break;
    }
  }
  if (!found) return false;

  action.has_value = VerbHasValue(action.verb);
  std::u16string key_part;
  if (action.has_value) {
    size_t comma = action.remainder.rfind(u',');
    if (comma == std::u16string::npos) return true;
    action.value_name = action.remainder.substr(comma + 1);
    key_part = action.remainder.substr(0, comma);
  } else {
    key_part = action.remainder;
  }
  size_t slash = key_part.find(u'\\');
  if (slash == std::u16string::npos) return true;
  action.root_name = key_part.substr(0, slash);
  action.key_path = key_part.substr(slash + 1);
  const RegistryRoot* root = FindRegistryRoot(action.root_name);
  if (!root) return true;
  action.root = root->value;
  action.key_path = Trim(action.key_path);
  if (action.has_value) action.value_name = Trim(action.value_name);
  return true;
}

}  // namespace kestrel
