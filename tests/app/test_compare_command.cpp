// kestrel-cli compare and kestrel-cli test --compare, run as the program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

using CliResult = testing::ProgramRun;

// Runs kestrel-cli in `scratch` with the empty world.
CliResult RunCli(const std::vector<std::string>& args, const testing::TempDir& scratch) {
  // The run gets a HOME that does not exist and an empty WINEPREFIX, so nothing of the tester's
  // own home or prefix reaches it; relative log names such as "one.log" resolve inside `scratch`
  // because it is the working folder.
  testing::ProgramOptions options;
  options.environment = {"HOME=/nonexistent", "WINEPREFIX="};
  options.working_folder = scratch.path().string();
  return testing::RunProgram(std::string(KESTREL_BIN_DIR) + "/kestrel-cli", args, options);
}

// The action heading that a log carries and that compare prints first; each doubled backslash is a
// C escape, so the text holds single backslashes.
const char kHeading[] = "[File/Folder Action: Delete Path's files matching pattern (C:\\Temp\\*.tmp)]";

// A log of the plug-in below; `entries` under its one action.
std::string Log(const std::string& entries, const std::string& eol, int files) {
  // Every line of the frame ends in `eol`, while `entries` carry their own ends, so a caller can
  // build an LF log and a CRLF log of the same content; for example, Log("", "\n", 0) gives a log
  // with no entries and "Files Deleted\t: 0".
  std::string text = "Testing: x.cln" + eol + std::string(32, '=') + eol + eol + eol + kHeading + eol;
  text += entries;
  text += std::string(64, '=') + eol + eol + eol + "[Results]" + eol + "Files Deleted\t: " + std::to_string(files) +
          eol + "Folders Deleted\t: 0" + eol + "Total Size in KB\t: 1 KB" + eol + eol + "Registry Values Deleted\t: 0" +
          eol + "Registry Keys Deleted\t: 0" + eol + eol + eol;
  return text;
}

// One group that ticks DISK key 0, the same action the heading of Log names, with CRLF line ends.
const char kPlugin[] =
    "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[DISK_OPTION]\r\n0=File/Folder Actions<1>0\r\n"
    "[DISK]\r\n0=C:\\Temp\\*.tmp\r\n";

TEST(CompareCommand, ExitsAsDiffDoesAndListsTheChanges) {
  testing::TempDir scratch;
  // one.log and one-crlf.log differ only in line ends, and two.log adds b.tmp ahead of a.tmp with
  // a count of 2.
  scratch.Write("one.log", Log("\tDeleted File: C:\\Temp\\a.tmp\n", "\n", 1));
  scratch.Write("one-crlf.log", Log("\tDeleted File: C:\\Temp\\a.tmp\r\n", "\r\n", 1));
  scratch.Write("two.log", Log("\tDeleted File: C:\\Temp\\b.tmp\n\tDeleted File: C:\\Temp\\a.tmp\n", "\n", 2));

  // Exit 0 and no "+ " line show that line ends alone are not a change.
  CliResult same = RunCli({"compare", "one.log", "one-crlf.log"}, scratch);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out.find("+ "), std::string::npos);

  CliResult changed = RunCli({"compare", "one-crlf.log", "two.log"}, scratch);
  // The logs differ, so the exit is 1, as diff gives.
  EXPECT_EQ(changed.status, 1) << changed.err;
  // The added entry is printed as "+ " without its tab; each result shows "old -> new", with a
  // signed difference only where the two values differ (1 -> 2 gives +1).
  EXPECT_EQ(changed.out, std::string(kHeading) +
                             "\n+ Deleted File: C:\\Temp\\b.tmp\n\n[Results]\nFiles Deleted\t: 1 -> 2 (+1)\n"
                             "Folders Deleted\t: 0 -> 0\nTotal Size in KB\t: 1 KB -> 1 KB\n"
                             "Registry Values Deleted\t: 0 -> 0\nRegistry Keys Deleted\t: 0 -> 0\n");
}

TEST(CompareCommand, TroubleExitsTwoNamingTheFile) {
  testing::TempDir scratch;
  scratch.Write("one.log", Log("", "\n", 0));
  scratch.Write("plugin.cln", kPlugin);
  // Each case must exit 2, print nothing on stdout and begin stderr with `message`.
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"compare", "one.log", "missing.log"}, "kestrel-cli: missing.log: no such file\n"},
      {{"compare", "plugin.cln", "one.log"},
       "kestrel-cli: plugin.cln: is not a test log (it does not begin with \"Testing: \")\n"},
      {{"compare", "one.log"}, "kestrel-cli compare: two logs are needed\n"},
      {{"test", "--compare", "missing.log", "plugin.cln"}, "kestrel-cli: missing.log: no such file\n"},
      {{"test", "--compare", ".", "plugin.cln"}, "kestrel-cli: .: "},
  };
  for (const auto& c : cases) {
    const CliResult result = RunCli(c.args, scratch);
    EXPECT_EQ(result.status, 2) << c.args[1];
    // Only a prefix of stderr is compared, so the folder case "." checks just "kestrel-cli: .: "
    // and leaves the rest of that message free.
    EXPECT_EQ(result.err.substr(0, c.message.size()), c.message);
    // With `test --compare`, a bad earlier log stops the run before the plug-in runs, so stdout
    // stays empty.
    EXPECT_EQ(result.out, "") << "no comparison, and no run, without the earlier log";
  }
}

TEST(CompareCommand, TestComparesItsRunWithTheEarlierLog) {
  testing::TempDir scratch;
  scratch.Write("plugin.cln", kPlugin);
  // The empty world finds nothing: the file the earlier run found is gone.
  scratch.Write("earlier.log", Log("\tDeleted File: C:\\Temp\\a.tmp\r\n", "\r\n", 1));
  // The earlier log found a.tmp, but this run finds nothing, so the entry is printed as "- " and
  // the count reads 1 -> 0 (-1).
  const CliResult changed = RunCli({"test", "--compare", "earlier.log", "plugin.cln"}, scratch);
  EXPECT_EQ(changed.status, 1) << changed.err;
  // Only the part before "[Results]" is matched exactly; the results are checked through a single
  // line below.
  EXPECT_EQ(changed.out.substr(0, changed.out.find("[Results]")),
            std::string(kHeading) + "\n- Deleted File: C:\\Temp\\a.tmp\n\n");
  EXPECT_NE(changed.out.find("Files Deleted\t: 1 -> 0 (-1)\n"), std::string::npos);

  // Its own log as the earlier one: nothing changed.
  const CliResult run = RunCli({"test", "plugin.cln"}, scratch);
  // The run's own stdout becomes the earlier log, and the "--compare=" spelling is exercised,
  // which must give exit 0.
  scratch.Write("own.log", run.out);
  const CliResult same = RunCli({"test", "--compare=own.log", "plugin.cln"}, scratch);
  EXPECT_EQ(same.status, 0) << same.err;
}

}  // namespace
}  // namespace kestrel
