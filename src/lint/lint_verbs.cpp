/*
 * Finds a registry line whose leading upper-case word is not a registry verb and, where it can,
 * suggests the verb it was probably meant to be. FindUnknownVerb checks the shape first: an
 * upper-case word, "=", then a registry root. Only after that does it compare the word with each
 * entry of kRegVerbs by edit distance, so ordinary file lines give nothing. VerbList joins the
 * same table's names for messages.
 */
#include "lint/lint_verbs.h"

#include <algorithm>
#include <vector>

#include "format/actions.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// A verb this many edits away or nearer is taken for what was meant.
constexpr size_t kCloseEdits = 2;

// Levenshtein distance kept in one row; diagonal holds the previous row's value at j-1 before it
// is overwritten. For example, "AB" and "BA" are 2 apart.
size_t EditDistance(std::u16string_view a, std::u16string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool IsUpperWordChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }

bool IsRegistryRoot(std::u16string_view token) {
  return StartsWithNoCase(token, u"HKEY_") || FindRegRootName(token) != nullptr;
}

}  // namespace

std::optional<UnknownVerb> FindUnknownVerb(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const size_t begin = at;
  // The word must start with an upper-case letter, and names are compared exactly, so a lower-case
  // word is never taken for a verb.
  if (at == text.size() || text[at] < u'A' || text[at] > u'Z') return std::nullopt;
  while (at < text.size() && IsUpperWordChar(text[at])) ++at;
  const std::u16string_view word = text.substr(begin, at - begin);
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at == text.size() || text[at] != u'=') return std::nullopt;
  ++at;
  while (at < text.size() && IsBlank(text[at])) ++at;
  // The root ends at the first backslash or comma, or at the end of the text.
  const size_t root_end = std::min(text.find_first_of(u"\\,", at), text.size());
  if (!IsRegistryRoot(Trim(text.substr(at, root_end - at)))) return std::nullopt;

  if (std::any_of(kRegVerbs.begin(), kRegVerbs.end(), [&](const RegVerbInfo& verb) { return word == verb.name; }))
    return std::nullopt;
  UnknownVerb found{std::u16string(word), begin, std::nullopt};
  // Starting one past kCloseEdits takes only verbs within that many edits. at_nearest counts how
  // many verbs share the best distance.
  size_t nearest = kCloseEdits + 1;
  int at_nearest = 0;
  for (const RegVerbInfo& verb : kRegVerbs) {
    const size_t distance = EditDistance(word, verb.name);
    if (distance < nearest) {
      nearest = distance;
      at_nearest = 1;
      found.suggestion = std::u16string(verb.name);
    } else if (distance == nearest) {
      ++at_nearest;
    }
  }
  // Two verbs as near are no guess.
  if (at_nearest != 1) found.suggestion.reset();
  return found;
}

std::u16string VerbList(bool and_last) {
  std::u16string list;
  for (size_t i = 0; i < kRegVerbs.size(); ++i) {
    if (i > 0) list += and_last && i + 1 == kRegVerbs.size() ? u" and " : u", ";
    list += kRegVerbs[i].name;
  }
  return list;
}

}  // namespace kestrel
