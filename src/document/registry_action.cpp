#include "document/registry_action.h"

#include "platform/text.h"

namespace kestrel {

std::optional<RegVerb> VerbOf(const REGACTION& action) { return FindVerbNamed(action.verb); }

bool VerbHasValue(std::u16string_view verb) {
  const std::optional<RegVerb> found = FindVerbNamed(verb);
  return found && InfoOf(*found).has_value;
}

std::u16string ComposeRegAction(const REGACTION& action) {
  std::u16string out = action.verb + u"=" + action.root_name + u"\\" + action.key_path;
  if (VerbHasValue(action.verb)) out += u"," + action.value_name;
  return out;
}

bool ParseRegAction(std::u16string_view text, REGACTION& action) {
  std::optional<RegistryAction> read = ReadRegistryAction(text);
  if (!read) {
    // Every verb was tried and found without a remainder: the record shows the last one.
    if (!Trim(text).empty()) {
      action.verb = kRegVerbs.back().name;
      action.remainder.clear();
    }
    return false;
  }
  action.verb = VerbName(read->verb);
  action.remainder = std::move(read->remainder);
  action.has_value = InfoOf(read->verb).has_value;
  // Each stage of the split fills what it found; the rest stays as it was.
  if (read->stage == RegistrySplit::kNoComma) return true;
  if (action.has_value) action.value_name = std::move(read->value_name);
  if (read->stage == RegistrySplit::kNoBackslash) return true;
  action.root_name = std::move(read->root_name);
  action.key_path = std::move(read->key_path);
  if (read->stage == RegistrySplit::kComplete) action.root = read->root;
  return true;
}

}  // namespace kestrel
