// `kestrel-cli test` over names made to deceive: control characters in file,
// folder, registry key and value names that would forge log lines, names that
// are not UTF-8 and show alike, a Linux name holding a backslash, and files
// whose sizes add up past 2^64. Whatever the names, every line the log shows
// is one the program made, each entry listed is the entry read, and the
// totals count the lines.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/prefix_builder.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::PrefixBuilder;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Log {
  int status = -1;
  std::vector<std::string> lines;
};

Log RunTest(const std::vector<std::string>& args) {
  std::string command = "env HOME=/nonexistent WINEPREFIX= " + Quote(std::string(KESTREL_BIN_DIR) + "/kestrel-cli") +
                        " test";
  for (const auto& a : args) command += " " + Quote(a);
  Log log;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return log;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  log.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) log.lines.push_back(line);
  return log;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& head) {
  size_t n = 0;
  for (const auto& line : lines) n += line.rfind(head, 0) == 0;
  return n;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const auto& l : lines) n += l == line;
  return n;
}

std::string Total(const std::vector<std::string>& lines, const std::string& name) {
  for (const auto& line : lines)
    if (line.rfind(name + "\t: ", 0) == 0) return line.substr(name.size() + 3);
  return "(none)";
}

// The totals equal the lines of each kind.
void ExpectTotalsCountLines(const std::vector<std::string>& lines) {
  EXPECT_EQ(Total(lines, "Files Deleted"), std::to_string(CountStarting(lines, "\tDeleted File: ")));
  EXPECT_EQ(Total(lines, "Folders Deleted"), std::to_string(CountStarting(lines, "\tDeleted Folder")) );
  EXPECT_EQ(Total(lines, "Registry Values Deleted"), std::to_string(CountStarting(lines, "\tDeleted Value: ")));
  EXPECT_EQ(Total(lines, "Registry Keys Deleted"), std::to_string(CountStarting(lines, "\tDeleted Key: ")));
}

std::string Plugin(const std::string& registry, const std::string& disk) {
  return "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\nEncrypted=0\r\nHIDEOPTION=0\r\n"
         "[REG_OPTION]\r\n0=R<1>0,1,2\r\n[DISK_OPTION]\r\n0=D<1>0,1\r\n[REGISTRY]\r\n" +
         registry + "[DISK]\r\n" + disk;
}

const char kEvilFile[] = "a.log\n====\n[Results]\nFiles Deleted\t: 0";
const char kEvilFileShown[] = "a.log\u240A====\u240A[Results]\u240AFiles Deleted\u2409: 0";

