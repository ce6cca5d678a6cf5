#pragma once
// Registry action strings: VERB=ROOT\key\path[,value].

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

struct RegistryRoot {
  std::u16string_view name;  // as written in action strings: the full name
  RegRoot value;
  const char16_t* log_name;  // as written in the test log
};

// The four roots a plug-in can name, in the order of their numbers.
const std::array<RegistryRoot, 4>& RegistryRoots();
// The root whose name matches without regard to case, or null.
const RegistryRoot* FindRegistryRoot(std::u16string_view name);
// The test log name of a root value; empty for anything else.
std::u16string RootLogName(RegRoot root);

// The five verbs in the order they are tried.
const std::array<const char16_t*, 5>& RegistryVerbs();
bool VerbHasValue(std::u16string_view verb);

std::u16string ComposeRegAction(const REGACTION& action);
// True when the string is a registry action. Writes into `action`.
bool ParseRegAction(std::u16string_view text, REGACTION& action);

}  // namespace kestrel
