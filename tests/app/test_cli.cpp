/*
 * Runs the built kestrel-cli executable through a shell and checks its exit status, standard
 * output and standard error. The fixture builds a Wine-style prefix holding one registry value and
 * a few files under the current user's roaming folder, and writes an example plug-in that deletes
 * them. One test compares the whole log; the others check exports, the empty world, usage errors,
 * a bad WINEPREFIX, help and version text. Each run is isolated from the developer's environment
 * through HOME and WINEPREFIX.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kestrel_version.h"
#include "platform/text.h"
#include "platform/user_name.h"
#include "platform/wine/prefix_system_info.h"
#include "support/prefix_builder.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::PrefixBuilder;

// status stays -1 when the shell could not be started or the child did not exit normally.
struct CliResult {
  int status = -1;
  std::string out, err;
};

// Single-quotes for the shell, writing each quote as '\'' : it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs kestrel-cli with `args` and no prefix from the developer's own
// environment: HOME and WINEPREFIX are set for the child as given.
CliResult RunCli(const std::vector<std::string>& args, const testing::TempDir& scratch,
                 const std::string& env = "HOME=/nonexistent WINEPREFIX=", const std::string& cwd = ".") {
  // The env prefix overrides HOME and WINEPREFIX for the child only; the default sets WINEPREFIX
  // to empty.
  std::string command = "cd " + Quote(cwd) + " && env " + env + " " +
                        Quote(std::string(KESTREL_BIN_DIR) + "/kestrel-cli");
  for (const auto& a : args) command += " " + Quote(a);
  const fs::path err_file = scratch.path() / "stderr.txt";
  // Standard error goes to a scratch file so stdout and stderr are read apart through one pipe.
  command += " 2>" + Quote(err_file.string());
  CliResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  int status = pclose(pipe);
  // WEXITSTATUS is only meaningful when the child exited normally, so signals give -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = scratch.Read("stderr.txt");
  return result;
}

// One delete-value registry action and two disk actions, a recursive *.log delete and an
// empty-folder action, each in an enabled group.
const char kExample[] =
    "[Settings]\r\nDescription=Removes the recent file list of the example editor\r\nProvider=someone\r\n"
    "Version=1.0\r\nEncrypted=0\r\nHIDEOPTION=1\r\n[REG_OPTION]\r\n0=Registry Actions<1>0\r\n"
    "[DISK_OPTION]\r\n0=File/Folder Actions<1>0,1\r\n[REGISTRY]\r\n"
    "0=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile\r\n[DISK]\r\n"
    "0=%APPDATA%\\Example\\Logs\\*.log /S\r\n1=%APPDATA%\\Example\\Cache /E /R\r\n";

class Cli : public ::testing::Test {
 protected:
  // The prefix user folder is named after the account running the tests, so expected paths use
  // user_.
  Cli() : user_(ToUtf8(CurrentUserName().value_or(u""))) {
    prefix_.AddWineLayout(user_);
    prefix_.SetString(PrefixBuilder::kUser, u"Software\\Example\\Recent", u"LastFile", u"a.txt");
    const std::string roaming = "users/" + user_ + "/AppData/Roaming/Example/";
    // Logs hold 1000 and 500 bytes and Cache 2048 and 1, so the four files total 3549 bytes, which
    // the expected totals show as 4 KB.
    prefix_.AddFile(roaming + "Logs/a.log", std::string(1000, 'a'));
    prefix_.AddFile(roaming + "Logs/old/b.log", std::string(500, 'b'));
    prefix_.AddFile(roaming + "Cache/x.bin", std::string(2048, 'x'));
    prefix_.AddFile(roaming + "Cache/sub/y.bin", "y");
    // The plug-in lives outside the prefix, in the scratch folder.
    plugin_ = scratch_.Write("example.cln", kExample);
  }

  std::string user_;
  PrefixBuilder prefix_;
  testing::TempDir scratch_;
  fs::path plugin_;
};

TEST_F(Cli, PrintsTheLogOfTheExamplePlugin) {
  const std::string roaming = "C:\\users\\" + user_ + "\\AppData\\Roaming\\Example\\";
  // Each log line is printed followed by "\n"; the "\r\n" separator lines therefore show as
  // "\n\n", and "\r\n" inside the totals as "\n".
  const std::string expected =
      "Testing: " + plugin_.string() + "\n" + std::string(32, '=') + "\n" +
      "\n\n"
      "[Registry Action: Delete Value: HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile\\LastFile]\n"
      "\tDeleted Value: Hkey_Current_User\\Software\\Example\\Recent,LastFile\n"
      "\n\n"
      "[File/Folder Action: Delete Path and subdirs matching pattern (%APPDATA%\\Example\\Logs\\*.log)]\n"
      "\tDeleted File: " + roaming + "Logs\\a.log\n"
      "\tDeleted File: " + roaming + "Logs\\old\\b.log\n"
      "\n\n"
      "[File/Folder Action: Empty Path (%APPDATA%\\Example\\Cache)]\n"
      "\tDeleted File: " + roaming + "Cache\\sub\\y.bin\n"
      "\tDeleted Folder: " + roaming + "Cache\\sub\n"
      "\tDeleted File: " + roaming + "Cache\\x.bin\n"
      "\tDeleted Folder If Empty: " + roaming + "Cache\n" +
      std::string(64, '=') + "\n" +
      "\n\n"
      "[Results]\n"
      "Files Deleted\t: 4\nFolders Deleted\t: 2\nTotal Size in KB\t: 4 KB\n\n"
      "Registry Values Deleted\t: 1\nRegistry Keys Deleted\t: 0\n"
      "\n\n";
  // Prefix given on the command line; the same expected text is reused by the two later runs.
  CliResult r = RunCli({"test", "--prefix", prefix_.Root().string(), plugin_.string()}, scratch_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");

  // WINEPREFIX names the prefix when --prefix is not given; a relative FILE
  // shows as its absolute path.
  r = RunCli({"test", "example.cln"}, scratch_, "HOME=/nonexistent WINEPREFIX=" + Quote(prefix_.Root().string()),
             scratch_.path().string());
  // Same log from a relative FILE run in the scratch folder, with the prefix from WINEPREFIX.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);

  // Folders listed on the run's own thread give the same log.
  r = RunCli({"test", "--one-thread", "--prefix", prefix_.Root().string(), plugin_.string()}, scratch_);
  // The one-thread run must not change any line, order included.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

TEST_F(Cli, RegistryExportsReplaceThePrefixRegistryInTheOrderGiven) {
  // The first export has the value under another key; the second removes that
  // key again and registers the application the PATH setting names.
  const fs::path first = scratch_.Write("first.reg",
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Example\\Recent]\r\n\"Other\"=\"1\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\Example\\Dropped]\r\n\"Other\"=\"1\"\r\n");
  // The second export deletes the Dropped key the first created and adds an App Paths entry whose
  // Path names C:\Example\.
  const fs::path second = scratch_.Write("second.reg",
      "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Example\\Dropped]\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\example.exe]\r\n"
      "\"Path\"=\"C:\\\\Example\\\\;\"\r\n");
  // The file sits where the App Paths entry points, so %PATH%\*.tmp finds it.
  prefix_.AddFile("Example/cache.tmp", "t");
  const fs::path plugin = scratch_.Write("exports.cln",
      "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\nPATH=example.exe\r\n"
      "[REG_OPTION]\r\n0=R<1>0,1,2\r\n[DISK_OPTION]\r\n0=D<1>0,1\r\n[REGISTRY]\r\n"
      "0=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile\r\n"
      "1=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,Other\r\n"
      "2=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Dropped,Other\r\n"
      "[DISK]\r\n0=%PATH%\\*.tmp\r\n1=%APPDATA%\\Example\\Logs\\*.log\r\n");
  // Both spellings of the registry option are used, in the order the exports must be applied.
  CliResult r = RunCli({"test", "--prefix", prefix_.Root().string(), "--registry", first.string(),
                        "--registry=" + second.string(), plugin.string()},
                       scratch_);
  EXPECT_EQ(r.status, 0) << r.err;
  // Registry actions and the App Paths look-up see the exports only...
  EXPECT_EQ(r.out.find("Recent,LastFile\n"), std::string::npos) << r.out;
  // Found only because the exports, not the prefix registry, are what the actions see; LastFile
  // from the prefix is absent.
  EXPECT_NE(r.out.find("\tDeleted Value: Hkey_Current_User\\Software\\Example\\Recent,Other\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Dropped,Other\n"), std::string::npos);
  // %PATH% resolved through the App Paths key from the second export.
  EXPECT_NE(r.out.find("\tDeleted File: C:\\Example\\cache.tmp\n"), std::string::npos);
  // ...while special folders still come from the prefix.
  EXPECT_NE(r.out.find("\tDeleted File: C:\\users\\" + user_ + "\\AppData\\Roaming\\Example\\Logs\\a.log\n"),
            std::string::npos);
}

TEST_F(Cli, WithoutAPrefixTheEmptyWorldFindsNothing) {
  // Default environment: empty WINEPREFIX and a HOME that does not exist, so there is no prefix.
  CliResult r = RunCli({"test", plugin_.string()}, scratch_);
  EXPECT_EQ(r.status, 0) << r.err;
  // No drives and no keys: the empty path cannot be listed, and only the
  // remove-folder line, which never looks, is reported.
  EXPECT_EQ(r.out.find("\tDeleted Value"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\tDeleted File"), std::string::npos) << r.out;
  // The roaming folder still resolves to a path under the current user even with no prefix, so the
  // empty-folder action logs its failed listing there.
  EXPECT_NE(r.out.find("\tError: Unable to access C:\\users\\" + user_ + "\\AppData\\Roaming\\Example\\Cache\\*.*\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("[Registry Action: "), std::string::npos);
  EXPECT_NE(r.out.find("Files Deleted\t: 0\n"), std::string::npos);
}

TEST_F(Cli, UsageErrorsAndUnreadableInputs) {
  // A folder named like a plug-in, for the "is a folder" case.
  scratch_.Write("folder.cln/x", "");
  const std::string plugin = plugin_.string();
  const std::string missing = (scratch_.path() / "missing.cln").string();
  const std::string pipe = (scratch_.path() / "pipe.reg").string();
  // A FIFO nobody writes to, so any attempt to open and read it would hang the test instead of
  // failing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // nobody writes to it: opening it would wait forever
  // Built from 250-character components until it passes 4096 bytes.
  std::string too_long = scratch_.path().string();  // past the system's 4,096 bytes
  while (too_long.size() <= 4096) too_long += "/" + std::string(250, 'd');
  too_long += "/p.cln";
  // One byte over the plug-in limit, sparse: it is refused before it is read.
  const fs::path big = scratch_.Write("big.cln", "");
  // 256 MiB plus one byte is 268435457 bytes, the size the message quotes; resizing leaves the
  // file sparse, so it takes no disk space.
  fs::resize_file(big, (uint64_t(256) << 20) + 1);
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of the one-line message
  };
  const Case cases[] = {
      {{"test"}, "no plug-in file"},
      {{"test", "--verbose", plugin}, "unknown option"},
      {{"test", plugin, plugin}, "more than one"},
      {{"test", "--prefix"}, "--prefix needs a value"},
      {{"test", missing}, "missing.cln: no such file"},
      {{"test", (scratch_.path() / "folder.cln").string()}, "folder.cln: is a folder"},
      {{"test", "--prefix", missing, plugin}, "no such prefix folder"},
      {{"test", "--registry", missing, plugin}, "missing.cln: no such file"},
      {{"test", "--registry", pipe, plugin}, "pipe.reg: is not a regular file"},
      {{"test", pipe}, "pipe.reg: is not a regular file"},
      {{"test", too_long}, "p.cln: the name is too long"},
      {{"test", "--prefix", too_long, plugin}, "p.cln: the name is too long"},
      {{"test", "--prefix", plugin, plugin}, "example.cln: is not a folder"},
      {{"test", big.string()}, "big.cln: is too large (268435457 bytes; the limit is 256 MiB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    CliResult r = RunCli(c.args, scratch_);
    // Every usage or input error exits with 2 and prints nothing on standard output.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The first newline must be the last character: the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
  }
}

TEST_F(Cli, AWinePrefixThatIsNoFolderLeavesTheEmptyWorld) {
  const CliResult r =
      RunCli({"test", plugin_.string()}, scratch_, "HOME=/nonexistent WINEPREFIX=" + Quote(plugin_.string()));
  EXPECT_EQ(r.status, 0);
  // A WINEPREFIX naming a file is a warning, not an error: the run goes on against the empty world
  // and exits 0.
  EXPECT_EQ(r.err,
            "kestrel-cli: warning: " + plugin_.string() + ": is not a folder; testing against the empty world\n");
  EXPECT_NE(r.out.find("[Results]"), std::string::npos);
}

TEST_F(Cli, HelpExplainsTheCommandAndTheEmptyWorld) {
  // The test command's own help must carry the same usage line as the top-level help.
  for (auto args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"test", "--help"}}) {
    CliResult r = RunCli(args, scratch_);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("kestrel-cli test [--prefix DIR] [--registry EXPORT.reg]... [--one-thread] "
                         "[--compare EARLIER.log] FILE"),
              std::string::npos);
    EXPECT_NE(r.out.find("empty world"), std::string::npos);
  }
  // Only the top-level help is checked for the compare and format commands.
  CliResult r = RunCli({"--help"}, scratch_);
  EXPECT_NE(r.out.find("kestrel-cli compare EARLIER.log LATER.log"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status, as diff gives it"), std::string::npos);
  EXPECT_NE(r.out.find("kestrel-cli format reads the plug-in IN"), std::string::npos);
}

TEST_F(Cli, VersionIsTheProjectVersion) {
  CliResult r = RunCli({"--version"}, scratch_);
  EXPECT_EQ(r.status, 0);
  // The version string is pasted in at compile time, so the output must match the built project's
  // version exactly.
  EXPECT_EQ(r.out, "kestrel-cli " KESTREL_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace kestrel
