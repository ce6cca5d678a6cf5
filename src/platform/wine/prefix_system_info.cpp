/*
 * Builds the environment and the special-folder table once, in the constructor; the queries
 * afterwards only search the two stored vectors. The order of steps matters. The system folders
 * are set first so that ProfileList values can expand against them. The environment keys are then
 * read twice, and the system folders are set again so they override. Program Files and the special
 * folders come last, so they expand against the finished environment.
 */
#include "platform/wine/prefix_system_info.h"

#include "platform/name_case.h"
#include "platform/text.h"

namespace kestrel {
namespace {

constexpr std::u16string_view kCurrentVersion = u"Software\\Microsoft\\Windows\\CurrentVersion";
constexpr std::u16string_view kNtCurrentVersion = u"Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::u16string_view kUserShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr std::u16string_view kShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A string or expandable string value; false for anything else.
bool ReadText(const Registry& registry, RegRoot root, std::u16string_view path, std::u16string_view name,
              std::u16string& text, RegType& type) {
  RegKey key;
  // On any failure, text and type are left as they were; callers reuse them and read them only
  // after a true result.
  if (registry.OpenKey(root, path, reg_access::kRead, key) != RegError::kSuccess) return false;
  RegValue value;
  if (registry.QueryValue(key, name, &value) != RegError::kSuccess) return false;
  if (value.type != RegType::kSz && value.type != RegType::kExpandSz) return false;
  text = RegValueText(value.data);
  type = value.type;
  return true;
}

struct FolderSource {
  SpecialFolder csidl;
  RegRoot root;
  std::u16string_view value;
  std::u16string_view below_profile;  // empty: below ProgramData
};

constexpr FolderSource kFolders[] = {
    {SpecialFolder::kAppData, RegRoot::kCurrentUser, u"AppData", u"\\AppData\\Roaming"},
    {SpecialFolder::kLocalAppData, RegRoot::kCurrentUser, u"Local AppData", u"\\AppData\\Local"},
    {SpecialFolder::kInternetCache, RegRoot::kCurrentUser, u"Cache",
     u"\\AppData\\Local\\Microsoft\\Windows\\INetCache"},
    {SpecialFolder::kPersonal, RegRoot::kCurrentUser, u"Personal", u"\\Documents"},
    {SpecialFolder::kCommonAppData, RegRoot::kLocalMachine, u"Common AppData", u""},
};

}  // namespace

PrefixSystemInfo::PrefixSystemInfo(const Registry& registry, std::u16string user_name)
    : user_name_(std::move(user_name)) {
  std::u16string text;
  RegType type = RegType::kNone;
  windows_directory_ = u"C:\\windows";
  // Falls back to C:\windows when SystemRoot is missing, is not a string, or is empty.
  if (ReadText(registry, RegRoot::kLocalMachine, kNtCurrentVersion, u"SystemRoot", text, type) && !text.empty())
    windows_directory_ = text;
  while (windows_directory_.size() > 3 && windows_directory_.back() == u'\\') windows_directory_.pop_back();
  // The drive is simply the first two characters, so a SystemRoot of "D:\win" makes "D:" the base
  // of every default below.
  const std::u16string drive = windows_directory_.substr(0, 2);

  const std::u16string profiles = std::u16string(kNtCurrentVersion) + u"\\ProfileList";
  std::u16string program_data = drive + u"\\ProgramData";
  std::u16string public_folder = drive + u"\\users\\Public";
  auto set_system_folders = [&] {
    Set(u"SystemDrive", drive);
    Set(u"SystemRoot", windows_directory_);
    Set(u"ProgramData", program_data);
    Set(u"ALLUSERSPROFILE", program_data);
    Set(u"PUBLIC", public_folder);
  };
  // This first pass sets the defaults so that expandable ProfileList values can use SystemDrive
  // and the others; it is repeated once those values are known.
  set_system_folders();
  if (ReadText(registry, RegRoot::kLocalMachine, profiles, u"ProgramData", text, type) && !text.empty())
    program_data = type == RegType::kExpandSz ? Expand(text) : text;
  if (ReadText(registry, RegRoot::kLocalMachine, profiles, u"Public", text, type) && !text.empty())
    public_folder = type == RegType::kExpandSz ? Expand(text) : text;
  set_system_folders();

  // Two rounds over the keys: a value may use a variable that a later key
  // defines, and the second round sees it, as in Wine's own environment.
  for (int round = 0; round < 2; ++round) {
    AddKeyVariables(registry, RegRoot::kLocalMachine,
                    u"System\\CurrentControlSet\\Control\\Session Manager\\Environment");
    AddKeyVariables(registry, RegRoot::kCurrentUser, u"Environment");
    AddKeyVariables(registry, RegRoot::kCurrentUser, u"Volatile Environment");
  }

  // These are the system's own and win over same-named registry variables.
  set_system_folders();
  // COMPUTERNAME stays unset when the key holds no non-empty string.
  if (ReadText(registry, RegRoot::kLocalMachine, u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
               u"ComputerName", text, type) &&
      !text.empty())
    Set(u"COMPUTERNAME", text);
  // A 64-bit process: the x86 folders only where the prefix has them.
  auto version_value = [&](std::u16string_view name, std::u16string fallback) {
    // An expandable value is expanded against the variables set so far; the fallback is used when
    // the value is absent or empty. For example, with ProgramFilesDir "D:\PF" and no
    // CommonFilesDir, the result is "D:\PF\Common Files".
    if (ReadText(registry, RegRoot::kLocalMachine, kCurrentVersion, name, text, type) && !text.empty())
      return type == RegType::kExpandSz ? Expand(text) : text;
    return fallback;
  };
  std::u16string program_files = version_value(u"ProgramFilesDir", drive + u"\\Program Files");
  std::u16string common_files = version_value(u"CommonFilesDir", program_files + u"\\Common Files");
  // The empty fallback leaves the x86 variables unset unless the registry names them.
  std::u16string program_files_x86 = version_value(u"ProgramFilesDir (x86)", u"");
  std::u16string common_files_x86 = version_value(u"CommonFilesDir (x86)", u"");
  Set(u"ProgramFiles", program_files);
  if (!program_files_x86.empty()) Set(u"ProgramFiles(x86)", program_files_x86);
  Set(u"ProgramW6432", program_files);
  Set(u"CommonProgramFiles", common_files);
  if (!common_files_x86.empty()) Set(u"CommonProgramFiles(x86)", common_files_x86);
  Set(u"CommonProgramW6432", common_files);

  std::u16string profile;
  if (!Environment(u"USERPROFILE", profile) && !user_name_.empty()) profile = drive + u"\\users\\" + user_name_;
  for (const auto& source : kFolders) {
    std::u16string folder;
    // Precedence: User Shell Folders (expanded if expandable), then Shell Folders taken as stored,
    // then the built-in default.
    if (ReadText(registry, source.root, kUserShellFolders, source.value, text, type) && !text.empty())
      folder = type == RegType::kExpandSz ? Expand(text) : text;
    else if (ReadText(registry, source.root, kShellFolders, source.value, text, type) && !text.empty())
      folder = text;
    else if (source.below_profile.empty())
      folder = program_data;
    else if (!profile.empty())
      folder = profile + std::u16string(source.below_profile);
    // A folder with no source is not stored, so SpecialFolderPath answers false for it.
    if (!folder.empty()) folders_.emplace_back(source.csidl, std::move(folder));
  }
}

std::u16string PrefixSystemInfo::Expand(std::u16string_view text) const {
  std::u16string out;
  ExpandEnvironment(text, SIZE_MAX, out);
  return out;
}

void PrefixSystemInfo::Set(std::u16string_view name, std::u16string value) {
  // A match keeps its first spelling and its place in the list; only the value changes, so
  // Variables() stays in first-set order.
  for (auto it = variables_.begin(); it != variables_.end(); ++it) {
    if (NamesEqual(it->first, name)) {
      // An empty value removes the variable, as Windows does.
      if (value.empty())
        variables_.erase(it);
      else
        it->second = std::move(value);
      return;
    }
  }
  if (!value.empty()) variables_.emplace_back(std::u16string(name), std::move(value));
}

void PrefixSystemInfo::AddKeyVariables(const Registry& registry, RegRoot root, std::u16string_view path) {
  RegKey key;
  if (registry.OpenKey(root, path, reg_access::kRead, key) != RegError::kSuccess) return;
  std::u16string name;
  // Values are read by index until EnumValue stops returning success.
  for (uint32_t index = 0; registry.EnumValue(key, index, 32768, name) == RegError::kSuccess; ++index) {
    RegValue value;
    // The unnamed default value, seen here with an empty name, is never made a variable.
    if (name.empty() || registry.QueryValue(key, name, &value) != RegError::kSuccess) continue;
    if (value.type != RegType::kSz && value.type != RegType::kExpandSz) continue;
    std::u16string text = RegValueText(value.data);
    // Expansion sees every variable set so far, including earlier values of this same key.
    if (value.type == RegType::kExpandSz) text = Expand(text);
    // The user's PATH extends the machine's instead of replacing it.
    std::u16string earlier;
    // A machine PATH of "C:\windows" and a user PATH of "C:\tools" give "C:\windows;C:\tools".
    // Because the machine key sets PATH again at the start of each round, the second round does
    // not append the user's part twice.
    if (root == RegRoot::kCurrentUser && EqualsNoCase(name, u"PATH") && Environment(name, earlier) && !earlier.empty())
      text = earlier + u";" + text;
    Set(name, std::move(text));
  }
}

bool PrefixSystemInfo::SpecialFolderPath(SpecialFolder folder_id, std::u16string& out) const {
  for (const auto& folder : folders_) {
    if (folder.first == folder_id) {
      out = folder.second;
      return true;
    }
  }
  return false;
}

bool PrefixSystemInfo::UserName(std::u16string& out) const {
  if (user_name_.empty()) return false;
  out = user_name_;
  return true;
}

bool PrefixSystemInfo::Environment(std::u16string_view name, std::u16string& value) const {
  for (const auto& variable : variables_) {
    // The same case-insensitive match as Set, so a lookup finds whatever spelling was stored
    // first.
    if (NamesEqual(variable.first, name)) {
      value = variable.second;
      return true;
    }
  }
  return false;
}

}  // namespace kestrel
