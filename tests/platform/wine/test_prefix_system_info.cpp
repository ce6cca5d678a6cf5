/*
 * Tests ExpandEnvironment, KilobyteText and PrefixSystemInfo. PrefixSystemInfo derives the Windows
 * environment, system directories, special folders and user name from a registry and a user name
 * given at construction. Each PrefixSystemInfo test fills a MemoryRegistry before constructing the
 * object. The expectations fix the defaults for an empty registry, the order in which machine and
 * user keys combine and expand, and how User Shell Folders, Shell Folders and built-in defaults
 * choose each special folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/memory_registry.h"
#include "platform/text.h"
#include "platform/user_name.h"
#include "platform/wine/prefix_system_info.h"

namespace kestrel {
namespace {

// These are the registry key paths for the machine-wide environment and for the two shell-folder
// keys that special folders are read from.
const std::u16string kSession = u"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const std::u16string kUserShell = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const std::u16string kShell = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Both helpers flatten a failed lookup into a marker string so that results compare directly.
std::u16string Env(const SystemInfo& system, std::u16string_view name) {
  std::u16string value;
  return system.Environment(name, value) ? value : u"<undefined>";
}

std::u16string Folder(const SystemInfo& system, SpecialFolder csidl) {
  std::u16string value;
  return system.SpecialFolderPath(csidl, value) ? value : u"<none>";
}

TEST(ExpandEnvironment, ExpandsDefinedNamesAndKeepsTheRest) {
  MemoryRegistry registry;
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"Foo", u"bar");
  // The name mixes in non-ASCII letters so that case folding beyond ASCII is tested.
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"K\u00C9\u0130", u"intl");
  PrefixSystemInfo system(registry, u"joe");

  struct Case {
    std::u16string_view source, expected;
  } cases[] = {
      {u"%FOO%\\x", u"bar\\x"},
      {u"%foo%%Foo%", u"barbar"},
      {u"%nope%\\x", u"%nope%\\x"},
      {u"%nope%foo%", u"%nopebar"},  // the closing "%" of an undefined name opens the next
      {u"%%foo%", u"%bar"},
      {u"50% off", u"50% off"},
      {u"%foo", u"%foo"},
      {u"", u""},
      {u"%SystemDrive%\\%ProgramFiles%", u"C:\\C:\\Program Files"},
      // Names match without regard to case beyond ASCII too; a dotless and
      // a dotted i are two letters, as in Windows' table.
      {u"%k\u00E9\u0130%", u"intl"},
      {u"%k\u00E9i%", u"%k\u00E9i%"},
  };
  for (const auto& c : cases) {
    std::u16string out = u"unchanged";
    // The returned count is the expanded length plus one for the terminator. For example,
    // "%FOO%\\x" becomes "bar\\x", five characters, so the count is 6.
    EXPECT_EQ(system.ExpandEnvironment(c.source, 1000, out), c.expected.size() + 1);
    EXPECT_EQ(out, c.expected) << ToUtf8(c.source);
  }

  // The count includes the terminator; a buffer one short leaves `out` alone.
  std::u16string out = u"unchanged";
  // "bar" needs 4 units with its terminator. A size of 3 returns the 4 needed and writes nothing;
  // a size of 4 writes the text.
  EXPECT_EQ(system.ExpandEnvironment(u"%foo%", 3, out), 4u);
  EXPECT_EQ(out, u"unchanged");
  EXPECT_EQ(system.ExpandEnvironment(u"%foo%", 4, out), 4u);
  EXPECT_EQ(out, u"bar");
}

TEST(KilobyteText, RoundsUpAndGroupsThousands) {
  EXPECT_EQ(KilobyteText(0), u"0 KB");
  EXPECT_EQ(KilobyteText(1), u"1 KB");
  EXPECT_EQ(KilobyteText(1024), u"1 KB");
  EXPECT_EQ(KilobyteText(1025), u"2 KB");
  EXPECT_EQ(KilobyteText(1500), u"2 KB");
  EXPECT_EQ(KilobyteText(1023 * 1024), u"1,023 KB");
  // Bytes are divided by 1024 and rounded up: 5,000,000 / 1024 is about 4,882.8, so the text shows
  // 4,883.
  EXPECT_EQ(KilobyteText(5'000'000), u"4,883 KB");
  EXPECT_EQ(KilobyteText(999'999ull * 1024), u"999,999 KB");
  EXPECT_EQ(KilobyteText(1'000'000ull * 1024), u"1,000,000 KB");
  // UINT64_MAX rounds up to exactly 2^54 kilobytes, so rounding up at the top of the range must
  // not wrap to zero.
  EXPECT_EQ(KilobyteText(UINT64_MAX), u"18,014,398,509,481,984 KB");
}

TEST(PrefixSystemInfo, EmptyRegistryGivesWineDefaults) {
  MemoryRegistry registry;
  ::setenv("KESTREL_SHOULD_NOT_LEAK", "1", 1);
  // The host variable set just before construction must not appear. The environment comes from the
  // registry and defaults, not from the host process.
  PrefixSystemInfo system(registry, u"joe");
  ::unsetenv("KESTREL_SHOULD_NOT_LEAK");

  EXPECT_EQ(system.WindowsDirectory(), u"C:\\windows");
  EXPECT_EQ(system.SystemDirectory(), u"C:\\windows\\system32");
  EXPECT_EQ(Folder(system, SpecialFolder::kAppData), u"C:\\users\\joe\\AppData\\Roaming");
  EXPECT_EQ(Folder(system, SpecialFolder::kLocalAppData), u"C:\\users\\joe\\AppData\\Local");
  EXPECT_EQ(Folder(system, SpecialFolder::kInternetCache),
            u"C:\\users\\joe\\AppData\\Local\\Microsoft\\Windows\\INetCache");
  EXPECT_EQ(Folder(system, SpecialFolder::kPersonal), u"C:\\users\\joe\\Documents");
  EXPECT_EQ(Folder(system, SpecialFolder::kCommonAppData), u"C:\\ProgramData");
  // A SpecialFolder value with no entry gives no path.
  EXPECT_EQ(Folder(system, SpecialFolder{0x1c0}), u"<none>");
  std::u16string name;
  ASSERT_TRUE(system.UserName(name));
  EXPECT_EQ(name, u"joe");

  EXPECT_EQ(Env(system, u"systemdrive"), u"C:");
  EXPECT_EQ(Env(system, u"SYSTEMROOT"), u"C:\\windows");
  EXPECT_EQ(Env(system, u"ALLUSERSPROFILE"), u"C:\\ProgramData");
  EXPECT_EQ(Env(system, u"PUBLIC"), u"C:\\users\\Public");
  EXPECT_EQ(Env(system, u"ProgramFiles"), u"C:\\Program Files");
  EXPECT_EQ(Env(system, u"CommonProgramFiles"), u"C:\\Program Files\\Common Files");
  // ProgramFiles(x86) exists only when the registry names it.
  EXPECT_EQ(Env(system, u"ProgramFiles(x86)"), u"<undefined>");
  for (auto leaked : {u"KESTREL_SHOULD_NOT_LEAK", u"PATH", u"HOME", u"USER", u"windir"})
    EXPECT_EQ(Env(system, leaked), u"<undefined>");
}

TEST(PrefixSystemInfo, EnvironmentFollowsWineOrder) {
  MemoryRegistry registry;
  registry.SetString(RegRoot::kLocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion", u"SystemRoot",
                     u"D:\\Win\\");
  registry.SetExpandString(RegRoot::kLocalMachine, kSession, u"windir", u"%SystemRoot%");
  registry.SetExpandString(RegRoot::kLocalMachine, kSession, u"PATH", u"%SystemRoot%\\system32");
  // Uses variables that only the user's keys, read later, define.
  registry.SetExpandString(RegRoot::kLocalMachine, kSession, u"Later", u"%USERPROFILE%|%Mine%");
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"PATH", u"D:\\tools");
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"Mine", u"mine");
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"SystemRoot", u"overridden");
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"ProgramFiles", u"overridden");
  // A DWORD value is not a string, so it defines no variable.
  registry.SetValue(RegRoot::kCurrentUser, u"Environment", u"Number", RegType::kDword, {1, 0, 0, 0});
  registry.SetString(RegRoot::kCurrentUser, u"Volatile Environment", u"USERPROFILE", u"D:\\users\\joe");
  registry.SetString(RegRoot::kCurrentUser, u"Volatile Environment", u"HOMESHARE", u"");  // empty: not set
  registry.SetString(RegRoot::kCurrentUser, u"Environment", u"Gone", u"x");
  registry.SetString(RegRoot::kCurrentUser, u"Volatile Environment", u"gone", u"");  // removes it
  registry.SetExpandString(RegRoot::kLocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                           u"ProgramData", u"%SystemDrive%\\Data");
  registry.SetString(RegRoot::kLocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir (x86)",
                     u"D:\\Programs32");
  registry.SetString(RegRoot::kLocalMachine, u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                     u"ComputerName", u"BOX");
  PrefixSystemInfo system(registry, u"joe");

  // The trailing backslash of the registry's SystemRoot is dropped.
  EXPECT_EQ(system.WindowsDirectory(), u"D:\\Win");
  EXPECT_EQ(system.SystemDirectory(), u"D:\\Win\\system32");
  // As in Wine: the registry's SystemRoot holds while the keys are read, the
  // system's own wins at the end.
  EXPECT_EQ(Env(system, u"windir"), u"overridden");
  // Expansion sees the user's keys, so windir and the machine PATH use the user's SystemRoot. The
  // user's PATH is appended to the machine's with ";" rather than replacing it.
  EXPECT_EQ(Env(system, u"Path"), u"overridden\\system32;D:\\tools");
  EXPECT_EQ(Env(system, u"Later"), u"D:\\users\\joe|mine");
  EXPECT_EQ(Env(system, u"SystemRoot"), u"D:\\Win");
  // ProgramFiles follows the system drive D: and ignores the user's value, which the system's own
  // values replace.
  EXPECT_EQ(Env(system, u"ProgramFiles"), u"D:\\Program Files");
  EXPECT_EQ(Env(system, u"ProgramFiles(x86)"), u"D:\\Programs32");
  // ProgramData comes from ProfileList with %SystemDrive% as D:, and ALLUSERSPROFILE follows it.
  EXPECT_EQ(Env(system, u"ProgramData"), u"D:\\Data");
  EXPECT_EQ(Env(system, u"ALLUSERSPROFILE"), u"D:\\Data");
  EXPECT_EQ(Env(system, u"COMPUTERNAME"), u"BOX");
  EXPECT_EQ(Env(system, u"Number"), u"<undefined>");
  EXPECT_EQ(Env(system, u"HOMESHARE"), u"<undefined>");
  // An empty value in Volatile Environment removes the user's variable even though the two names
  // differ in case.
  EXPECT_EQ(Env(system, u"Gone"), u"<undefined>");
  // The profile folder comes from the environment.
  EXPECT_EQ(Folder(system, SpecialFolder::kPersonal), u"D:\\users\\joe\\Documents");
  EXPECT_EQ(Folder(system, SpecialFolder::kCommonAppData), u"D:\\Data");
}

TEST(PrefixSystemInfo, SpecialFoldersPreferUserShellFoldersThenShellFolders) {
  MemoryRegistry registry;
  registry.SetString(RegRoot::kCurrentUser, u"Volatile Environment", u"USERPROFILE", u"C:\\users\\joe");
  registry.SetExpandString(RegRoot::kCurrentUser, kUserShell, u"AppData", u"%USERPROFILE%\\Roam");
  registry.SetString(RegRoot::kCurrentUser, kShell, u"AppData", u"C:\\ignored");
  registry.SetString(RegRoot::kCurrentUser, kShell, u"Local AppData", u"C:\\from\\shell folders");
  registry.SetString(RegRoot::kCurrentUser, kUserShell, u"Personal", u"E:\\Docs");  // a plain string
  registry.SetExpandString(RegRoot::kCurrentUser, kUserShell, u"Cache", u"");       // empty: not an answer
  registry.SetExpandString(RegRoot::kLocalMachine, kUserShell, u"Common AppData", u"%ProgramData%\\Common");
  PrefixSystemInfo system(registry, u"joe");

  // User Shell Folders wins, and its %USERPROFILE% is expanded. Shell Folders answers only where
  // User Shell Folders has no entry.
  EXPECT_EQ(Folder(system, SpecialFolder::kAppData), u"C:\\users\\joe\\Roam");
  EXPECT_EQ(Folder(system, SpecialFolder::kLocalAppData), u"C:\\from\\shell folders");
  // A plain string in User Shell Folders is taken as it is.
  EXPECT_EQ(Folder(system, SpecialFolder::kPersonal), u"E:\\Docs");
  // An empty User Shell Folders value falls through to the built-in default, not to an empty path.
  EXPECT_EQ(Folder(system, SpecialFolder::kInternetCache),
            u"C:\\users\\joe\\AppData\\Local\\Microsoft\\Windows\\INetCache");
  // The machine-wide User Shell Folders supplies the common folders, with %ProgramData% expanded.
  EXPECT_EQ(Folder(system, SpecialFolder::kCommonAppData), u"C:\\ProgramData\\Common");
}

TEST(PrefixSystemInfo, UnknownUserHasNoNameAndNoProfileFolders) {
  MemoryRegistry registry;
  // An empty user name gives no user name and no per-user folders, but machine-wide folders still
  // resolve.
  PrefixSystemInfo system(registry, u"");
  std::u16string name;
  EXPECT_FALSE(system.UserName(name));
  EXPECT_EQ(Folder(system, SpecialFolder::kAppData), u"<none>");
  EXPECT_EQ(Folder(system, SpecialFolder::kCommonAppData), u"C:\\ProgramData");
  // CurrentUserName reads the host's user, which is expected to be non-empty wherever the tests
  // run.
  EXPECT_FALSE(CurrentUserName().value_or(u"").empty());
}

}  // namespace
}  // namespace kestrel
