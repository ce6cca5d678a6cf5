// The test run only reads, proven at the system-call level: `kestrel-cli
// test` runs under strace on a prefix that every kind of action touches, and
// no call that could change the file system may appear. Its standard output
// is opened by the shell before strace starts, so it is no exception to look
// for. Nor may a FIFO or a device be opened at all, as INI file or otherwise:
// an open can block, or act (opening /dev/ptmx makes a pseudo-terminal). An
// O_PATH open only names a file (it neither reads nor writes, nor opens a
// FIFO); the reopen for reading through /proc/self/fd must then never be of
// one that names a FIFO or a device.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/text.h"
#include "platform/user_name.h"
#include "platform/wine/prefix_system_info.h"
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

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const fs::path kCli = fs::path(KESTREL_BIN_DIR) / "kestrel-cli";

// Calls that change the file system whatever their arguments.
const std::set<std::string> kChanging = {
    "creat", "unlink", "unlinkat", "rename", "renameat", "renameat2", "mkdir", "mkdirat", "rmdir",
    "truncate", "ftruncate", "chmod", "fchmod", "fchmodat", "chown", "fchown", "lchown", "fchownat",
    "utime", "utimes", "utimensat", "futimesat", "link", "linkat", "symlink", "symlinkat", "mknod",
    "mknodat", "setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr", "fremovexattr"};
// Opening calls, which change it when they write, create or truncate.
const std::set<std::string> kOpening = {"open", "openat", "openat2"};

std::string TraceSet() {
  // set_robust_list is a new thread's first call: the thread that lists ahead
  // shows in the trace even where the walk, faster, listed every folder itself.
  std::string set = "close,set_robust_list";
  for (const auto* names : {&kChanging, &kOpening})
    for (const std::string& name : *names) set += (set.empty() ? "" : ",") + name;
  return set;
}

const char kPlugin[] =
    "[Settings]\r\nDescription=Touches every kind of action\r\nProvider=tests\r\nVersion=1.0\r\n"
    "Encrypted=0\r\nHIDEOPTION=0\r\n"
    "[REG_OPTION]\r\n0=Registry Actions<1>0,1,2,3,4\r\n"
    "[DISK_OPTION]\r\n0=File/Folder Actions<1>0,1,2,3,4,5,6,7\r\n"
    "[REGISTRY]\r\n"
    "0=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile\r\n"
    "1=DELKEY=HKEY_CURRENT_USER\\Software\\Example\\Old\r\n"
    "2=DELLIST=HKEY_CURRENT_USER\\Software\\Example\\Recent,File\r\n"
    "3=DELKLIST=HKEY_CURRENT_USER\\Software\\Example,Sub\r\n"
    "4=EMPTYKEY=HKEY_LOCAL_MACHINE\\Software\\Example\r\n"
    "[DISK]\r\n"
    "0=%APPDATA%\\Example\\Logs\\*.log|*.tmp /X:keep.log /S /C\r\n"
    "1=%APPDATA%\\Example\\Cache /E /R\r\n"
    "2=INIFILE=%APPDATA%\\Example\\settings.ini|Recent|File1\r\n"
    "3=INIFILE=%APPDATA%\\Example\\settings.ini|Other\r\n"
    "4=%LOCALAPPDATA%\\Example\\Empty\\*.* /R\r\n"
    // What is no regular file is never opened, not even as an INI file.
    "5=INIFILE=%APPDATA%\\Example\\Logs\\pipe.log|Recent\r\n"
    "6=INIFILE=%APPDATA%\\Example\\Logs\\device.log|Recent\r\n"
    "7=INIFILE=Z:\\dev\\ptmx|Recent\r\n";

// "[PID ]name(args..." into name and args; false for other lines (exits,
// signals, resumed calls).
bool SplitCall(const std::string& line, std::string& name, std::string& args) {
  size_t at = 0;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
  if (at > 0) {
    if (at == line.size() || !std::isspace(static_cast<unsigned char>(line[at]))) return false;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  }
  const size_t start = at;
  while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_')) ++at;
  if (at == start || at == line.size() || line[at] != '(') return false;
  name = line.substr(start, at - start);
  args = line.substr(at + 1);
  return true;
}

