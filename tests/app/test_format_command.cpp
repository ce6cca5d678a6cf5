/*
 * Runs kestrel-cli format as a separate program on files in a fresh temporary folder, checking the
 * written bytes, stderr and the exit status. The FormatCommand fixture owns that folder, and Path
 * joins a name to it. Two parameterized suites reuse the fixture. FixedPoint puts unusual section
 * layouts after a valid [Settings] and requires a second format to reproduce the first. Failure
 * feeds inputs that stop the read and requires the right status, one message naming the input, and
 * no output file. Other tests cover in-place rewriting, quoted header values, warnings that still
 * write, a failed write and usage errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/example_plugin.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

using testing::RunProgram;

// Built from KESTREL_BIN_DIR, the build's output folder, when the test binary starts.
const std::string kCli = std::string(KESTREL_BIN_DIR) + "/kestrel-cli";

class FormatCommand : public ::testing::Test {
 protected:
  // Returns an absolute path inside the test's own folder, so each message can be matched with the
  // exact path the program was given.
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  testing::TempDir dir;
};

TEST_F(FormatCommand, WritesTheEditorsLayoutAndIsStable) {
  dir.Write("in.cln", testing::kExamplePlugin);
  // With -o the input must stay byte for byte as written, while out.cln holds the editor's layout.
  auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("out.cln")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("out.cln"), testing::kExamplePluginSaved);
  EXPECT_EQ(dir.Read("in.cln"), testing::kExamplePlugin);

  // Without -o the file is rewritten in place; formatting again changes nothing.
  run = RunProgram(kCli, {"format", Path("in.cln")});
  // Without -o, in.cln itself now holds the saved layout.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read("in.cln"), testing::kExamplePluginSaved);
  // The status of this second run is not checked, only that out.cln is unchanged.
  run = RunProgram(kCli, {"format", Path("out.cln")});
  EXPECT_EQ(dir.Read("out.cln"), testing::kExamplePluginSaved);
}

// Header values with blanks at their ends, or of blanks only, are stored in
// quotes, so they read back as they were and formatting again is a fixed point.
TEST_F(FormatCommand, BlankEdgedHeaderValuesKeepTheirBytes) {
  // Values of blanks only, with leading blanks, with blanks outside the quotes (Version) and with
  // doubled quotes (NAME).
  const std::string header_in =
      "[Settings]\r\nDescription=\" \"\r\nProvider=\"  lead \"\r\nVersion= \"1.0 \" \r\n"
      "NAME=\"\"quoted\"\"\r\nEncrypted=0\r\nHIDEOPTION=1\r\n";
  // NAME moves first and Version loses the blanks outside its quotes, while the blanks inside
  // every pair of quotes stay.
  const std::string header_out =
      "[Settings]\r\nNAME=\"\"quoted\"\"\r\nDescription=\" \"\r\nProvider=\"  lead \"\r\nVersion=\"1.0 \"\r\n"
      "Encrypted=0\r\nHIDEOPTION=1\r\n";
  // A group name that begins with a blank is kept quoted too.
  const std::string rest = "[REG_OPTION]\r\n0=\" Spaced<1>0\"\r\n[REGISTRY]\r\n0=DELKEY=HKEY_USERS\\x\r\n";
  dir.Write("in.cln", header_in + rest);
  auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("out.cln")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string formatted = dir.Read("out.cln");
  EXPECT_EQ(formatted, header_out + "[REG_OPTION]\r\n0=\" Spaced<1>0\"\r\n[REGISTRY]\r\n"
                                    "0=DELKEY=HKEY_USERS\\x\r\n");
  // Formatting the formatted file must give the same bytes back.
  run = RunProgram(kCli, {"format", Path("out.cln")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read("out.cln"), formatted);
}

// One format is a fixed point: formatting the formatted file gives the same
// bytes, however odd the input.
struct FixedPoint {
  // Also the test's name, through the naming lambda of the instantiation.
  const char* name;
  std::string sections;  // after a valid [Settings]
  std::string first;     // a part the first write must hold
};

class FormatCommandFixedPoint : public FormatCommand, public ::testing::WithParamInterface<FixedPoint> {};

// Writes once.cln and then twice.cln from it; the two must match, and once.cln must hold `first`,
// so a fixed point reached by dropping content fails.
TEST_P(FormatCommandFixedPoint, FormattingTwiceGivesTheSameBytes) {
  dir.Write("in.cln", "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n" + GetParam().sections);
  auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("once.cln")});
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunProgram(kCli, {"format", Path("once.cln"), "-o", Path("twice.cln")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string once = dir.Read("once.cln");
  EXPECT_EQ(dir.Read("twice.cln"), once);
  EXPECT_NE(once.find(GetParam().first), std::string::npos) << once;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatCommandFixedPoint,
    ::testing::Values(
        // A registry string first under "DISK": "DISK" still comes first.
        FixedPoint{"RegistryStringUnderDisk",
                   "[DISK_OPTION]\r\n0=F<1>0,1\r\n[DISK]\r\n0=DELKEY=HKEY_USERS\\m\r\n1=C:\\d /E\r\n",
                   "[DISK]\r\n0=C:\\d /E\r\n[REGISTRY]\r\n0=DELKEY=HKEY_USERS\\m\r\n"},
        // A file/folder string under "REGISTRY" with no "DISK" section.
        FixedPoint{"FileStringUnderRegistry",
                   "[REG_OPTION]\r\n0=R<1>0,1\r\n[REGISTRY]\r\n0=C:\\x /E\r\n1=DELKEY=HKEY_USERS\\a\r\n",
                   "[DISK]\r\n0=C:\\x /E\r\n[REGISTRY]\r\n0=DELKEY=HKEY_USERS\\a\r\n"},
        // G names "DISK" key 1, a registry string nothing ticks: it joins the
        // default group unticked, and G, left empty, is not written.
        FixedPoint{
            "UntickedGroup",
            "[REG_OPTION]\r\n0=Registry Actions<1>0\r\n1=G<1>1\r\n[DISK]\r\n0=C:\\T\\*.tmp\r\n"
            "1=DELKEY=HKEY_CURRENT_USER\\Software\\X\r\n[REGISTRY]\r\n0=DELVAL=HKEY_CURRENT_USER\\Software\\Y,v\r\n",
            "[REG_OPTION]\r\n0=Registry Actions<1>1\r\n[DISK_OPTION]"},
        // Groups whose rows are all unticked, and a group line naming nothing.
        FixedPoint{"GroupsWithoutTicks",
                   "[REG_OPTION]\r\n0=A<0>\r\n1=B<1>7\r\n[DISK_OPTION]\r\n0=F<1>\r\n"
                   "[REGISTRY]\r\n0=DELKEY=HKEY_USERS\\a\r\n[DISK]\r\n0=C:\\d /E\r\n",
                   "[REG_OPTION]\r\n0=A<0>\r\n[DISK_OPTION]\r\n0=F<1>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatCommand, MessagesThatDoNotStopTheReadStillWrite) {
  // "0=broken" is not a group line, and the DISK path is past 512 characters; both give messages,
  // but the read goes on.
  dir.Write("in.cln", "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=broken\r\n"
                      "[DISK]\r\n0=C:\\" + std::string(600, 'x') + " /E\r\n");
  const auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("out.cln")});
  // Status 0 with both messages: the first names the input, the second names the output, and the
  // file is still written.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "kestrel-cli: " + Path("in.cln") + ": Error reading groups\n" +
                         "kestrel-cli: " + Path("out.cln") + ": Some strings are longer than 512 chars.\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out.cln"));
}

// How the test prepares in.cln: as text, not at all, or as a folder.
enum class Input { kText, kMissing, kFolder };

struct Failure {
  const char* name;
  Input input;
  std::string text;  // of the input file, for kText
  // 2 when the input cannot be opened as a file, 1 when it is read but rejected.
  int status;
  std::string why;
};

class FormatCommandFailure : public FormatCommand, public ::testing::WithParamInterface<Failure> {};

TEST_P(FormatCommandFailure, NamesTheFileAndWritesNothing) {
  const Failure& c = GetParam();
  if (c.input == Input::kText) dir.Write("in.cln", c.text);
  if (c.input == Input::kFolder) std::filesystem::create_directory(dir.path() / "in.cln");
  const auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("out.cln")});
  EXPECT_EQ(run.status, c.status);
  // Exactly one stderr line, naming the input.
  EXPECT_EQ(run.err, "kestrel-cli: " + Path("in.cln") + ": " + c.why + "\n");
  // A failed read must leave no output file, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cln"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatCommandFailure,
    ::testing::Values(Failure{"Missing", Input::kMissing, "", 2, "no such file"},
                      Failure{"Folder", Input::kFolder, "", 2, "is a folder"},
                      Failure{"NotAPlugin", Input::kText, "hello\n", 1, "Error reading file"},
                      Failure{"Encrypted", Input::kText, "[Settings]\r\nEncrypted=1\r\n", 1,
                              "Cannot edit encrypted plug-ins"},
                      Failure{"NoActions", Input::kText, "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n",
                              1, "Error reading file"},
                      // Read, but nothing the list shows: nothing to save.
                      Failure{"NoRows", Input::kText,
                              "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[DISK]\r\n0=x\r\n", 1,
                              "Please add action(s)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatCommand, FailedWriteKeepsTheOldFile) {
  dir.Write("in.cln", testing::kExamplePlugin);
  // A folder where the output should go makes the save fail.
  std::filesystem::create_directory(dir.path() / "out.cln");
  const auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("out.cln")});
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 tests only whether stderr begins with this line; any detail after it is
  // not checked.
  EXPECT_EQ(run.err.rfind("kestrel-cli: " + Path("out.cln") + ": Unable to save the plug-in file.\n", 0), 0u)
      << run.err;
  // The failed save leaves the folder in place.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "out.cln"));
}

TEST_F(FormatCommand, UsageErrors) {
  // Covers no input, an extra name, -o without a value, an unknown option, a repeated -o, an
  // unknown command and no arguments; each must exit 2 and print usage.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"format"}, {"format", "a", "b"}, {"format", "a", "-o"}, {"format", "-x", "a"},
           {"format", "a", "-o", "b", "-o", "c"}, {"nonsense"}, {}}) {
    const auto run = RunProgram(kCli, args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrel
