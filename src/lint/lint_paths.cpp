/*
 * Recognises path and registry-key patterns in action text. It pulls %NAME% tokens out and checks
 * them against a fixed list, and finds absolute paths inside one user's profile with a variable
 * form to put in their place. It also swaps common variables for a typical machine's folders and
 * names what deleting a folder or key would destroy. ProtectedFolder judges literal drive paths
 * only, so a folder with variables needs TypicalFolder first. The only state is constant tables,
 * and no function keeps anything between calls.
 */
#include "lint/lint_paths.h"

#include <array>

#include "platform/text.h"

namespace kestrel {
namespace {

// IsKnownVariable compares without case, so the mixed spelling here does not matter.
constexpr std::u16string_view kKnownVariables[] = {
    // The test run's own path variables.
    u"BOOTDRIVE", u"PATH", u"APPDATA", u"COMMONAPPDATA", u"LOCALAPPDATA", u"INTERNET_CACHE", u"MYDOCS",
    u"PERSONAL", u"WINDOWS", u"USERNAME", u"SYSDIR", u"PROGRAMFILES",
    // A default Windows environment.
    u"ALLUSERSPROFILE", u"CommonProgramFiles", u"CommonProgramFiles(x86)", u"CommonProgramW6432",
    u"COMPUTERNAME", u"ComSpec", u"DriverData", u"HOMEDRIVE", u"HOMEPATH", u"LOGONSERVER",
    u"NUMBER_OF_PROCESSORS", u"OS", u"PATHEXT", u"PROCESSOR_ARCHITECTURE", u"PROCESSOR_IDENTIFIER",
    u"PROCESSOR_LEVEL", u"PROCESSOR_REVISION", u"ProgramData", u"ProgramFiles(x86)", u"ProgramW6432",
    u"PSModulePath", u"PUBLIC", u"SystemDrive", u"SystemRoot", u"TEMP", u"TMP", u"USERDOMAIN",
    u"USERDOMAIN_ROAMINGPROFILE", u"USERPROFILE", u"windir",
};

// Characters allowed between two "%" for the span to count as a name. Parentheses are included, so
// "%ProgramFiles(x86)%" counts; a space or backslash makes the span no name.
bool IsNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'(' || c == u')' || c == u'-' || c == u'.' || c == u'$' || c == u'{' || c == u'}';
}

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Starts with `word` (no regard to case) followed by "\" or the end.
bool StartsWithComponent(std::u16string_view text, std::u16string_view word) {
  // The second test keeps "Users" from matching "Usersbob". StartsWithNoCase has already made sure
  // the text is at least as long as the word, so the index is in range.
  return StartsWithNoCase(text, word) && (text.size() == word.size() || text[word.size()] == u'\\');
}

struct TypicalVariable {
  std::u16string_view token;
  std::u16string_view folder;
};

// Used by TypicalFolder, which walks it in this order and replaces each token once.
constexpr TypicalVariable kTypicalFolders[] = {
    {u"%BOOTDRIVE%", u"C:"},
    {u"%SystemDrive%", u"C:"},
    {u"%HOMEDRIVE%", u"C:"},
    {u"%HOMEPATH%", u"\\Users\\user"},
    {u"%WINDOWS%", u"C:\\Windows"},
    {u"%WINDIR%", u"C:\\Windows"},
    {u"%SystemRoot%", u"C:\\Windows"},
    {u"%SYSDIR%", u"C:\\Windows\\System32"},
    {u"%PROGRAMFILES%", u"C:\\Program Files"},
    {u"%ProgramFiles(x86)%", u"C:\\Program Files (x86)"},
    {u"%ProgramW6432%", u"C:\\Program Files"},
    {u"%CommonProgramFiles%", u"C:\\Program Files\\Common Files"},
    {u"%CommonProgramFiles(x86)%", u"C:\\Program Files (x86)\\Common Files"},
    {u"%CommonProgramW6432%", u"C:\\Program Files\\Common Files"},
    {u"%COMMONAPPDATA%", u"C:\\ProgramData"},
    {u"%ProgramData%", u"C:\\ProgramData"},
    {u"%ALLUSERSPROFILE%", u"C:\\ProgramData"},
    {u"%USERPROFILE%", u"C:\\Users\\user"},
    {u"%APPDATA%", u"C:\\Users\\user\\AppData\\Roaming"},
    {u"%LOCALAPPDATA%", u"C:\\Users\\user\\AppData\\Local"},
    {u"%MYDOCS%", u"C:\\Users\\user\\Documents"},
    {u"%PERSONAL%", u"C:\\Users\\user\\Documents"},
    {u"%PUBLIC%", u"C:\\Users\\Public"},
};

// Splits on backslashes, trims each piece and drops empty ones, so "C:\Windows\\Temp\" gives C:,
// Windows and Temp. Looping while start <= size visits the piece after the last backslash, and the
// loop ends when start reaches size + 1.
std::vector<std::u16string> Components(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string part = Trim(path.substr(start, end - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// Pairs each "%" with the next one. A pair that holds a plausible name is used up whole.
std::vector<std::u16string> VariableNames(std::u16string_view text) {
  std::vector<std::u16string> names;
  size_t pos = 0;
  while (true) {
    const size_t open = text.find(u'%', pos);
    if (open == std::u16string_view::npos) break;
    const size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view name = text.substr(open + 1, close - open - 1);
    bool plausible = !name.empty();
    for (char16_t c : name) plausible = plausible && IsNameChar(c);
    if (plausible) {
      names.emplace_back(name);
      pos = close + 1;
    } else {
      // In "50% off %TEMP%", the span " off " is no name. Resuming at its closing "%" lets that
      // "%" pair with the next one, which finds TEMP.
      pos = close;  // the closing "%" may open the next name
    }
  }
  return names;
}

// A linear search through kKnownVariables, without regard to case.
bool IsKnownVariable(std::u16string_view name) {
  for (std::u16string_view known : kKnownVariables)
    if (EqualsNoCase(name, known)) return true;
  return false;
}

// Scans for "X:\" with at least one character after it and returns the first match that names a
// specific user.
std::optional<UserPathMatch> FindUserSpecificPath(std::u16string_view text) {
  for (size_t i = 0; i + 3 < text.size(); ++i) {
    if (!IsDriveLetter(text[i]) || text[i + 1] != u':' || text[i + 2] != u'\\') continue;
    // A letter or "%" just before the letter means it is no drive, as in "AC:\" or "%X:\".
    if (i > 0 && (IsDriveLetter(text[i - 1]) || text[i - 1] == u'%')) continue;
    std::u16string_view rest = text.substr(i + 3);
    size_t skip = 0;
    // 6 and 23 are the lengths of "Users\" and "Documents and Settings\", so skip lands on the
    // first character of the user name.
    if (StartsWithComponent(rest, u"Users")) skip = 6;
    else if (StartsWithComponent(rest, u"Documents and Settings")) skip = 23;
    // skip is larger than rest when the word ends the text with no backslash after it, as in
    // "C:\Users".
    if (skip == 0 || skip > rest.size()) continue;
    const size_t name_begin = i + 3 + skip;
    size_t name_end = name_begin;
    while (name_end < text.size() && text[name_end] != u'\\' && text[name_end] != u'|') ++name_end;
    std::u16string_view name = text.substr(name_begin, name_end - name_begin);
    // An empty-path action's switch after the profile folder is no part of the name.
    if (size_t slash = name.find(u" /"); slash != std::u16string_view::npos) {
      name = name.substr(0, slash);
      name_end = name_begin + slash;
    }
    const std::u16string trimmed = Trim(name);
    // A name holding a variable or a wildcard is no particular user.
    if (trimmed.empty() || trimmed.find_first_of(u"%*?") != std::u16string::npos) continue;
    // Shared profile folders belong to no single user.
    if (EqualsNoCase(trimmed, u"Public") || EqualsNoCase(trimmed, u"Default") ||
        EqualsNoCase(trimmed, u"Default User") || EqualsNoCase(trimmed, u"All Users"))
      continue;

    // By default the match runs from the drive letter through the user name and is replaced by
    // %USERPROFILE%.
    UserPathMatch match;
    match.begin = i;
    match.end = name_end;
    match.replacement = u"%USERPROFILE%";
    if (name_end < text.size() && text[name_end] == u'\\') {
      const std::u16string_view inside = text.substr(name_end + 1);
      const struct {
        std::u16string_view folder;
        std::u16string_view variable;
      } kFolders[] = {{u"AppData\\Roaming", u"%APPDATA%"},
                      {u"AppData\\Local", u"%LOCALAPPDATA%"},
                      {u"Local Settings\\Application Data", u"%LOCALAPPDATA%"},
                      {u"Application Data", u"%APPDATA%"}};
      for (const auto& f : kFolders)
        if (StartsWithComponent(inside, f.folder)) {
          match.end = name_end + 1 + f.folder.size();
          match.replacement = f.variable;
          break;
        }
    }
    return match;
  }
  return std::nullopt;
}

std::u16string TypicalFolder(std::u16string_view folder) {
  std::u16string out = Trim(folder);
  for (const TypicalVariable& v : kTypicalFolders) {
    const size_t at = FindNoCase(out, v.token);
    if (at != std::u16string::npos) out.replace(at, v.token.size(), v.folder);
  }
  return out;
}

// Judges by how many components follow a drive like "C:". "C:\Program Files\App" has three and is
// protected, while "C:\Program Files\App\bin" gives nullopt. A path not starting with a drive
// gives nullopt.
std::optional<std::u16string> ProtectedFolder(std::u16string_view folder) {
  const std::vector<std::u16string> parts = Components(folder);
  if (parts.empty() || parts[0].size() != 2 || !IsDriveLetter(parts[0][0]) || parts[0][1] != u':')
    return std::nullopt;
  const size_t n = parts.size();
  // "C:\" and "C:" split into the single part "C:".
  if (n == 1) return u"the whole drive";
  const std::u16string& top = parts[1];
  auto is = [](const std::u16string& part, std::u16string_view name) { return EqualsNoCase(part, name); };
  if (is(top, u"Windows")) {
    if (n == 2) return u"the Windows folder";
    // The Temp folder is there to be emptied.
    if (n == 3 && !is(parts[2], u"Temp")) return u"a folder directly in the Windows folder";
  }
  if (is(top, u"Program Files") || is(top, u"Program Files (x86)")) {
    if (n == 2) return u"the Program Files folder";
    if (n == 3) return u"a folder directly in Program Files";
  }
  if (is(top, u"ProgramData")) {
    if (n == 2) return u"the ProgramData folder";
    if (n == 3) return u"a folder directly in ProgramData";
  }
  if (is(top, u"Users") || is(top, u"Documents and Settings")) {
    if (n == 2) return u"every user profile";
    if (n == 3) return u"a whole user profile";
    if (n == 4 && (is(parts[3], u"AppData") || is(parts[3], u"Application Data") || is(parts[3], u"Documents") ||
                   is(parts[3], u"My Documents")))
      return u"a whole " + parts[3] + u" folder of a user";
    if (n == 5 && is(parts[3], u"AppData") &&
        (is(parts[4], u"Roaming") || is(parts[4], u"Local") || is(parts[4], u"LocalLow")))
      return u"a whole AppData\\" + parts[4] + u" folder of a user";
  }
  return std::nullopt;
}

// Trailing backslashes come off, then the match is exact and without case. "Software\Foo" gives
// nullopt, and the message uses the table's spelling.
std::optional<std::u16string> ProtectedKey(std::u16string_view key_path) {
  std::u16string path = Trim(key_path);
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  if (path.empty()) return u"a whole root";
  for (std::u16string_view key : {u"Software", u"System", u"SOFTWARE\\Microsoft"})
    if (EqualsNoCase(path, key)) return u"the key " + std::u16string(key);
  return std::nullopt;
}

// An empty prefix under a protected key takes that key whole. Under a root, a prefix that starts
// "Software" or "System" (such as "S" or "Soft") takes it. Under SOFTWARE, a prefix that starts
// "Microsoft" takes that key.
bool KeyListTakesProtectedKey(std::u16string_view key_path, std::u16string_view prefix) {
  if (Trim(prefix).empty() && ProtectedKey(key_path)) return true;
  std::u16string path = Trim(key_path);
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  const std::u16string_view p = prefix;
  // StartsWithNoCase(u"Software", p) asks whether "Software" starts with the prefix, not the other
  // way round.
  if (path.empty()) return StartsWithNoCase(u"Software", p) || StartsWithNoCase(u"System", p);
  return EqualsNoCase(path, u"SOFTWARE") && StartsWithNoCase(u"Microsoft", p);
}

}  // namespace kestrel
