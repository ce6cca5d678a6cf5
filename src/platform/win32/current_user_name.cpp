/*
 * Names the running Windows user: the account name from GetUserNameW first, the USERNAME variable
 * as fallback.
 */
#include <windows.h>

#include <cstdlib>

#include "platform/text.h"
#include "platform/user_name.h"
#include "platform/win32/wide_text.h"

namespace kestrel {

std::optional<std::u16string> CurrentUserName() {
  // UNLEN (256) characters and the terminator.
  wchar_t name[257];
  DWORD size = DWORD(std::size(name));
  // On success the size counts the terminator, so a size of 1 means an empty name.
  if (::GetUserNameW(name, &size) && size > 1) return win32::Utf16(std::wstring_view(name, size - 1));
  const wchar_t* variable = ::_wgetenv(L"USERNAME");
  if (variable && *variable) return win32::Utf16(variable);
  return std::nullopt;
}

}  // namespace kestrel
