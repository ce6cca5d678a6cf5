/*
 * Builds the short texts that name a registry or disk action, appending its target only when
 * `details` is set.
 */
#include "document/action_description.h"

#include "platform/text.h"

namespace kestrel {

std::u16string DescribeRegAction(const REGACTION& action, bool details) {
  const std::optional<RegVerb> verb = VerbOf(action);
  // An action whose verb cannot be found gets an empty description.
  if (!verb) return {};
  // Indexed by the verb's numeric value, so these texts must stay in the order of RegVerb's
  // values.
  static constexpr std::u16string_view kTexts[] = {u"Delete Value", u"Delete Key", u"Delete Value list with Pattern",
                                                   u"Delete Keylist with Pattern", u"Empty Key"};
  std::u16string out(kTexts[size_t(*verb)]);
  if (details) {
    out += u": " + action.remainder;
    // With a value, "Key\\Sub" and "Name" give "<verb text>: Key\\Sub\\Name".
    if (InfoOf(*verb).has_value) out += u"\\" + action.value_name;
  }
  return out;
}

std::u16string DescribeDiskAction(const DISKACTION& action, bool details) {
  std::u16string out;
  std::u16string suffix;
  // An ini action names only the section when ini_key is empty, and "section > key" otherwise; the
  // ini file goes into the suffix.
  if (IsIniAction(action)) {
    if (action.ini_key.empty())
      out = u"Delete Ini Section: " + action.ini_section;
    else
      out = u"Delete Ini Key: " + action.ini_section + u" > " + action.ini_key;
    suffix = u" (" + action.ini_file + u")";
  } else if (action.empty_path) {
    out = u"Empty Path";
    suffix = u" (" + action.whole + u")";
  } else {
    out = action.subfolders ? u"Delete Path and subdirs matching pattern" : u"Delete Path's files matching pattern";
    suffix = u" (" + action.folder + u"\\" + action.pattern + u")";
  }
  // The suffix is always built but is only appended with details.
  if (details) out += suffix;
  return out;
}

}  // namespace kestrel
