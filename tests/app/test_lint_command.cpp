/*
 * Runs the built kestrel-cli as a child process on plug-in files written to a temporary folder,
 * and checks its lint command from outside. The tests cover the exit status for each mix of files
 * and options, the exact text of each problem on standard output, how file and group names with
 * control characters or bad UTF-8 are printed, and that every corpus and hostile plug-in is read
 * without a crash. Each test gets a fresh LintCommand fixture, so its files land in their own
 * folder, and the paths Write returns begin the expected lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/example_plugin.h"
#include "support/hostile_plugins.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

using testing::RunProgram;
namespace fs = std::filesystem;

const std::string kCli = std::string(KESTREL_BIN_DIR) + "/kestrel-cli";

const char kWarningOnly[] =
    "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=R<1>0,01\r\n[REGISTRY]\r\n"
    "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n1=DELKEY=HKEY_CURRENT_USER\\Software\\B\r\n";
const char kWithError[] =
    "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=R<1>0\r\n[REGISTRY]\r\n"
    "0=DELKEY=HKCU\\Software\\A\r\n";

class LintCommand : public ::testing::Test {
 protected:
  // Returns the full path of the written file, because lint prints a problem under the name it was
  // given.
  std::string Write(const std::string& name, const std::string& text) { return dir.Write(name, text).string(); }
  testing::TempDir dir;
};

TEST_F(LintCommand, ExitStatusSaysWhatWasFound) {
  const std::string clean = Write("clean.cln", testing::kExamplePlugin);
  const std::string warned = Write("warned.cln", kWarningOnly);
  const std::string failed = Write("failed.cln", kWithError);
  // The statuses the table expects: 0 for clean files or warnings only, 1 once any error is found
  // or --werror turns warnings into errors, and 2 for usage mistakes and paths that cannot be read
  // as files. A status-2 row such as a missing file wins over an error found in an earlier file.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"lint", clean}, 0},
      {{"lint", clean, warned}, 0},
      {{"lint", "--werror", clean, warned}, 1},
      {{"lint", "--werror", clean}, 0},
      {{"lint", warned, failed}, 1},
      {{"lint", "--format", "json", failed}, 1},
      {{"lint", failed, (dir.path() / "missing.cln").string()}, 2},
      {{"lint", dir.path().string()}, 2},
      {{"lint"}, 2},
      {{"lint", "--format", "xml", clean}, 2},
      {{"lint", "--format"}, 2},
      {{"lint", "--strict", clean}, 2},
  };
  for (const Case& c : cases) {
    const auto run = RunProgram(kCli, c.args);
    std::string shown;
    // Joins the arguments so that a failing row names itself in the message.
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.out << run.err;
  }
}

TEST_F(LintCommand, StandardOutputHoldsTheProblemsOnly) {
  const std::string warned = Write("warned.cln", kWarningOnly);
  const std::string failed = Write("failed.cln", kWithError);
  // Both files' problems go to standard output in argument order, one line each, and standard
  // error stays empty.
  auto run = RunProgram(kCli, {"lint", warned, failed});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            warned + ":6: warning: group \"R\" names \"01\": the editor takes it for action 1, the test run for the "
                     "key \"01\", which [REGISTRY] does not have [member-not-number]\n" +
                failed + ":8: error: action 0 of [REGISTRY]: \"HKCU\" is not a root the test run knows "
                         "(HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS); write "
                         "HKEY_CURRENT_USER [unknown-root]\n");

  run = RunProgram(kCli, {"lint", "--format=json", failed});
  EXPECT_EQ(run.out.substr(0, 3), "[\n ");
  // The JSON form carries a suggested replacement, with backslashes doubled by JSON escaping.
  EXPECT_NE(run.out.find("\"replacement\": \"DELKEY=HKEY_CURRENT_USER\\\\Software\\\\A\""), std::string::npos);

  // A file the reader refuses: its message, and why.
  const std::string refused = Write("refused.cln", "[Settings]\r\nDescription=\r\nProvider=p\r\nVersion=1\r\n");
  run = RunProgram(kCli, {"lint", refused});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            refused + ":0: error: the editor refuses the file: \"Error reading file\" [unreadable]\n" + refused +
                ":2: error: Description is empty: the editor refuses the file (\"Error reading file\") [header]\n");

  run = RunProgram(kCli, {"lint", "--format", "nope", failed});
  // An unknown format is a usage error, so nothing is linted and only the usage text appears on
  // standard error.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("usage: kestrel-cli lint"), std::string::npos);
}

// A name, whether the file's own or one quoted from inside it, never starts a
// line or steers a terminal: one problem is one line, its control characters
// and line breaks shown as the test log shows them. And the file read is the
// one named, whatever its bytes.
TEST_F(LintCommand, EachProblemIsOneLineOfTheFileNamed) {
  const std::string nasty_group =
      "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n"
      "0=A\x1b[2J\vB\fC\xC2\x85" "D\xE2\x80\xA8" "E\x7F<1>0,01\r\n[REGISTRY]\r\n"
      "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n1=DELKEY=HKEY_CURRENT_USER\\Software\\B\r\n";
  const std::string member_warning =
      " names \"01\": the editor takes it for action 1, the test run for the key \"01\", which [REGISTRY] does "
      "not have [member-not-number]\n";
  struct Case {
    const char* what;
    std::string name;  // below the test's folder
    std::string text;
    int status;
    std::string shown;  // the name as the line shows it
    std::string line;   // what follows it
  } cases[] = {
      {"a line break in the file name", "a.cln\na.cln:1: error: forged diagnostic [forged]\na", kWithError, 1,
       "a.cln\u240Aa.cln:1: error: forged diagnostic [forged]\u240Aa",
       ":8: error: action 0 of [REGISTRY]: \"HKCU\" is not a root the test run knows (HKEY_CLASSES_ROOT, "
       "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS); write HKEY_CURRENT_USER [unknown-root]\n"},
      {"escapes and breaks in a group name", "g.cln", nasty_group, 0, "g.cln",
       ":6: warning: group \"A\u241B[2J\u240BB\u240CC\u2424" "D\u2424" "E\u2421\"" + member_warning},
      {"a file name that is not UTF-8", "p\377.cln", kWarningOnly, 0, "p\uFFFD.cln",
       ":6: warning: group \"R\"" + member_warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Write(c.name, c.text);
    const auto run = RunProgram(kCli, {"lint", file});
    EXPECT_EQ(run.status, c.status) << run.err;
    // The expected line is the folder, a slash, the name as printed and the problem text. A forged
    // line break in a name therefore cannot make a second line.
    EXPECT_EQ(run.out, dir.path().string() + "/" + c.shown + c.line);
  }
}

// Every plug-in the tests and the fuzz corpora hold, and the hostile ones:
// read without a crash, and never "unreadable" where the file can be read.
TEST_F(LintCommand, ChecksEveryPluginOfTheTestsWithoutCrashing) {
  std::vector<std::string> files;
  // Every file in both corpus folders is linted, whatever it holds.
  for (const char* folder : {"tests/fuzz/corpus/format", "tests/fuzz/corpus/ini_file"})
    for (const auto& entry : fs::directory_iterator(fs::path(KESTREL_SOURCE_DIR) / folder))
      files.push_back(entry.path().string());
  files.push_back(Write("example.cln", testing::kExamplePlugin));
  files.push_back(Write("junk.cln", testing::BinaryJunk(100000)));
  files.push_back(Write("utf16.cln", testing::Utf16WithoutBom()));
  files.push_back(Write("long.cln", testing::LongActionLine(200000)));
  files.push_back(Write("many.cln", testing::ManyActions(20000)));
  files.push_back(Write("members.cln", testing::ManyMembers(100000)));
  files.push_back(Write("huge.cln", testing::HugeNumbers()));
  for (const std::string& file : files) {
    const auto run = RunProgram(kCli, {"lint", file});
    // Statuses 0 and 1 both count as a normal result. A 2, a signal or any text on standard error
    // would mean the reader failed where the file could be read.
    EXPECT_TRUE(run.status == 0 || run.status == 1) << file << " gave " << run.status << "\n" << run.err;
    EXPECT_EQ(run.err, "") << file;
  }
}

}  // namespace
}  // namespace kestrel
