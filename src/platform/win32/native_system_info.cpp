/*
 * Gathers the facts NativeSystemInfo answers from. The constructor reads the Windows and system
 * folders and a parsed copy of the process environment once. Special folders and the user name are
 * asked of the system on each call. Environment looks through the stored pairs with NamesEqual.
 */
#include "platform/win32/native_system_info.h"

#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/name_case.h"
#include "platform/user_name.h"
#include "platform/win32/wide_text.h"

namespace kestrel::win32 {

namespace {

// Made for calls shaped like GetWindowsDirectoryW: a result below the buffer size is the count
// written, a larger one is the size needed with its NUL. In that case the buffer grows to it and
// the call runs again, and zero gives an empty string. For example, a 300-character folder returns
// 301 into 260 units, and the second call into 301 returns 300.
template <typename Get>
std::u16string Folder(Get get) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = get(buffer.data(), UINT(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Utf16(std::wstring_view(buffer.data(), length));
    buffer.resize(length);
  }
}

// A SpecialFolder value outside the switch gives nullptr, which SpecialFolderPath reports as
// false.
const KNOWNFOLDERID* KnownFolder(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::kPersonal: return &FOLDERID_Documents;
    case SpecialFolder::kAppData: return &FOLDERID_RoamingAppData;
    case SpecialFolder::kLocalAppData: return &FOLDERID_LocalAppData;
    case SpecialFolder::kInternetCache: return &FOLDERID_InternetCache;
    case SpecialFolder::kCommonAppData: return &FOLDERID_ProgramData;
  }
  return nullptr;
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> ParseEnvironmentBlock(const char16_t* block) {
  std::vector<std::pair<std::u16string, std::u16string>> variables;
  if (!block) return variables;
  for (const char16_t* at = block; *at;) {
    const std::u16string_view entry(at);
    // The cursor passes the entry and its NUL before any skip, so a skipped entry is never read
    // again; the empty string closing the block ends the loop.
    at += entry.size() + 1;
    // "PATH=C:\x" gives ("PATH", "C:\x"). An entry with no "=" after its first character is
    // dropped, and so is one starting with "=", such as "=C:=C:\x".
    const size_t equals = entry.find(u'=', 1);
    if (entry.front() == u'=' || equals == std::u16string_view::npos) continue;
    variables.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return variables;
}

NativeSystemInfo::NativeSystemInfo()
    : windows_directory_(Folder([](wchar_t* buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); })),
      system_directory_(Folder([](wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); })) {
  wchar_t* block = ::GetEnvironmentStringsW();
  variables_ = ParseEnvironmentBlock(reinterpret_cast<const char16_t*>(block));
  // Freed only after ParseEnvironmentBlock has copied every name and value into strings of its
  // own.
  if (block) ::FreeEnvironmentStringsW(block);
}

bool NativeSystemInfo::SpecialFolderPath(SpecialFolder folder_id, std::u16string& out) const {
  const KNOWNFOLDERID* id = KnownFolder(folder_id);
  if (!id) return false;
  PWSTR path = nullptr;
  // KF_FLAG_DONT_VERIFY: the path is told even where the folder is missing,
  // and nothing is created.
  const HRESULT result = ::SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  // Both a successful HRESULT and a non-null path are needed; `out` is left as it was otherwise,
  // and the path is freed either way.
  const bool found = SUCCEEDED(result) && path;
  if (found) out = Utf16(path);
  ::CoTaskMemFree(path);
  return found;
}

// `out` is written only when CurrentUserName gives a name.
bool NativeSystemInfo::UserName(std::u16string& out) const {
  std::optional<std::u16string> name = CurrentUserName();
  if (!name) return false;
  out = std::move(*name);
  return true;
}

// The first match in the order of the environment block wins; `value` is untouched when nothing
// matches.
bool NativeSystemInfo::Environment(std::u16string_view name, std::u16string& value) const {
  for (const auto& [variable, text] : variables_) {
    if (NamesEqual(variable, name)) {
      value = text;
      return true;
    }
  }
  return false;
}

}  // namespace kestrel::win32
