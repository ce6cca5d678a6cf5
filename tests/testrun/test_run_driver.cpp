/*
 * Drives RunTest end to end: each test writes a plug-in file from lines, runs it against a
 * Wine-style prefix for user joe that the fixture builds on disk, and compares the log lines kept
 * in CTestResults. Every run's log is framed by a "Testing:" line and a 32-character ruler before
 * the action output, and by a 64-character ruler, a line break, "[Results]", the totals text and a
 * closing line break after it. Expected description lines are built with the same parse and
 * describe calls the run uses, so the tests pin order, framing and error lines rather than
 * description wording. StoppingSink listens to the run's notifications to stop a run part way.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "document/action_description.h"
#include "platform/text.h"
#include "platform/wine/prefix_registry.h"
#include "platform/wine/prefix_world.h"
#include "support/prefix_builder.h"
#include "support/temp_dir.h"
#include "testrun/run_driver.h"

namespace kestrel {
namespace {

using Lines = std::vector<std::u16string>;
using testing::PrefixBuilder;

// The head ruler comes right after the "Testing:" line and the foot ruler right after the last
// action line, so a run with no action output shows them at most one line apart, as in the
// encrypted, stopped and missing-file cases.
const std::u16string kHeadRuler(32, u'=');
const std::u16string kFootRuler(64, u'=');

// Builds the line the run writes before a registry action's results; a string that does not parse
// fails the calling test through EXPECT_TRUE.
std::u16string RegDescription(std::u16string_view action) {
  REGACTION parsed;
  EXPECT_TRUE(ParseRegAction(action, parsed));
  return u"[Registry Action: " + DescribeRegAction(parsed, true) + u"]";
}

// The same for file/folder actions, with their own bracketed label.
std::u16string DiskDescription(std::u16string_view action) {
  DISKACTION parsed;
  EXPECT_TRUE(ParseDiskAction(action, parsed));
  return u"[File/Folder Action: " + DescribeDiskAction(parsed, true) + u"]";
}

// A prefix for user joe holding what the example plug-in names, and more.
class TestRun : public ::testing::Test {
 protected:
  // Recent holds two values so that cases deleting LastFile can also delete Other through a second
  // member; the sizes of the files that get deleted (1000, 500, 2048 and 1 bytes) set the KB
  // totals the tests expect, and keep.txt sits in Logs without matching *.log.
  TestRun() {
    prefix_.AddWineLayout("joe");
    prefix_.SetString(PrefixBuilder::kUser, u"Software\\Example\\Recent", u"LastFile", u"a.txt");
    prefix_.SetString(PrefixBuilder::kUser, u"Software\\Example\\Recent", u"Other", u"b.txt");
    prefix_.AddKey(PrefixBuilder::kUser, u"Software\\Example\\Gone\\Sub");
    const std::string roaming = "users/joe/AppData/Roaming/Example/";
    prefix_.AddFile(roaming + "Logs/a.log", std::string(1000, 'a'));
    prefix_.AddFile(roaming + "Logs/keep.txt", "k");
    prefix_.AddFile(roaming + "Logs/old/b.log", std::string(500, 'b'));
    prefix_.AddFile(roaming + "Cache/x.bin", std::string(2048, 'x'));
    prefix_.AddFile(roaming + "Cache/sub/y.bin", "y");
    prefix_.AddFile("Program Files/Example/cache/c.tmp", "c");
    // The world reads what the builder has just written, so every file and key must be added
    // before this line; the load's problems are not looked at.
    world_ = PrefixWorld(LoadPrefixRegistry(prefix_.Root()).value, prefix_.Root(), u"joe");
  }

  // Writes the plug-in (lines joined with CR LF) and runs the test.
  Lines Run(const std::vector<std::string>& plugin, RunStop stop = {}, TestLogSink* sink = nullptr) {
    // Every line, the last included, ends in CR LF.
    std::string text;
    for (const auto& line : plugin) text += line + "\r\n";
    // Each call rewrites the same plugin.cln in the temporary folder, which is why the example's
    // first expected line can name that path.
    path_ = dir_.Write("plugin.cln", text);
    // results_ serves every run of one test; the second run of the stop test finds its stop line
    // at index 2, so each run's lines start again from index 0.
    RunTest(results_, path_, TestWorld{world_.registry(), world_.files(), world_.system()}, sink, stop);
    return results_.Lines();
  }

  // What the run adds between the two rulers.
  Lines Body(const std::vector<std::string>& plugin) {
    // The frame is two lines before the body and five after, so seven lines mean an empty body; a
    // shorter log fails here and returns nothing, so the comparing test fails instead of reading
    // out of range.
    Lines all = Run(plugin);
    EXPECT_GE(all.size(), 7u);
    if (all.size() < 7) return {};
    // all[1] is the head ruler after the Testing line, and the foot ruler is fifth from the end,
    // before the line break, [Results], the totals and the final line break.
    EXPECT_EQ(all[1], kHeadRuler);
    EXPECT_EQ(all[all.size() - 5], kFootRuler);
    return Lines(all.begin() + 2, all.end() - 5);
  }

  // Builds the prefix folders and files on disk; Root() is the folder the registry load reads.
  PrefixBuilder prefix_;
  // Starts empty and is replaced at the end of the constructor.
  WindowsWorld world_ = EmptyWindowsWorld();
  testing::TempDir dir_;
  std::filesystem::path path_;
  // Shared by every Run of one test and read back through Lines().
  CTestResults results_;
};

// Group lines read name<flag>members: REG_OPTION group 0 runs registry member 0, and DISK_OPTION
// group 0 runs disk members 0 and 1. Index 4 is the Encrypted line that the encrypted test
// overwrites.
const std::vector<std::string> kExample = {
    "[Settings]",
    "Description=Removes the recent file list of the example editor",
    "Provider=someone",
    "Version=1.0",
    "Encrypted=0",
    "HIDEOPTION=1",
    "[REG_OPTION]",
    "0=Registry Actions<1>0",
    "[DISK_OPTION]",
    "0=File/Folder Actions<1>0,1",
    "[REGISTRY]",
    "0=DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile",
    "[DISK]",
    "0=%APPDATA%\\Example\\Logs\\*.log /S",
    "1=%APPDATA%\\Example\\Cache /E /R",
};

// Totals worked out: four files deleted (a.log, old\b.log, sub\y.bin, x.bin) of 1000 + 500 + 1 +
// 2048 = 3549 bytes, shown as 4 KB since 3549 / 1024 is about 3.47 and the KB figure rounds up;
// two folders (Cache\sub and Cache); one value. keep.txt stays because it does not match *.log.
TEST_F(TestRun, TheExamplePlugin) {
  // APPDATA for joe as the run expands it, with drive letter and backslashes.
  const std::u16string roaming = u"C:\\users\\joe\\AppData\\Roaming\\Example\\";
  const Lines expected = {
      u"Testing: " + FromUtf8((dir_.path() / "plugin.cln").string()),
      kHeadRuler,
      u"\r\n",
      RegDescription(u"DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile"),
      u"\tDeleted Value: Hkey_Current_User\\Software\\Example\\Recent,LastFile",
      u"\r\n",
      DiskDescription(u"%APPDATA%\\Example\\Logs\\*.log /S"),
      u"\tDeleted File: " + roaming + u"Logs\\a.log",
      u"\tDeleted File: " + roaming + u"Logs\\old\\b.log",
      u"\r\n",
      DiskDescription(u"%APPDATA%\\Example\\Cache /E /R"),
      u"\tDeleted File: " + roaming + u"Cache\\sub\\y.bin",
      u"\tDeleted Folder: " + roaming + u"Cache\\sub",
      u"\tDeleted File: " + roaming + u"Cache\\x.bin",
      u"\tDeleted Folder If Empty: " + roaming + u"Cache",
      kFootRuler,
      u"\r\n",
      u"[Results]",
      u"Files Deleted\t: 4\r\nFolders Deleted\t: 2\r\nTotal Size in KB\t: 4 KB\r\n\r\n"
      u"Registry Values Deleted\t: 1\r\nRegistry Keys Deleted\t: 0",
      u"\r\n",
  };
  EXPECT_EQ(Run(kExample), expected);
}

TEST_F(TestRun, GroupsAndMembers) {
  const std::string del_val = "DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,LastFile";
  const std::u16string val_line = u"\tDeleted Value: Hkey_Current_User\\Software\\Example\\Recent,LastFile";
  const std::u16string other_line = u"\tDeleted Value: Hkey_Current_User\\Software\\Example\\Recent,Other";
  const std::u16string del_val_desc = RegDescription(FromUtf8(del_val));
  const std::string del_other = "DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,Other";
  const std::u16string del_other_desc = RegDescription(FromUtf8(del_other));
  // Written when no action ran; read errors for members do not count as runs, but an action that
  // fails to parse does, so that case ends without this line.
  const std::u16string none = u"Error: No actions enabled/run";
  // sections follow the fixed header; body is what Body should return for them.
  struct Case {
    const char* what;
    std::vector<std::string> sections;
    Lines body;
  };
  // Rules traced here: group keys are read 0, 1, 2 and on until one is absent, so key 3 after a
  // gap never runs; members run in listed order and trimmed, so "1, 0 ," runs 1 then 0; in "7,
  // 1,02,3" member 7 is absent, member 1 has one character and member 02 is NULL, each giving a
  // read error that keeps the number as written, and only 3 runs.
  const Case cases[] = {
      {"actions but no group lines", {"[REGISTRY]", "0=" + del_val}, {none}},
      {"groups switched off, the flag trimmed",
       {"[REG_OPTION]", "0=A<0>0", "1=B< 0 >0", "[REGISTRY]", "0=" + del_val},
       {none}},
      {"any flag but 0 switches on",
       {"[REG_OPTION]", "0=A<yes>0", "[REGISTRY]", "0=" + del_val},
       {u"\r\n", del_val_desc, val_line}},
      {"group keys 0, 1 and 3: group 3 is never read",
       {"[REG_OPTION]", "0=A<1>0", "1=B<1>1", "3=D<1>0", "[REGISTRY]", "0=" + del_val, "1=" + del_other},
       {u"\r\n", del_val_desc, val_line, u"\r\n", del_other_desc, other_line}},
      {"a group line without < ends the loop",
       {"[REG_OPTION]", "0=A<1>0", "1=B 1 1", "2=C<1>1", "[REGISTRY]", "0=" + del_val, "1=" + del_other},
       {u"\r\n", del_val_desc, val_line}},
      {"a group line without > after < ends the loop",
       {"[REG_OPTION]", "0=A>1<0", "1=B<1>1", "[REGISTRY]", "0=" + del_val, "1=" + del_other},
       {none}},
      {"a group line NULL in any case ends the loop",
       {"[REG_OPTION]", "0=null", "1=B<1>1", "[REGISTRY]", "1=" + del_other},
       {none}},
      {"a trailing comma ends the list",
       {"[REG_OPTION]", "0=A<1>1, 0 ,", "[REGISTRY]", "0=" + del_val, "1=" + del_other},
       {u"\r\n", del_other_desc, other_line, u"\r\n", del_val_desc, val_line}},
      {"an empty member list reads one empty member",
       {"[REG_OPTION]", "0=A<1>", "[REGISTRY]", "0=" + del_val},
       {u"Error: Unable to read registry action #", none}},
      {"a doubled comma reads an empty member",
       {"[REG_OPTION]", "0=A<1>0,,1", "[REGISTRY]", "0=" + del_val, "1=" + del_other},
       {u"\r\n", del_val_desc, val_line, u"Error: Unable to read registry action #", u"\r\n", del_other_desc,
        other_line}},
      {"missing, one-character and NULL members, numbered as written",
       {"[REG_OPTION]", "0=A<1>7, 1,02,3", "[REGISTRY]", "1=x", "02=NULL", "3=" + del_val},
       {u"Error: Unable to read registry action #7", u"Error: Unable to read registry action #1",
        u"Error: Unable to read registry action #02", u"\r\n", del_val_desc, val_line}},
      {"a member of two groups runs twice",
       {"[REG_OPTION]", "0=A<1>0", "1=B<1>0", "[REGISTRY]", "0=" + del_val},
       {u"\r\n", del_val_desc, val_line, u"\r\n", del_val_desc, val_line}},
      {"an action that does not parse still runs",
       {"[REG_OPTION]", "0=A<1>0", "[REGISTRY]", "0=not an action"},
       {u"\r\n", u"Error: Unable to parse registry action string #0"}},
      {"disk members have their own error lines",
       {"[DISK_OPTION]", "0=A<1>4,0", "[DISK]", "0=%PATH%\\cache /E"},
       {u"Error: Unable to read disk action #4", u"\r\n", DiskDescription(u"%PATH%\\cache /E"),
        u"\tError: Unable to access NULL\\cache\\*.*"}},
      {"a disk action without a backslash, even after expansion, ends its group only",
       {"[Settings]", "PATH=", "[DISK_OPTION]", "0=A<1>0,1", "1=B<1>1", "[DISK]", "0=%PATH% /E",
        "1=C:\\Program Files\\Example\\cache\\*.tmp"},
       {u"\r\n", u"Error: Unable to parse file/folder action string #0", u"\r\n",
        DiskDescription(u"C:\\Program Files\\Example\\cache\\*.tmp"),
        u"\tDeleted File: C:\\Program Files\\Example\\cache\\c.tmp"}},
      {"registry groups run before file/folder groups, whatever the file order",
       {"[DISK_OPTION]", "0=A<1>0", "[DISK]", "0=C:\\Program Files\\Example\\cache\\*.tmp", "[REG_OPTION]", "0=A<1>0",
        "[REGISTRY]", "0=" + del_val},
       {u"\r\n", del_val_desc, val_line, u"\r\n", DiskDescription(u"C:\\Program Files\\Example\\cache\\*.tmp"),
        u"\tDeleted File: C:\\Program Files\\Example\\cache\\c.tmp"}},
      // The PATH setting is upper-cased, then resolved: an existing path shows in capitals.
      {"the PATH setting, resolved through the disk",
       {"[Settings]", "PATH=C:\\Nowhere | c:\\program files\\example", "[DISK_OPTION]", "0=A<1>0", "[DISK]",
        "0=%PATH%\\cache\\*.*"},
       {u"\r\n", DiskDescription(u"%PATH%\\cache\\*.*"), u"\tDeleted File: C:\\PROGRAM FILES\\EXAMPLE\\cache\\c.tmp"}},
      {"the PATH setting, unresolved, expanded as its last candidate",
       {"[Settings]", "PATH=%APPDATA%\\nothing", "[DISK_OPTION]", "0=A<1>0", "[DISK]", "0=%PATH%\\x /E"},
       {u"\r\n", DiskDescription(u"%PATH%\\x /E"),
        u"\tError: Unable to access C:\\users\\joe\\AppData\\Roaming\\NOTHING\\x\\*.*"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A case that starts with [Settings] adds keys to the header.
    std::vector<std::string> plugin = {"[Settings]", "Description=d", "Provider=p", "Version=1"};
    auto from = c.sections.begin();
    // Drops the case's own [Settings] line so its keys, such as PATH=, land in the header's
    // section rather than in a second [Settings] section.
    if (from != c.sections.end() && *from == "[Settings]") ++from;
    plugin.insert(plugin.end(), from, c.sections.end());
    EXPECT_EQ(Body(plugin), c.body);
  }
}

// 1021 characters are read and run, while 1022, 1023 and 5000 each give a read error and so also
// leave the no-actions line.
TEST_F(TestRun, ActionsOfTwoToOneThousandTwentyOneCharactersAreRead) {
  // A DELVAL whose value name pads the string to the length wanted.
  auto action_of = [](size_t length) {
    std::string a = "DELVAL=HKEY_CURRENT_USER\\Software\\Example\\Recent,";
    // Pads the value name with v to exactly the wanted length; the length must be at least the
    // prefix's size or the subtraction wraps.
    return a + std::string(length - a.size(), 'v');
  };
  for (size_t length : {size_t(1021), size_t(1022), size_t(1023), size_t(5000)}) {
    SCOPED_TRACE(length);
    Lines body = Body({"[REG_OPTION]", "0=A<1>0", "[REGISTRY]", "0=" + action_of(length)});
    ASSERT_FALSE(body.empty());
    // body[0] is the line break written before a run action's description.
    if (length <= 1021)
      EXPECT_EQ(body[0], u"\r\n");
    else
      EXPECT_EQ(body, (Lines{u"Error: Unable to read registry action #0", u"Error: No actions enabled/run"}));
  }
  // Two characters are enough to be read (and to fail to parse).
  EXPECT_EQ(Body({"[REG_OPTION]", "0=A<1>0", "[REGISTRY]", "0=xy"}),
            (Lines{u"\r\n", u"Error: Unable to parse registry action string #0"}));
}

// An Encrypted=1 plug-in runs no action and writes no error: seven lines, the foot ruler straight
// after the head ruler, and every total zero.
TEST_F(TestRun, AnEncryptedPluginGivesTheFrameOnly) {
  std::vector<std::string> plugin = kExample;
  // Index 4 of kExample is its Encrypted line.
  plugin[4] = "Encrypted=1";
  Lines all = Run(plugin);
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[1], kHeadRuler);
  EXPECT_EQ(all[2], kFootRuler);
  EXPECT_EQ(all[5],
            u"Files Deleted\t: 0\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 0 KB\r\n\r\n"
            u"Registry Values Deleted\t: 0\r\nRegistry Keys Deleted\t: 0");
  // Other values than 1 do not count as encrypted.
  plugin[4] = "Encrypted=2";
  // Encrypted=2 runs the example's actions, so the log grows past the bare frame.
  EXPECT_GT(Run(plugin).size(), 7u);
}

TEST(TestRunTotals, TotalsText) {
  CTestResults results;
  // Reset with no sink clears the counters, so folders_deleted shows 0 below.
  results.Reset(nullptr);
  results.files_deleted = 3;
  // 1500 bytes shows as 2 KB: 1500 / 1024 is about 1.46 and the KB figure rounds up.
  results.total_bytes = 1500;
  results.registry_values_deleted = 2;
  results.registry_keys_deleted = 1;
  EXPECT_EQ(TotalsText(results),
            u"Files Deleted\t: 3\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 2 KB\r\n\r\n"
            u"Registry Values Deleted\t: 2\r\nRegistry Keys Deleted\t: 1");
  // Counts are grouped by three as the size is; unsigned 64-bit counts print whole.
  results.files_deleted = 18446744073709551615u;
  results.folders_deleted = 1000;
  // 5000000 / 1024 is about 4882.8, so 4,883 KB.
  results.total_bytes = 5000000;
  results.registry_values_deleted = 123456;
  // The registry counts are signed: -1234 prints with its sign before the grouped digits.
  results.registry_keys_deleted = -1234;
  EXPECT_EQ(TotalsText(results),
            u"Files Deleted\t: 18,446,744,073,709,551,615\r\nFolders Deleted\t: 1,000\r\n"
            u"Total Size in KB\t: 4,883 KB\r\n\r\nRegistry Values Deleted\t: 123,456\r\n"
            u"Registry Keys Deleted\t: -1,234");
}

// Records the notifications, and asks the run to stop once it has seen a
// given number of file lines.
struct StoppingSink : TestLogSink {
  // Lets Notify read the line its index names, which the results already hold when they announce
  // it.
  const CTestResults& results;
  // The same flag handed to RunStop, so setting it here stops the run that is notifying.
  std::atomic<bool>& stop;
  // Counted down on each Deleted File line; it reaches zero once, as later decrements go below
  // zero, so stop is set only once.
  int stop_after_files;
  std::vector<std::pair<TestLogEvent, size_t>> events;
  StoppingSink(const CTestResults& r, std::atomic<bool>& s, int n) : results(r), stop(s), stop_after_files(n) {}
  void Notify(TestLogEvent event, size_t index) override {
    events.emplace_back(event, index);
    // rfind at position 0 is a starts-with test.
    if (event == TestLogEvent::kLine && results[index].rfind(u"\tDeleted File: ", 0) == 0 && --stop_after_files == 0)
      stop = true;
  }
};

// Stopping after the first file line gives Testing, head ruler, line break, registry description,
// value line, line break, disk description and a.log at index 7, then the stop line, foot ruler
// and the four closing lines: fourteen in all. The registry value counts because registry groups
// run first, and a.log's 1000 bytes round up to 1 KB.
TEST_F(TestRun, AStoppedRunSaysSoAndStillClosesItsLog) {
  std::atomic<bool> stop{false};
  StoppingSink sink(results_, stop, 1);
  Lines all = Run(kExample, RunStop(&stop), &sink);
  // The first file line, then no further item: the walk stopped within one entry.
  ASSERT_GE(all.size(), 13u);
  EXPECT_EQ(all[7], u"\tDeleted File: C:\\users\\joe\\AppData\\Roaming\\Example\\Logs\\a.log");
  EXPECT_EQ(all[8], u"Error: Test run stopped");
  EXPECT_EQ(all[9], kFootRuler);
  EXPECT_EQ(all[12],
            u"Files Deleted\t: 1\r\nFolders Deleted\t: 0\r\nTotal Size in KB\t: 1 KB\r\n\r\n"
            u"Registry Values Deleted\t: 1\r\nRegistry Keys Deleted\t: 0");
  EXPECT_EQ(all.size(), 14u);
  // Every line announced in order, then the end.
  ASSERT_EQ(sink.events.size(), all.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(sink.events[i], std::make_pair(TestLogEvent::kLine, i));
  EXPECT_EQ(sink.events.back(), std::make_pair(TestLogEvent::kComplete, size_t(0)));

  // Stopped before it starts: no action runs, and no "no actions" line either.
  stop = true;
  // With stop already set, the stop line follows the head ruler directly at index 2.
  all = Run(kExample, RunStop(&stop));
  EXPECT_EQ(all[2], u"Error: Test run stopped");
  EXPECT_EQ(all[3], kFootRuler);
}

// A plug-in path that does not exist gives eight lines: Testing, head ruler, the no-actions line
// at index 2, foot ruler and the four closing lines. RunTest is called here without its stop
// argument.
TEST_F(TestRun, AMissingPluginFileRunsNoAction) {
  RunTest(results_, dir_.path() / "missing.cln", TestWorld{world_.registry(), world_.files(), world_.system()},
          nullptr);
  ASSERT_EQ(results_.GetSize(), 8u);
  EXPECT_EQ(results_[2], u"Error: No actions enabled/run");
}

}  // namespace
}  // namespace kestrel