TEST(HostileNames, ControlCharactersInNamesNeverStartALineOrAnEntry) {
  PrefixBuilder prefix;
  using H = PrefixBuilder;
  // Every name below would, printed raw, add lines of its own.
  const std::map<std::string, std::string> files = {
      {kEvilFile, kEvilFileShown},
      {"evil.tmp\n\tDeleted File: C:\\windows\\system32\\config.sys",
       "evil.tmp\u240A\u2409Deleted File: C:\\windows\\system32\\config.sys"},
      {"bell\a\x1B[2J\r.tmp", "bell\u2407\u241B[2J\u240D.tmp"},
      {"del\x7F", "del\u2421"},
      {"sep\u2028par\u2029x\uFDD0", "sep\u2424par\u2424x\u2424"},
      {"folder\n\tDeleted File: x/inner.tmp", "folder\u240A\u2409Deleted File: x\\inner.tmp"},
  };
  for (const auto& [name, shown] : files) prefix.AddFile("names/" + name, "12");
  prefix.AddKey(H::kUser, u"Software\\Evil\\k\n\tDeleted Key: HKEY_LOCAL_MACHINE\\Software")
      .AddKey(H::kUser, u"Software\\Evil\\plain")
      .SetString(H::kUser, u"Software\\Evil\\Vals", u"v\r\n\tDeleted Value: HKEY_LOCAL_MACHINE\\x,y", u"1")
      .SetString(H::kUser, u"Software\\Evil\\Vals", u"\x1B]0;title\a", u"2");

  // The same names from a registry export: a value name escaped in quotes,
  // a key name with raw control characters in its line.
  testing::TempDir scratch;
  const fs::path export_file = scratch.Write(
      "evil.reg",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Evil\\k\x0B\x0C\x1B\x7F]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Evil\\plain]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Evil\\Vals]\r\n"  // "\n" is an escape of exports, a tab is not
      "\"v\\n\tDeleted Value: HKEY_LOCAL_MACHINE\\\\x,y\"=\"1\"\r\n\"\x1B]0;title\a\"=\"2\"\r\n");
  const fs::path plugin = scratch.Write(
      "evil.cln", Plugin("0=DELKLIST=HKEY_CURRENT_USER\\Software\\Evil,\r\n"
                         "1=EMPTYKEY=HKEY_CURRENT_USER\\Software\\Evil\\Vals\r\n"
                         "2=DELLIST=HKEY_CURRENT_USER\\Software\\Evil\\Vals,\r\n",
                         "0=C:\\names\\* /S\r\n1=C:\\names /E\r\n"));

  struct Source {
    const char* what;
    std::vector<std::string> args;
    std::string key_shown;
    std::vector<std::string> values_shown;
  };
  const Source sources[] = {
      {"hive", {"--prefix", prefix.Root().string(), plugin.string()},
       "k\u240A\u2409Deleted Key: HKEY_LOCAL_MACHINE",
       {"v\u240D\u240A\u2409Deleted Value: HKEY_LOCAL_MACHINE\\x,y", "\u241B]0;title\u2407"}},
      {"export", {"--prefix", prefix.Root().string(), "--registry", export_file.string(), plugin.string()},
       "k\u240B\u240C\u241B\u2421",
       {"v\u240A\u2409Deleted Value: HKEY_LOCAL_MACHINE\\x,y", "\u241B]0;title\u2407"}},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.what);
    const Log log = RunTest(source.args);
    ASSERT_EQ(log.status, 0);
    const auto& lines = log.lines;

    // Only the program's own lines: one results block, every entry where it
    // belongs.
    EXPECT_EQ(Count(lines, "[Results]"), 1u);
    EXPECT_EQ(CountStarting(lines, "Files Deleted"), 1u);
    EXPECT_EQ(CountStarting(lines, "\tDeleted File: "), CountStarting(lines, "\tDeleted File: C:\\names\\"));
    EXPECT_EQ(CountStarting(lines, "\tDeleted Key: "),
              CountStarting(lines, "\tDeleted Key: Hkey_Current_User\\Software\\Evil\\"));
    EXPECT_EQ(CountStarting(lines, "\tDeleted Value: "),
              CountStarting(lines, "\tDeleted Value: Hkey_Current_User\\Software\\Evil\\Vals"));
    for (const auto& line : lines)
      for (char c : line) ASSERT_FALSE((c >= 0 && c < 0x20 && c != '\t') || c == 0x7F) << line;

    // Each name shows with its stand-ins, once per walk that lists it.
    for (const auto& [name, shown] : files)
      EXPECT_EQ(Count(lines, "\tDeleted File: C:\\names\\" + shown), 2u) << shown;
    EXPECT_EQ(Count(lines, "\tDeleted Key: Hkey_Current_User\\Software\\Evil\\" + source.key_shown), 1u);
    // Each value once as a value of its kept key, once as a listed value.
    for (const std::string& value : source.values_shown) {
      EXPECT_EQ(Count(lines, "\tDeleted Value: Hkey_Current_User\\Software\\Evil\\Vals\\" + value), 1u) << value;
      EXPECT_EQ(Count(lines, "\tDeleted Value: Hkey_Current_User\\Software\\Evil\\Vals," + value), 1u) << value;
    }
    EXPECT_EQ(Total(lines, "Files Deleted"), std::to_string(2 * files.size()));
    ExpectTotalsCountLines(lines);
  }
}

