/*
 * Gathers the effective user's password-database name and the USER and LOGNAME variables for
 * ChooseUserName to pick from.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/user_name.h"

namespace kestrel {

std::optional<std::u16string> CurrentUserName() {
  const passwd* entry = getpwuid(geteuid());
  return ChooseUserName(entry ? entry->pw_name : nullptr, std::getenv("USER"), std::getenv("LOGNAME"));
}

}  // namespace kestrel