TEST(ReadOnlyUnderStrace, TestRunMakesNoCallThatChangesTheFileSystem) {
  if (Shell("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed (scripts/deps.sh)";
  // The program under trace is part of every build: its absence is a fault, not a reason to skip.
  ASSERT_TRUE(fs::exists(kCli)) << kCli << " was not built";
  ASSERT_EQ(Shell(Quote(kCli.string()) + " test --help >/dev/null 2>&1"), 0) << "kestrel-cli test --help failed";

  const std::string user = ToUtf8(CurrentUserName().value_or(u""));
  PrefixBuilder prefix;
  prefix.AddWineLayout(user);
  using H = PrefixBuilder;
  prefix.SetString(H::kUser, u"Software\\Example\\Recent", u"LastFile", u"a.txt")
      .SetString(H::kUser, u"Software\\Example\\Recent", u"File1", u"b.txt")
      .SetString(H::kUser, u"Software\\Example\\Old\\Deeper", u"x", u"1")
      .AddKey(H::kUser, u"Software\\Example\\SubOne\\Child")
      .SetDword(H::kMachine, u"Software\\Example\\Inner", u"n", 7);
  const std::string roaming = "users/" + user + "/AppData/Roaming/Example/";
  prefix.AddFile(roaming + "Logs/a.log", "a");
  prefix.AddFile(roaming + "Logs/keep.log", "k");
  prefix.AddFile(roaming + "Logs/deep/b.tmp", "b");
  prefix.AddFolder(roaming + "Logs/deep/empty");
  prefix.AddFile(roaming + "Cache/x.bin", "x");
  prefix.AddFile(roaming + "Cache/sub/y.bin", "y");
  prefix.AddFile(roaming + "settings.ini", "[Recent]\r\nFile1=a\r\n[Other]\r\nk=v\r\n");
  prefix.AddFolder("users/" + user + "/AppData/Local/Example/Empty");
  prefix.AddLink(roaming + "Logs/loop", "..");
  // Enough folders with files for the walk to list the rest ahead on a
  // second thread, the last of them holding a FIFO too.
  for (int i = 0; i < 48; ++i) {
    const std::string folder = roaming + "Logs/wide/d" + std::to_string(i) + "/";
    prefix.AddFile(folder + "c.log", "c");
    prefix.AddFile(folder + "d.tmp", "d");
  }
  const fs::path deep_fifo = prefix.DriveC() / (roaming + "Logs/wide/d9/pipe.log");
  ASSERT_EQ(mkfifo(deep_fifo.c_str(), 0644), 0) << std::strerror(errno);
  // A FIFO and a device node in the walked tree (the numbers of /dev/null,
  // harmless even if opened), and a drive for "/" as every prefix has.
  const fs::path fifo = prefix.DriveC() / (roaming + "Logs/pipe.log");
  const fs::path device = prefix.DriveC() / (roaming + "Logs/device.log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  const bool have_device = mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
  if (geteuid() == 0) {
    ASSERT_TRUE(have_device) << "mknod as root: " << std::strerror(errno);
  }
  prefix.MapDrive('z', "/");

  testing::TempDir scratch;
  const fs::path plugin = scratch.Write("all.cln", kPlugin);
  const fs::path trace = scratch.path() / "trace.txt";
  const fs::path out = scratch.path() / "out.txt";
  int status = Shell("env HOME=/nonexistent WINEPREFIX= strace -f -qq -e trace=" + TraceSet() + " -o " +
                     Quote(trace.string()) + " " + Quote(kCli.string()) + " test --prefix " +
                     Quote(prefix.Root().string()) + " " + Quote(plugin.string()) + " >" + Quote(out.string()) +
                     " 2>" + Quote((scratch.path() / "err.txt").string()));
  std::string log = scratch.Read("out.txt");
  if (status != 0 && scratch.Read("err.txt").find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << scratch.Read("err.txt");
  ASSERT_EQ(status, 0) << scratch.Read("err.txt");

  // The run did reach every kind of item, and listed the FIFO and the device
  // as the files they are in a listing.
  for (const char* item : {"\tDeleted Value: ", "\tDeleted Key: ", "\tDeleted File: ", "\tDeleted Folder",
                           "\\Logs\\pipe.log\n", "\\Logs\\wide\\d47\\d.tmp\n", "\\Logs\\wide\\d9\\pipe.log\n"})
    EXPECT_NE(log.find(item), std::string::npos) << item << " missing from\n" << log;
  if (have_device) {
    EXPECT_NE(log.find("\\Logs\\device.log\n"), std::string::npos) << log;
  }
  // Named as the run reaches them, through the drives' links.
  const std::string never_opened[] = {"/Logs/pipe.log", "/Logs/device.log", "/dev/ptmx", "/d9/pipe.log"};

  std::ifstream in(trace);
  size_t calls = 0;
  std::set<std::string> threads;  // by the number strace puts first
  std::set<std::string> named_only;  // descriptors of O_PATH opens of what is no regular file
  for (std::string line; std::getline(in, line);) {
    std::string name, args;
    if (!SplitCall(line, name, args)) continue;
    ++calls;
    threads.insert(line.substr(0, line.find_first_not_of("0123456789")));
    if (kChanging.count(name)) {
      ADD_FAILURE() << "changing call: " << line;
    } else if (name == "close") {
      named_only.erase(args.substr(0, args.find(')')));
    } else if (kOpening.count(name)) {
      for (const std::string& path : never_opened)
        if (args.find(path + "\"") != std::string::npos) {
          if (args.find("O_PATH") == std::string::npos) ADD_FAILURE() << "opens what is no regular file: " << line;
          const size_t result = line.rfind("= ");
          if (result != std::string::npos) named_only.insert(line.substr(result + 2));
        }
      const std::string reopen = "\"/proc/self/fd/";
      if (args.compare(0, reopen.size(), reopen) == 0 &&
          named_only.count(args.substr(reopen.size(), args.find('"', reopen.size()) - reopen.size())))
        ADD_FAILURE() << "reopens what is no regular file: " << line;
      for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"}) {
        if (args.find(flag) == std::string::npos) continue;
        ADD_FAILURE() << "open for writing: " << line;
        break;
      }
    }
  }
  EXPECT_GT(calls, 10u) << "the trace holds almost nothing";
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GE(threads.size(), 2u) << "the thread that lists ahead was not traced";
  }
}

}  // namespace
}  // namespace kestrel
