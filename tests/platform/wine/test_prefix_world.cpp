/*
 * Tests the loading of a whole WindowsWorld, which bundles a prefix path with the prefix's files,
 * registry and system facts. DefaultPrefix chooses the prefix. LoadWindowsWorld returns the world
 * with a list of problems: it reads the registry from the prefix's hives or, when .reg exports are
 * given, from those exports alone, while files and system facts still come from the prefix. The
 * tests cover an absent prefix, a built Wine layout with escaped registry names, damaged or
 * removed hives, and exports.
 */
#include <gtest/gtest.h>

#include "platform/wine/prefix_world.h"
#include "support/prefix_builder.h"

namespace kestrel {
namespace {

using testing::PrefixBuilder;
namespace fs = std::filesystem;

// Succeeds only if the key opens for reading; the handle is not used further.
bool HasKey(const Registry& registry, RegRoot root, std::u16string_view path) {
  RegKey key;
  return registry.OpenKey(root, path, reg_access::kRead, key) == RegError::kSuccess;
}

std::u16string Folder(const SystemInfo& system, SpecialFolder csidl) {
  std::u16string value;
  return system.SpecialFolderPath(csidl, value) ? value : u"<none>";
}

TEST(WindowsWorld, DefaultPrefixIsWineprefixElseDotWine) {
  testing::TempDir home, bare_home;
  fs::create_directory(home.path() / ".wine");
  const std::string h = home.path().string(), bare = bare_home.path().string();

  // A non-empty prefix argument is returned as given, even when that folder is missing. Otherwise
  // home/.wine is used, but only if that folder exists. Otherwise there is no prefix.
  EXPECT_EQ(DefaultPrefix("/some/prefix", h.c_str()), fs::path("/some/prefix"));
  EXPECT_EQ(DefaultPrefix("/missing/prefix", nullptr), fs::path("/missing/prefix"));
  EXPECT_EQ(DefaultPrefix("", h.c_str()), home.path() / ".wine");
  EXPECT_EQ(DefaultPrefix(nullptr, h.c_str()), home.path() / ".wine");
  EXPECT_EQ(DefaultPrefix(nullptr, bare.c_str()), std::nullopt);
  EXPECT_EQ(DefaultPrefix(nullptr, nullptr), std::nullopt);
}

TEST(WindowsWorld, EmptyWorldFindsNothing) {
  // EmptyWindowsWorld and loading with no prefix behave alike: no files and no registry keys, yet
  // the default Windows directory.
  for (const WindowsWorld& world : {EmptyWindowsWorld(), LoadWindowsWorld(std::nullopt).value}) {
    EXPECT_TRUE(world.prefix().empty());
    EXPECT_FALSE(world.files().Attributes(u"C:\\"));
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(world.files().ListFolder(u"C:\\windows", entries));
    EXPECT_FALSE(HasKey(world.registry(), RegRoot::kLocalMachine, u"Software"));
    EXPECT_EQ(world.system().WindowsDirectory(), u"C:\\windows");
  }
}

TEST(WindowsWorld, LoadsABuiltPrefix) {
  PrefixBuilder prefix;
  prefix.AddWineLayout("joe");
  prefix.AddFile("users/joe/AppData/Roaming/Example/Logs/a.log", "abc");
  prefix.SetString(PrefixBuilder::kUser, u"Software\\Example", u"Last", u"x");
  // Escapes of every kind; a key name cannot hold a backslash.
  const std::u16string odd = u"caf\u00e9a1 \"q\" \\ \t\U0001F30D]";
  // The key name differs from the value name only in having no backslash, since a backslash in a
  // key path would split the key.
  const std::u16string odd_key = u"[caf\u00e9a1 \"q\" \t\U0001F30D]";
  prefix.SetString(PrefixBuilder::kUser, u"Software\\Example\\" + odd_key, odd, odd);
  prefix.SetMultiString(PrefixBuilder::kUser, u"Software\\Example", u"Multi", {u"a", u"1", u""});
  auto [world, problems] = LoadWindowsWorld(prefix.Root());
  // A clean load reports no problems.
  EXPECT_EQ(JoinProblems(problems), "");

  EXPECT_EQ(world.prefix(), prefix.Root());
  EXPECT_TRUE(HasKey(world.registry(), RegRoot::kCurrentUser, u"Software\\Example"));
  // The user hive is also reachable under kUsers, below the account key with that SID string.
  EXPECT_TRUE(HasKey(world.registry(), RegRoot::kUsers, u"S-1-5-21-0-0-0-1000\\Software\\Example"));
  RegKey key;
  ASSERT_EQ(world.registry().OpenKey(RegRoot::kCurrentUser, u"Software\\Example\\" + odd_key, reg_access::kRead, key),
            RegError::kSuccess);
  RegValue stored;
  ASSERT_EQ(world.registry().QueryValue(key, odd, &stored), RegError::kSuccess);
  EXPECT_EQ(RegValueText(stored.data), odd);
  ASSERT_EQ(world.registry().OpenKey(RegRoot::kCurrentUser, u"Software\\Example", reg_access::kRead, key),
            RegError::kSuccess);
  ASSERT_EQ(world.registry().QueryValue(key, u"Multi", &stored), RegError::kSuccess);
  EXPECT_EQ(stored.type, RegType::kMultiSz);
  // Each string is stored with its null. The empty last string adds a single null, so the data is
  // 5 units long.
  EXPECT_EQ(stored.data, RegTextData(std::u16string(u"a\0"
                                                    u"1\0\0",
                                                    5)));
  const std::u16string roaming = Folder(world.system(), SpecialFolder::kAppData);
  EXPECT_EQ(roaming, u"C:\\users\\joe\\AppData\\Roaming");
  EXPECT_TRUE(world.files().Attributes(roaming + u"\\example\\logs\\A.LOG"));
  std::u16string value;
  ASSERT_TRUE(world.system().Environment(u"windir", value));
  EXPECT_EQ(value, u"C:\\windows");
  ASSERT_TRUE(world.system().Environment(u"Path", value));
  // The Wine layout's PATH expands to the system folder, then the Windows folder.
  EXPECT_EQ(value, u"C:\\windows\\system32;C:\\windows");
}

TEST(WindowsWorld, MissingOrBrokenHivesLeaveTheirPartEmpty) {
  PrefixBuilder prefix;
  prefix.AddFile("windows/win.ini", "");
  prefix.SetString(PrefixBuilder::kMachine, u"Software\\Kept", u"v", u"1");
  prefix.RemoveHive(PrefixBuilder::kUserDefault);
  // The user hive is cut off mid-file after a value line that does not parse, yet the key written
  // before the break still loads.
  prefix.WriteRawHive(PrefixBuilder::kUser, "WINE REGISTRY Version 2\n[Software\\\\Cut] 1\n\"v\"=hex:0\xff\n[tr");
  WindowsWorld world = LoadWindowsWorld(prefix.Root()).value;
  EXPECT_TRUE(HasKey(world.registry(), RegRoot::kLocalMachine, u"Software\\Kept"));
  EXPECT_TRUE(HasKey(world.registry(), RegRoot::kCurrentUser, u"Software\\Cut"));
  // Removing the default-user hive empties only its part of kUsers.
  EXPECT_FALSE(HasKey(world.registry(), RegRoot::kUsers, u".DEFAULT\\Software"));
  EXPECT_TRUE(world.files().Attributes(u"C:\\Windows\\WIN.INI"));

  // With no hives at all the registry is empty, but the files still resolve.
  for (auto hive : {PrefixBuilder::kMachine, PrefixBuilder::kUser}) prefix.RemoveHive(hive);
  WindowsWorld bare = LoadWindowsWorld(prefix.Root()).value;
  EXPECT_FALSE(HasKey(bare.registry(), RegRoot::kLocalMachine, u"Software"));
  EXPECT_FALSE(HasKey(bare.registry(), RegRoot::kCurrentUser, u"Software"));
  EXPECT_TRUE(bare.files().Attributes(u"C:\\windows\\win.ini"));
}

TEST(WindowsWorld, RegistryFromExportsInsteadOfHives) {
  PrefixBuilder prefix;
  prefix.AddFile("windows/win.ini", "");
  prefix.SetString(PrefixBuilder::kMachine, u"Software\\FromHive", u"v", u"1");
  testing::TempDir exports;
  const fs::path reg =
      exports.Write("machine.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\FromExport]\r\n\"v\"=\"1\"\r\n");

  for (const auto& where : {std::optional<fs::path>(prefix.Root()), std::optional<fs::path>()}) {
    // Given exports, the registry holds only their keys and the prefix's hive is not read, with or
    // without a prefix. Files exist only when a prefix is given.
    auto [world, problems] = LoadWindowsWorld(where, {reg});
    EXPECT_EQ(JoinProblems(problems), "");
    EXPECT_TRUE(HasKey(world.registry(), RegRoot::kLocalMachine, u"Software\\FromExport"));
    EXPECT_FALSE(HasKey(world.registry(), RegRoot::kLocalMachine, u"Software\\FromHive"));
    EXPECT_EQ(bool(world.files().Attributes(u"C:\\windows\\win.ini")), where.has_value());
  }
  // An empty export list loads the hives again.
  WindowsWorld hives = LoadWindowsWorld(prefix.Root(), {}).value;
  EXPECT_TRUE(HasKey(hives.registry(), RegRoot::kLocalMachine, u"Software\\FromHive"));
}

// The editor's test dialog and kestrel-cli load the world through this one
// function: with exports, the system facts still come from the prefix's hives.
TEST(WindowsWorld, SystemFactsStayThePrefixsWithExports) {
  PrefixBuilder prefix;
  prefix.AddWineLayout("joe");
  testing::TempDir exports;
  const fs::path reg =
      exports.Write("shell.reg",
                    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                    "User Shell Folders]\r\n\"AppData\"=\"D:\\\\Elsewhere\"\r\n");
  const WindowsWorld from_hives = LoadWindowsWorld(prefix.Root()).value;
  const WindowsWorld with_exports = LoadWindowsWorld(prefix.Root(), {reg}).value;
  EXPECT_TRUE(HasKey(with_exports.registry(), RegRoot::kCurrentUser,
                     u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"));
  EXPECT_NE(Folder(from_hives.system(), SpecialFolder::kAppData), u"<none>");
  // The export moves AppData in the registry, yet the special folder and TEMP both match the
  // hive-only world.
  EXPECT_EQ(Folder(with_exports.system(), SpecialFolder::kAppData),
            Folder(from_hives.system(), SpecialFolder::kAppData));
  std::u16string temp_hives, temp_exports;
  EXPECT_EQ(from_hives.system().Environment(u"TEMP", temp_hives),
            with_exports.system().Environment(u"TEMP", temp_exports));
  EXPECT_EQ(temp_exports, temp_hives);
}

}  // namespace
}  // namespace kestrel