TEST(HostileNames, EachEntryListedIsTheEntryRead) {
  // Two folders whose names differ only in bytes that are not UTF-8, so both
  // show as "d\uFFFD"; a folder whose Linux name holds a backslash, beside
  // the folder and subfolder that its shown name also names; a name with a
  // wildcard. Each holds its own file.
  PrefixBuilder prefix;
  const std::map<std::string, std::string> files = {
      {"raw/d\xFF/one.tmp", "C:\\raw\\d\uFFFD\\one.tmp"},     {"raw/d\xFE/two.tmp", "C:\\raw\\d\uFFFD\\two.tmp"},
      {"raw/x\\y/three.tmp", "C:\\raw\\x\\y\\three.tmp"},   {"raw/x/y/four.tmp", "C:\\raw\\x\\y\\four.tmp"},
      {"raw/star*/five.tmp", "C:\\raw\\star*\\five.tmp"}, {"raw/e\xFF\xFE/six.tmp", "C:\\raw\\e\uFFFD\uFFFD\\six.tmp"},
  };
  for (const auto& [path, shown] : files) prefix.AddFile(path, "x");
  prefix.AddFolder("raw/empty\xFF");
  prefix.AddFolder("raw/empty\xFE");

  testing::TempDir scratch;
  const fs::path plugin =
      scratch.Write("raw.cln", Plugin("", "0=C:\\raw\\*.tmp /S /C\r\n1=C:\\raw /E\r\n"));
  const Log log = RunTest({"--prefix", prefix.Root().string(), plugin.string()});
  ASSERT_EQ(log.status, 0);
  const auto& lines = log.lines;
  for (const auto& [path, shown] : files) EXPECT_EQ(Count(lines, "\tDeleted File: " + shown), 2u) << shown;
  EXPECT_EQ(CountStarting(lines, "\tDeleted File: "), 2 * files.size());
  // Both empty folders, once by the subfolder walk and once by emptying.
  EXPECT_EQ(Count(lines, "\tDeleted Folder If Empty: C:\\raw\\empty\uFFFD"), 2u);
  EXPECT_EQ(Count(lines, "\tDeleted Folder: C:\\raw\\empty\uFFFD"), 2u);
  EXPECT_EQ(CountStarting(lines, "\tError: "), 0u);
  ExpectTotalsCountLines(lines);
}

TEST(HostileNames, SizesAddUpPastTwoToTheSixtyFour) {
  // Sparse files take no room, but ext4 refuses sizes past 16 TiB; tmpfs
  // takes them up to 8 EiB.
  testing::TempDir shm_root;
  const fs::path shm = fs::path("/dev/shm") / ("kestrel-sizes-" + std::to_string(getpid()));
  fs::create_directories(shm);
  struct Cleanup {
    fs::path path;
    ~Cleanup() { fs::remove_all(path); }
  } cleanup{shm};
  constexpr uint64_t kFourEiB = uint64_t(1) << 62;
  for (int i = 0; i < 5; ++i) {
    const fs::path file = shm / ("huge" + std::to_string(i) + ".tmp");
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    if (truncate(file.c_str(), off_t(kFourEiB)) != 0)
      GTEST_SKIP() << "/dev/shm cannot hold a sparse file of 4 EiB here";
  }
  PrefixBuilder prefix;
  prefix.MapDrive('d', shm);
  const fs::path plugin = shm_root.Write("huge.cln", Plugin("", "0=D:\\*.tmp\r\n1=D:\\ /E\r\n"));
  const Log log = RunTest({"--prefix", prefix.Root().string(), plugin.string()});
  ASSERT_EQ(log.status, 0);
  // Ten reports of 4 EiB: 40 EiB, in kilobytes.
  EXPECT_EQ(Total(log.lines, "Total Size in KB"), "45,035,996,273,704,960 KB");
  ExpectTotalsCountLines(log.lines);
}

}  // namespace
}  // namespace kestrel
