/*
 * Exercises PrefixFileSystem, which resolves Windows paths against the drives of a Wine prefix
 * that PrefixBuilder lays out on disk. The tests check the three lookups Attributes, HostPath and
 * ListFolder against one another, and later ones also feed Locate's result through AppendChild and
 * StartWalk to list folders during a walk. One test adds a file after the PrefixFileSystem exists
 * and still finds it, so lookups see the disk as it is when they run. The cases pin down
 * case-insensitive matching, Windows path parsing, drive links, listing order, entry kinds and
 * sizes, names that are not UTF-8, and inputs that must yield nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/text.h"
#include "platform/wine/prefix_file_system.h"
#include "support/prefix_builder.h"
#include "support/unprivileged.h"

namespace kestrel {
namespace {

using testing::PrefixBuilder;
namespace fs = std::filesystem;

// Keeps only the names, in listing order, so that a whole listing compares in one expectation.
std::vector<std::u16string> Names(const std::vector<FolderEntry>& entries) {
  std::vector<std::u16string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// Returns a pointer into entries, which stays valid only while that vector lives and is unchanged;
// returns null when no entry has exactly that name, compared with case.
const FolderEntry* Find(const std::vector<FolderEntry>& entries, std::u16string_view name) {
  for (const auto& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

TEST(PrefixFileSystem, ComponentsResolveWithoutRegardToCase) {
  PrefixBuilder prefix;
  prefix.AddFile("users/joe/AppData/Roaming/Example/Logs/today.log", "12345");
  PrefixFileSystem files(prefix.Root());

  // Every component differs in case from the disk, yet the file is found and its 5-byte size is
  // read.
  auto attributes = files.Attributes(u"C:\\users\\joe\\appdata\\ROAMING\\example\\logs\\TODAY.LOG");
  ASSERT_TRUE(attributes);
  EXPECT_FALSE(attributes->is_folder);
  EXPECT_EQ(attributes->size, 5u);
  auto host = files.HostPath(u"c:/Users/JOE/AppData/Roaming/example/logs");
  ASSERT_TRUE(host);
  // HostPath gives back the disk's own spelling, not the spelling that was asked for.
  EXPECT_TRUE(host->string().ends_with("/users/joe/AppData/Roaming/Example/Logs"));
  EXPECT_TRUE(fs::equivalent(*host, prefix.DriveC() / "users/joe/AppData/Roaming/Example/Logs"));

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files.ListFolder(u"C:\\USERS\\Joe\\appdata\\roaming\\EXAMPLE\\LOGS", entries));
  // Every listing starts with "." and "..", even when the folder holds a single file.
  EXPECT_EQ(Names(entries), (std::vector<std::u16string>{u".", u"..", u"today.log"}));
}

TEST(PrefixFileSystem, ExactSpellingWinsOverOtherCases) {
  PrefixBuilder prefix;
  prefix.AddFile("Data/LOGS/a", "x");
  prefix.AddFile("Data/logs/b", "yy");
  prefix.AddFile("Data/Logs/c", "zzz");
  PrefixFileSystem files(prefix.Root());

  EXPECT_TRUE(files.Attributes(u"C:\\Data\\logs\\b"));
  // The file "a" lies only under LOGS. Because "logs" is spelled exactly, the other spellings are
  // never searched.
  EXPECT_FALSE(files.Attributes(u"C:\\Data\\logs\\a"));
}

// Without an exact match, the first folder of that name in the host's order
// is taken, as Wine takes it, not the first in listing order.
TEST(PrefixFileSystem, NoExactMatchTakesTheFirstInTheHostsOrder) {
  PrefixBuilder prefix;
  // Spellings are added until the host's first is not the listing's first,
  // so that the two orders tell apart.
  const std::string spellings[] = {"LOGS", "logs", "Logs", "lOGS", "LoGs", "lOgS", "LOGs", "logS"};
  std::string host_first, listing_first;
  for (const std::string& spelling : spellings) {
    prefix.AddFile("Data/" + spelling + "/" + spelling + ".log", "x");
    // host_first is the first entry the host's directory iterator yields. listing_first is the
    // least spelling so far in byte order, and it starts from the first spelling.
    host_first = fs::directory_iterator(prefix.DriveC() / "Data")->path().filename().string();
    listing_first = std::min(listing_first.empty() ? spelling : listing_first, spelling);
    if (host_first != listing_first) break;
  }
  // If no set of spellings made the two orders differ, the test cannot tell them apart and stops
  // here.
  ASSERT_NE(host_first, listing_first);
  PrefixFileSystem files(prefix.Root());

  auto host = files.HostPath(u"C:\\data\\lOGs");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->filename(), host_first);
  // Only the host-first folder's own log file is visible through the case-insensitive name.
  EXPECT_TRUE(files.Attributes(u"C:\\data\\lOGs\\" + FromUtf8(host_first) + u".log"));
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files.ListFolder(u"C:\\DATA\\lOGs", entries));
  EXPECT_EQ(Names(entries), (std::vector<std::u16string>{u".", u"..", FromUtf8(host_first) + u".log"}));
}

// Paths are taken apart as Windows takes them before the disk is looked at:
// trailing dots and blanks, devices, verbatim and device-namespace paths.
TEST(PrefixFileSystem, WindowsPathRulesReachTheDisk) {
  PrefixBuilder prefix;
  prefix.AddFile("KW/trail./x.log", "x");
  prefix.AddFile("KW/Sub/s.log", "s");
  prefix.AddFile("KW/sp /c.log", "c");
  prefix.AddFile("KW/CON/a.log", "a");
  prefix.AddFile("KW/a.ini", "[S]\r\nk=v\r\n");
  for (const char* device : {"KW/CON.ini", "KW/NUL", "KW/aux.txt", "KW/COM1", "KW/LPT9.log", "KW/CONIN$", "KW/CONOUT$"})
    prefix.AddFile(device, "[S]\r\nk=v\r\n");
  // COM0 has a device-like name, but it is not one of the device names, so it stays an ordinary
  // file.
  prefix.AddFile("KW/COM0", "not a device");
  PrefixFileSystem files(prefix.Root());

  // Read row by row: on the last component, trailing dots and blanks go; on earlier components,
  // dots go but blanks stay. A "\\?\" path keeps every name as written. A "\\.\" path drops
  // trailing dots but not device names. A device name is dropped only as the last component of a
  // plain path.
  struct Case {
    std::u16string_view path;
    bool exists;
  } attributes[] = {
      {u"C:\\KW\\a.ini.", true},
      {u"C:\\KW\\a.ini . .", true},
      {u"C:\\KW\\Sub.", true},
      {u"C:\\KW\\Sub.\\s.log", true},
      {u"C:\\KW\\sp \\c.log", true},
      {u"C:\\KW\\sp ", false},  // the blank goes: "sp" is not there
      {u"C:\\KW\\trail.", false},
      {u"C:\\KW\\trail.\\x.log", false},
      {u"\\\\?\\C:\\KW\\trail.\\x.log", true},
      {u"\\\\?\\C:\\KW\\sp ", true},
      {u"\\\\?\\C:\\KW\\a.ini.", false},
      {u"\\\\.\\C:\\KW\\a.ini.", true},
      {u"C:\\KW\\CON.ini", false},
      {u"C:\\KW\\con", false},
      {u"C:\\KW\\NUL", false},
      {u"C:\\KW\\aux.txt", false},
      {u"C:\\KW\\COM1", false},
      {u"C:\\KW\\lpt9.log", false},
      {u"C:\\KW\\CONIN$", false},
      {u"C:\\KW\\conout$", false},
      {u"C:\\KW\\COM0", true},
      {u"C:\\KW\\CON\\a.log", true},
      {u"\\\\?\\C:\\KW\\CON.ini", true},
      {u"\\\\.\\C:\\KW\\CON.ini", true},
  };
  for (const auto& c : attributes) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(files.Attributes(c.path).has_value(), c.exists);
    // HostPath must agree with Attributes on every row.
    EXPECT_EQ(files.HostPath(c.path).has_value(), c.exists);
  }
  // The trailing dot is gone from the host path too.
  EXPECT_EQ(files.HostPath(u"C:\\KW\\a.ini.")->filename(), "a.ini");

  // A listed folder is followed by "\*.*": one dot goes, blanks stay, and a
  // device name is a folder's name.
  struct Listing {
    std::u16string_view folder;
    std::u16string_view listed;  // empty: the listing cannot start
  } listings[] = {
      {u"C:\\KW\\Sub.", u"s.log"},   {u"C:\\KW\\Sub..", u""},
      {u"C:\\KW\\sp ", u"c.log"},    {u"C:\\KW\\trail.", u""},
      {u"C:\\KW\\CON", u"a.log"},    {u"\\\\?\\C:\\KW\\trail.", u"x.log"},
      {u"\\\\.\\C:\\KW\\Sub", u"s.log"},
  };
  for (const auto& c : listings) {
    SCOPED_TRACE(ToUtf8(c.folder));
    std::vector<FolderEntry> entries;
    EXPECT_EQ(files.ListFolder(c.folder, entries), !c.listed.empty());
    if (!c.listed.empty()) {
      EXPECT_EQ(Names(entries), (std::vector<std::u16string>{u".", u"..", std::u16string(c.listed)}));
    }
    // Locate, like ListFolder, gives an empty result exactly when the listing cannot start.
    EXPECT_EQ(files.Locate(c.folder).empty(), c.listed.empty());
  }

  // A walk lists a subfolder as "folder\name\*.*" too: "trail." is "trail".
  std::string location = files.Locate(u"C:\\KW");
  FolderEntry trail;
  trail.name = u"trail.";
  trail.is_folder = true;
  files.AppendChild(location, trail);
  struct Everything final : EntryFilter {
    bool WantsFolders() const override { return true; }
    bool WantsFile(std::string_view) const override { return true; }
  } everything;
  std::vector<FolderEntry> entries;
  // A new walk is started after the disk changes. The second walk sees KW/trail and lists y.log,
  // not the x.log under "trail.".
  EXPECT_FALSE(files.StartWalk(everything)->List(location, entries));
  prefix.AddFile("KW/trail/y.log", "y");
  ASSERT_TRUE(files.StartWalk(everything)->List(location, entries));
  EXPECT_EQ(Names(entries), (std::vector<std::u16string>{u".", u"..", u"y.log"}));
}

TEST(PrefixFileSystem, PathsThatMapToNothing) {
  PrefixBuilder prefix;
  prefix.AddFile("file.txt", "x");
  prefix.AddFolder("users");
  PrefixFileSystem files(prefix.Root());
  ASSERT_TRUE(files.Attributes(u"C:\\users"));

  // Each path fails all three lookups: relative or drive-less rooted paths, UNC and volume-level
  // paths, an unknown drive, missing names, a file used as a folder, wildcards, and a digit as
  // drive letter.
  for (std::u16string_view path : {
           u"users",
           u"\\users",
           u"/users",
           u"",  // no drive letter
           u"\\\\server\\share\\users",
           u"\\\\.\\C:",
           u"\\\\.\\C:\\..\\users",
           u"\\\\?\\C:\\.\\users",  // the volume, above the drive, a verbatim "."
           u"D:\\",
           u"D:\\users",  // no such drive
           u"C:\\missing",
           u"C:\\users\\missing",  // nothing there
           u"C:\\file.txt\\",
           u"C:\\file.txt\\x",  // a file taken as a folder
           u"C:\\user*",
           u"C:\\users?",
           u"1:\\users",
       }) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_FALSE(files.Attributes(path));
    EXPECT_FALSE(files.HostPath(path));
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(files.ListFolder(path, entries));
  }
}

TEST(PrefixFileSystem, DriveRootsDotsAndSeparators) {
  PrefixBuilder prefix;
  prefix.AddFile("a/b/c.txt", "abc");
  PrefixFileSystem files(prefix.Root());

  // Going above the drive root with ".." stays at the root.
  for (std::u16string_view root : {u"C:", u"C:\\", u"c:/", u"C:\\a\\..", u"C:\\..\\.."}) {
    auto attributes = files.Attributes(root);
    ASSERT_TRUE(attributes) << std::string(root.begin(), root.end());
    EXPECT_TRUE(attributes->is_folder);
    EXPECT_FALSE(attributes->is_link);  // the drive's own link is not the folder's
  }
  // Doubled separators, "." and ".." are resolved, and "C:a" with no separator after the colon is
  // taken from the drive root.
  for (std::u16string_view path :
       {u"C:\\a\\b\\c.txt", u"C:/a/b/c.txt", u"C:\\a\\\\b\\.\\c.txt", u"C:\\a\\x\\..\\b\\c.txt", u"C:a\\b\\c.txt"})
    EXPECT_TRUE(files.Attributes(path)) << std::string(path.begin(), path.end());
  EXPECT_TRUE(files.Attributes(u"C:\\a\\b\\"));

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files.ListFolder(u"C:", entries));
  EXPECT_EQ(Names(entries), (std::vector<std::u16string>{u".", u"..", u"a"}));
}

TEST(PrefixFileSystem, DriveLinksAbsoluteRelativeAndBroken) {
  PrefixBuilder prefix;
  testing::TempDir elsewhere;
  elsewhere.Write("Games/save.dat", "data");
  prefix.MapDrive('d', elsewhere.path());           // absolute
  // A relative target is resolved from the dosdevices folder; going down and back up still lands
  // on drive_c.
  prefix.MapDrive('e', "../drive_c/../drive_c");    // relative to dosdevices
  prefix.MapDrive('f', prefix.Root() / "missing");  // target gone
  prefix.AddFile("x.txt", "x");
  PrefixFileSystem files(prefix.Root());

  EXPECT_TRUE(files.Attributes(u"d:\\games\\SAVE.DAT"));
  EXPECT_TRUE(files.Attributes(u"E:\\x.txt"));
  EXPECT_FALSE(files.Attributes(u"F:\\"));
  EXPECT_FALSE(files.Attributes(u"F:\\x.txt"));
  std::vector<FolderEntry> entries;
  EXPECT_FALSE(files.ListFolder(u"F:\\", entries));
  // A failed listing leaves the vector empty.
  EXPECT_TRUE(entries.empty());
}

TEST(PrefixFileSystem, ListingIsDotsThenUpperCasedOrdinalOrder) {
  PrefixBuilder prefix;
  for (const char* name : {"b", "B", "a", "_x", "Z", "[", "ab", "A1", "a0"})
    prefix.AddFile(std::string("d/") + name, "");
  PrefixFileSystem files(prefix.Root());

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files.ListFolder(u"C:\\d", entries));
  // Upper-cased, "_" (0x5F) sorts after "Z" and "[": unlike a lower-case order.
  EXPECT_EQ(Names(entries),
            (std::vector<std::u16string>{u".", u"..", u"a", u"a0", u"A1", u"ab", u"B", u"b", u"Z", u"[", u"_x"}));
  // The two dot entries are folders.
  EXPECT_TRUE(entries[0].is_folder);
  EXPECT_TRUE(entries[1].is_folder);
}

TEST(PrefixFileSystem, EntriesCarryKindLinkAndSize) {
  PrefixBuilder prefix;
  testing::TempDir home;
  home.Write("notes.txt", "hello");
  // A size above 32 bits must survive intact into FolderEntry::size.
  prefix.AddFileOfSize("d/big.bin", 5'000'000'000ull);
  prefix.AddFolder("d/sub");
  prefix.AddLink("d/home", home.path());
  prefix.AddLink("d/notes", home.path() / "notes.txt");
  prefix.AddLink("d/dangling", prefix.Root() / "nowhere");
  PrefixFileSystem files(prefix.Root());

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files.ListFolder(u"C:\\d", entries));
  // The dangling link is left out of the listing altogether, while a link to a file reports the
  // target's size.
  EXPECT_EQ(Names(entries), (std::vector<std::u16string>{u".", u"..", u"big.bin", u"home", u"notes", u"sub"}));
  auto* big = Find(entries, u"big.bin");
  EXPECT_FALSE(big->is_folder);
  EXPECT_FALSE(big->is_link);
  EXPECT_EQ(big->size, 5'000'000'000ull);
  EXPECT_TRUE(Find(entries, u"sub")->is_folder);
  auto* home_link = Find(entries, u"home");
  EXPECT_TRUE(home_link->is_folder);
  EXPECT_TRUE(home_link->is_link);
  auto* notes = Find(entries, u"notes");
  EXPECT_FALSE(notes->is_folder);
  EXPECT_TRUE(notes->is_link);
  EXPECT_EQ(notes->size, 5u);

  // Paths through a link reach its target.
  auto attributes = files.Attributes(u"C:\\d\\HOME\\Notes.txt");
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->size, 5u);
  EXPECT_FALSE(attributes->is_link);
  EXPECT_TRUE(files.Attributes(u"C:\\d\\home")->is_link);
  EXPECT_FALSE(files.Attributes(u"C:\\d\\dangling"));
}

TEST(PrefixFileSystem, NamesThatAreNotUtf8LeadBackToTheirFiles) {
  PrefixBuilder prefix;
  // The folder and file names here are not valid UTF-8; the next file's name is.
  prefix.AddFile("d/caf\xE9/menu\xFF.txt", "abc");
  prefix.AddFile("d/caf\xC3\xA9.txt", "xy");  // valid UTF-8 next to it
  PrefixFileSystem files(prefix.Root());

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files.ListFolder(u"C:\\d", entries));
  ASSERT_EQ(entries.size(), 4u);
  // Bytes that are not UTF-8 become U+FFFD in the listed name. The upper-cased sort places the
  // valid name first.
  EXPECT_EQ(entries[2].name, u"caf\u00E9.txt");
  EXPECT_EQ(entries[3].name, u"caf\uFFFD");
  EXPECT_TRUE(entries[3].is_folder);

  // The listed name, replacement character and all, is fed back in. It still reaches the folder
  // and the file under it, matched without regard to case.
  std::u16string folder = u"C:\\d\\" + entries[3].name;
  ASSERT_TRUE(files.ListFolder(folder, entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].name, u"menu\uFFFD.txt");
  auto attributes = files.Attributes(folder + u"\\MENU\uFFFD.TXT");
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->size, 3u);
  // HostPath recovers the file name's original bytes, not a re-encoded form of them.
  EXPECT_EQ(files.HostPath(folder + u"\\" + entries[2].name)->filename(), "menu\xFF.txt");
}

TEST(PrefixFileSystem, ListingThatCannotStart) {
  PrefixBuilder prefix;
  prefix.AddFile("file.txt", "x");
  prefix.AddFolder("locked/inner");
  PrefixFileSystem files(prefix.Root());

  // The stale entry shows that a failed listing clears whatever the caller passed in.
  std::vector<FolderEntry> entries{FolderEntry{u"stale"}};
  EXPECT_FALSE(files.ListFolder(u"C:\\file.txt", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(files.ListFolder(u"C:\\missing", entries));

  // Removing every permission from "locked" only takes effect for a process without root
  // privileges. So the checks run through RunUnprivileged and report back as one string.
  fs::permissions(prefix.DriveC() / "locked", fs::perms::none);
  const auto run = testing::RunUnprivileged(prefix.Root(), [&] {
    std::string seen;
    seen += files.ListFolder(u"C:\\locked", entries) ? "listed" : "not listed";
    seen += files.Attributes(u"C:\\locked\\inner") ? ", inner" : ", no inner";
    seen += files.Attributes(u"C:\\LOCKED\\INNER") ? ", INNER" : ", no INNER";
    seen += files.Attributes(u"C:\\locked") ? ", locked" : ", no locked";
    return seen;
  });
  ASSERT_TRUE(run.ok()) << run.failure;
  // The locked folder itself still has attributes. Neither its listing nor anything inside it can
  // be reached, whatever the case of the name.
  EXPECT_EQ(run.output, "not listed, no inner, no INNER, locked");
}

TEST(PrefixFileSystem, WithoutPrefixOrDrivesNothingExists) {
  // An empty prefix path and a folder with no dosdevices both leave no drive at all.
  PrefixFileSystem none{fs::path()};
  testing::TempDir bare;  // a folder without dosdevices
  PrefixFileSystem empty(bare.path());
  for (const PrefixFileSystem* files : {&none, &empty}) {
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(files->Attributes(u"C:\\"));
    EXPECT_FALSE(files->ListFolder(u"C:\\", entries));
    EXPECT_FALSE(files->HostPath(u"C:\\windows"));
  }
}

}  // namespace
}  // namespace kestrel
