#pragma once
// What an author meant by a registry line whose verb is mistyped
// ("REMOVEKEY=HKEY_CURRENT_USER\..."): the editor takes such a line for a
// file/folder action, so only its shape tells that a verb was meant.

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

struct UnknownVerb {
  std::u16string word;
  size_t begin = 0;  // where the word stands in the text
  // The one verb close to the word, when there is one.
  std::optional<std::u16string> suggestion;
};

// The upper-case word before "=" and a registry root (HKEY_..., HKCU, ...)
// that starts `text`, when it is not a registry verb.
std::optional<UnknownVerb> FindUnknownVerb(std::u16string_view text);

// The registry verbs in the order the parser tries them, joined with ", "
// (or with " and " before the last when `and_last`).
std::u16string VerbList(bool and_last = false);

}  // namespace kestrel
