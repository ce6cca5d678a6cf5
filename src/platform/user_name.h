#pragma once
// The name of the user running the program, for the provider of a new plug-in.

#include <optional>
#include <string>

namespace kestrel {

// The first of these that is set and not empty: the login name from the
// system's user database, then $USER, then $LOGNAME; nullopt when none is.
std::optional<std::u16string> ChooseUserName(const char* login_name, const char* user, const char* logname);

// The same for the running process: its user's entry in the user database
// (which holds even where the environment has no USER or LOGNAME), the
// environment only as a fallback.
std::optional<std::u16string> CurrentUserName();

}  // namespace kestrel
