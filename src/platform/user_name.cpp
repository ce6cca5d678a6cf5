/*
 * Picks the first non-empty name of the three, in argument order, and converts it from UTF-8.
 */
#include "platform/user_name.h"

#include "platform/text.h"

namespace kestrel {

std::optional<std::u16string> ChooseUserName(const char* login_name, const char* user, const char* logname) {
  for (const char* name : {login_name, user, logname}) {
    if (name && *name) return FromUtf8(name);
  }
  return std::nullopt;
}

}  // namespace kestrel
