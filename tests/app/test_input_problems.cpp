// What each command says of an input it cannot use: one line that names the
// file once, and the exit status the README gives.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/example_plugin.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::RunProgram;

const std::string kCli = std::string(KESTREL_BIN_DIR) + "/kestrel-cli";

// Each kind of unusable input: kMissing names a path never created, kLocked a file with mode 0,
// kFolder a directory, and kRefused a readable file holding only "hello\n".
enum class Input { kMissing, kLocked, kFolder, kRefused };

// One command line: the input path goes between before and after, where "LOG", "PLUGIN" and "OUT"
// are swapped for real paths, and status is the exit status expected.
struct InputCase {
  const char* name;
  std::vector<std::string> before;  // arguments before the input
  Input input;
  std::vector<std::string> after;   // arguments after it
  int status;
};

// Lets failure messages show the case name instead of the struct's raw bytes.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class InputProblems : public ::testing::TestWithParam<InputCase> {};

// Counts non-overlapping matches, since each search resumes past the end of the last one: "aa" is
// found once in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST_P(InputProblems, OneLineNamingTheFileOnce) {
  const InputCase& c = GetParam();
  testing::TempDir dir;
  // Open to all: as root the program runs as nobody, whom the locked file's
  // permissions bind.
  fs::permissions(dir.path(), fs::perms::all);
  const std::string ruler(64, '=');
  // A well-formed earlier log, so in the compare cases only the input under test can be at fault.
  const fs::path log = dir.Write("earlier.log", "Testing: a.cln\n" + std::string(32, '=') + "\n\n\n" + ruler +
                                                    "\n\n\n[Results]\nFiles Deleted\t: 0\nFolders Deleted\t: 0\n"
                                                    "Total Size in KB\t: 0 KB\n\nRegistry Values Deleted\t: 0\n"
                                                    "Registry Keys Deleted\t: 0\n\n\n");
  const fs::path plugin = dir.Write("plugin.cln", testing::kExamplePlugin);
  fs::path input;
  switch (c.input) {
    case Input::kMissing: input = dir.path() / "missing.in"; break;
    case Input::kLocked:
      input = dir.Write("locked.in", testing::kExamplePlugin);
      // Mode 0 does not stop root, which is why the run is made as nobody when root.
      ASSERT_EQ(chmod(input.c_str(), 0), 0);
      break;
    case Input::kFolder:
      input = dir.path() / "folder.in";
      fs::create_directory(input);
      break;
    case Input::kRefused: input = dir.Write("refused.in", "hello\n"); break;
  }
  // Skipped when a non-root user can still read the mode-0 file, since then nothing is locked.
  if (c.input == Input::kLocked && geteuid() != 0 && access(input.c_str(), R_OK) == 0)
    GTEST_SKIP() << "permissions do not bind this user";
  // "LOG" stands for a test log, "PLUGIN" for a plug-in, "OUT" for an output file.
  auto given = [&](const std::string& arg) {
    // Arguments other than the three placeholders pass through unchanged.
    return arg == "LOG" ? log.string() : arg == "PLUGIN" ? plugin.string() : arg == "OUT" ? (dir.path() / "out.cln").string() : arg;
  };
  std::vector<std::string> args;
  for (const std::string& arg : c.before) args.push_back(given(arg));
  args.push_back(input.string());
  for (const std::string& arg : c.after) args.push_back(given(arg));
  ProgramOptions options;
  options.as_nobody_when_root = true;
  options.environment = {"HOME=/nonexistent", "WINEPREFIX"};
  const auto run = RunProgram(kCli, args, options);

  EXPECT_EQ(run.status, c.status) << run.err << run.out;
  // lint reports on standard output, the others on standard error.
  const std::string said = run.err + run.out;
  // Exactly once: a message that names the file twice fails here, as does one that never names it.
  EXPECT_EQ(Count(said, input.string()), 1u) << said;
  // Holds only when the one newline is the last character; for empty output both sides equal npos,
  // so the check above is what rules out silence.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  // No case may leave an output file, not even a partial one from a failed format.
  EXPECT_FALSE(fs::exists(dir.path() / "out.cln"));
}

// Status 2 covers inputs that cannot be opened; a readable but refused input gives 1 for lint and
// format, but 2 for compare and test --compare.
INSTANTIATE_TEST_SUITE_P(
    Commands, InputProblems,
    ::testing::Values(InputCase{"TestMissing", {"test"}, Input::kMissing, {}, 2},
                      InputCase{"TestLocked", {"test"}, Input::kLocked, {}, 2},
                      InputCase{"TestFolder", {"test"}, Input::kFolder, {}, 2},
                      InputCase{"TestRegistryMissing", {"test", "--registry"}, Input::kMissing, {"PLUGIN"}, 2},
                      InputCase{"TestRegistryLocked", {"test", "--registry"}, Input::kLocked, {"PLUGIN"}, 2},
                      InputCase{"TestEarlierLogLocked", {"test", "--compare"}, Input::kLocked, {"PLUGIN"}, 2},
                      InputCase{"TestEarlierLogFolder", {"test", "--compare"}, Input::kFolder, {"PLUGIN"}, 2},
                      InputCase{"TestEarlierLogRefused", {"test", "--compare"}, Input::kRefused, {"PLUGIN"}, 2},
                      InputCase{"LintMissing", {"lint"}, Input::kMissing, {}, 2},
                      InputCase{"LintLocked", {"lint"}, Input::kLocked, {}, 2},
                      InputCase{"LintFolder", {"lint"}, Input::kFolder, {}, 2},
                      InputCase{"LintRefused", {"lint"}, Input::kRefused, {}, 1},
                      InputCase{"FormatMissing", {"format"}, Input::kMissing, {"-o", "OUT"}, 2},
                      InputCase{"FormatLocked", {"format"}, Input::kLocked, {"-o", "OUT"}, 2},
                      InputCase{"FormatFolder", {"format"}, Input::kFolder, {"-o", "OUT"}, 2},
                      InputCase{"FormatRefused", {"format"}, Input::kRefused, {"-o", "OUT"}, 1},
                      InputCase{"CompareMissing", {"compare"}, Input::kMissing, {"LOG"}, 2},
                      InputCase{"CompareLocked", {"compare"}, Input::kLocked, {"LOG"}, 2},
                      InputCase{"CompareFolder", {"compare"}, Input::kFolder, {"LOG"}, 2},
                      InputCase{"CompareRefused", {"compare"}, Input::kRefused, {"LOG"}, 2},
                      InputCase{"CompareLaterLocked", {"compare", "LOG"}, Input::kLocked, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel
