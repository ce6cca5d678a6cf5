#pragma once
// Registry action strings: VERB=ROOT\key\path[,value].

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/actions.h"
#include "platform/registry.h"

namespace kestrel {

struct REGACTION {
  RegRoot root{};
  std::u16string root_name;
  std::u16string key_path;
  std::u16string remainder;
  std::u16string value_name;
  bool has_value = false;
  std::u16string verb;
};

// The verb of a record, when it names one.
std::optional<RegVerb> VerbOf(const REGACTION& action);
bool VerbHasValue(std::u16string_view verb);

std::u16string ComposeRegAction(const REGACTION& action);
// True when the string is a registry action. Writes into `action`.
bool ParseRegAction(std::u16string_view text, REGACTION& action);

}  // namespace kestrel
