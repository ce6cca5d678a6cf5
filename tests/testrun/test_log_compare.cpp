/*
 * Tests how two test-run logs are compared. Log builds log text in the layout the parser expects.
 * ParseTestLog turns each text into a ParsedLog or a refusal with a reason. CompareTestLogs
 * matches entries heading by heading, and ComparisonText prints the changes followed by a
 * [Results] block of totals. The parameterised cases pin down which differences count, other tests
 * cover the totals, the all-rows mode and a large removal, and NotALog fixes the exact message for
 * each kind of malformed input.
 */
#include "testrun/log_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

// One block of a log body; an empty heading writes only the entries, as run-level lines have none.
struct Section {
  std::string heading;
  std::vector<std::string> entries;
};

// A log as `kestrel-cli test` writes it, with `eol` at each line's end.
std::string Log(const std::vector<Section>& sections, const char* eol = "\n", const std::string& size = "0 KB",
                int files = 0) {
  // Every log starts with the Testing line and a 32-character ruler; the NotALog cases show the
  // parser refuses text without either.
  std::string text = std::string("Testing: /p/x.cln") + eol + std::string(32, '=') + eol;
  for (const Section& section : sections) {
    // Two blank lines come before every section, with or without a heading.
    text += eol;
    text += eol;
    if (!section.heading.empty()) text += section.heading + eol;
    for (const std::string& entry : section.entries) text += entry + eol;
  }
  // The closing ruler and totals follow the last section. files and size fill Files Deleted and
  // Total Size in KB while the other totals stay 0, so logs built with the defaults differ only in
  // their entries.
  text += std::string(64, '=') + eol + eol + eol + "[Results]" + eol;
  text += "Files Deleted\t: " + std::to_string(files) + eol + "Folders Deleted\t: 0" + eol;
  text += "Total Size in KB\t: " + size + eol + eol + "Registry Values Deleted\t: 0" + eol;
  text += std::string("Registry Keys Deleted\t: 0") + eol + eol + eol;
  return text;
}

const std::string kA = "[File/Folder Action: Delete Path's files matching pattern (C:\\a\\*.*)]";
const std::string kB = "[File/Folder Action: Delete Path's files matching pattern (C:\\b\\*.*)]";
// Headings of two disk actions and one registry action; each entry under a heading carries a
// leading tab, which ComparisonText replaces with a + or - mark and a space.
const std::string kR = "[Registry Action: Delete Key: HKEY_CURRENT_USER\\Software\\X]";

struct Case {
  const char* name;
  std::string earlier, later;
  std::string expected;  // the changes part of ComparisonText, before "[Results]"
};

class Compare : public ::testing::TestWithParam<Case> {};

TEST_P(Compare, ListsWhatChangedUnderItsHeading) {
  const Case& c = GetParam();
  const Result<ParsedLog> earlier = ParseTestLog(c.earlier);
  const Result<ParsedLog> later = ParseTestLog(c.later);
  ASSERT_TRUE(earlier) << earlier.Why();
  ASSERT_TRUE(later) << later.Why();
  const LogComparison comparison = CompareTestLogs(earlier.Value(), later.Value());
  const std::string text = ComparisonText(comparison);
  // Totals are equal in every case here, so the text before [Results] holds every change; if
  // [Results] were absent, find would give npos and the whole text would be compared.
  EXPECT_EQ(text.substr(0, text.find("[Results]")), c.expected);
  // Changed must agree with the text: no printed section means nothing changed.
  EXPECT_EQ(comparison.Changed(), !c.expected.empty());
}

// Entries compare as counts per heading, not as ordered lines. Order and line endings are ignored,
// and a third copy of an entry is one addition. An entry moving from kA to kB is a removal under
// kA and an addition under kB, and a heading repeated in one log merges its entries. Each changed
// heading prints with its rows and a blank line; rows without a heading print bare, and a
// parse-error line stands as its own heading.
INSTANTIATE_TEST_SUITE_P(
    Cases, Compare,
    ::testing::Values(
        Case{"SameEntriesInAnotherOrder", Log({{kA, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\2"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\2", "\tDeleted File: C:\\a\\1"}}}), ""},
        Case{"Added", Log({{kA, {"\tDeleted File: C:\\a\\1"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\2"}}}),
             kA + "\n+ Deleted File: C:\\a\\2\n\n"},
        Case{"Removed", Log({{kA, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\2"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\2"}}}), kA + "\n- Deleted File: C:\\a\\1\n\n"},
        Case{"MovedBetweenActions", Log({{kA, {"\tDeleted File: C:\\a\\1"}}, {kB, {"\tDeleted File: C:\\b\\9"}}}),
             Log({{kA, {}}, {kB, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\b\\9"}}}),
             kA + "\n- Deleted File: C:\\a\\1\n\n" + kB + "\n+ Deleted File: C:\\a\\1\n\n"},
        Case{"DuplicatesInOneAction", Log({{kA, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\1"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\1"}}}),
             kA + "\n+ Deleted File: C:\\a\\1\n\n"},
        Case{"DuplicateGone", Log({{kA, {"\tDeleted File: C:\\a\\1", "\tDeleted File: C:\\a\\1"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\1"}}}), kA + "\n- Deleted File: C:\\a\\1\n\n"},
        Case{"SameActionTwiceMergesItsEntries",
             Log({{kA, {"\tDeleted File: C:\\a\\1"}}, {kA, {"\tDeleted File: C:\\a\\2"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\2", "\tDeleted File: C:\\a\\1"}}}), ""},
        Case{"HeadingOnlyInTheLater", Log({{kA, {"\tDeleted File: C:\\a\\1"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\1"}}, {kR, {"\tDeleted Key: HKEY_CURRENT_USER\\Software\\X"}}}),
             kR + "\n+ Deleted Key: HKEY_CURRENT_USER\\Software\\X\n\n"},
        Case{"HeadingOnlyInTheEarlier",
             Log({{kR, {"\tDeleted Key: HKEY_CURRENT_USER\\Software\\X"}}, {kA, {"\tDeleted File: C:\\a\\1"}}}),
             Log({{kA, {"\tDeleted File: C:\\a\\1"}}}), kR + "\n- Deleted Key: HKEY_CURRENT_USER\\Software\\X\n\n"},
        Case{"CrLfAgainstLf", Log({{kA, {"\tDeleted File: C:\\a\\1"}}}, "\r\n"),
             Log({{kA, {"\tDeleted File: C:\\a\\1", "\tError: Unable to access C:\\a\\x"}}}),
             kA + "\n+ Error: Unable to access C:\\a\\x\n\n"},
        Case{"RunLevelLinesHaveNoHeading", Log({{kA, {"\tDeleted File: C:\\a\\1"}}}),
             Log({{"", {"Error: Unable to read disk action #3"}}, {kA, {"\tDeleted File: C:\\a\\1"}}}),
             "+ Error: Unable to read disk action #3\n\n"},
        Case{"ParseErrorStandsForTheHeading",
             Log({{"Error: Unable to parse registry action string #0", {"\tDeleted Key: HKEY_CURRENT_USER\\Q"}}}),
             Log({{"Error: Unable to parse registry action string #0", {}}}),
             "Error: Unable to parse registry action string #0\n- Deleted Key: HKEY_CURRENT_USER\\Q\n\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The logs have no sections and differ in line endings, files (3 to 4) and size (1,500 KB to 1,498
// KB).
TEST(CompareTotals, GivesBothRunsAndTheDifference) {
  const std::string earlier_text = Log({}, "\r\n", "1,500 KB", 3), later_text = Log({}, "\n", "1,498 KB", 4);
  const Result<ParsedLog> earlier = ParseTestLog(earlier_text);
  const Result<ParsedLog> later = ParseTestLog(later_text);
  ASSERT_TRUE(earlier && later);
  const LogComparison comparison = CompareTestLogs(earlier.Value(), later.Value());
  // Only the totals differ (a file grew): that is a change too.
  EXPECT_TRUE(comparison.Changed());
  // With no changed entries the text begins at [Results]; each total shows earlier -> later, the
  // size without its thousands comma, and a signed difference only where the two differ: 4 - 3
  // gives (+1), 1498 - 1500 gives (-2 KB).
  EXPECT_EQ(ComparisonText(comparison),
            "[Results]\nFiles Deleted\t: 3 -> 4 (+1)\nFolders Deleted\t: 0 -> 0\n"
            "Total Size in KB\t: 1500 KB -> 1498 KB (-2 KB)\nRegistry Values Deleted\t: 0 -> 0\n"
            "Registry Keys Deleted\t: 0 -> 0\n");
}

TEST(CompareRows, KeepsTheSameEntriesWhenAskedForAll) {
  const std::string earlier_text = Log({{kA, {"\tDeleted File: 1", "\tDeleted File: 2"}}});
  const std::string later_text = Log({{kA, {"\tDeleted File: 3", "\tDeleted File: 1"}}});
  const Result<ParsedLog> earlier = ParseTestLog(earlier_text);
  const Result<ParsedLog> later = ParseTestLog(later_text);
  ASSERT_TRUE(earlier && later);
  // Passing true keeps unchanged entries as rows whose mark is a space.
  const LogComparison all = CompareTestLogs(earlier.Value(), later.Value(), true);
  ASSERT_EQ(all.headings.size(), 1u);
  std::string marks;
  for (const ChangeRow& row : all.headings[0].rows)
    marks += std::string(1, char(row.mark)) + std::string(row.text) + ";";
  // Removed rows come first, then added, then unchanged: 2 is gone, 3 is new, 1 is in both.
  EXPECT_EQ(marks, "-Deleted File: 2;+Deleted File: 3; Deleted File: 1;");
}

// Far more entries go than the later log has: the table of entries grows
// while it counts, and still finds each one.
TEST(CompareRows, ManyMoreEntriesGoneThanLeft) {
  std::vector<std::string> all, kept;
  for (int i = 0; i < 3000; ++i) all.push_back("\tDeleted File: C:\\a\\" + std::to_string(i));
  // Every 300th entry is kept (0, 300, ..., 2700, ten in all), so 3000 - 10 = 2990 are removed.
  for (int i = 0; i < 3000; i += 300) kept.push_back(all[i]);
  const std::string earlier_text = Log({{kA, all}}), later_text = Log({{kA, kept}});
  const Result<ParsedLog> earlier = ParseTestLog(earlier_text);
  const Result<ParsedLog> later = ParseTestLog(later_text);
  ASSERT_TRUE(earlier && later);
  const LogComparison comparison = CompareTestLogs(earlier.Value(), later.Value());
  EXPECT_EQ(comparison.removed, 2990u);
  EXPECT_EQ(comparison.added, 0u);
  // Swapping the arguments turns every removal into an addition.
  const LogComparison back = CompareTestLogs(later.Value(), earlier.Value());
  EXPECT_EQ(back.added, 2990u);
  EXPECT_EQ(back.removed, 0u);
}

// A text ParseTestLog must refuse, with the exact reason Why should give.
struct BadLog {
  const char* name;
  std::string text;
  const char* why;
};

class NotALog : public ::testing::TestWithParam<BadLog> {};

TEST_P(NotALog, IsRefusedSayingWhy) {
  const Result<ParsedLog> log = ParseTestLog(GetParam().text);
  ASSERT_FALSE(log);
  EXPECT_EQ(log.Why(), GetParam().why);
}

// A complete one-section log, cut short by the truncation cases below.
const std::string kWhole = Log({{kA, {"\tDeleted File: 1"}}});

// APlugin is plugin text rather than a log, and NoRuler has a four-character ruler that is not
// accepted. CutInTheBody stops five characters into the first entry, before the closing ruler.
// CutInTheTotals stops just before the Total Size line, so the Files and Folders totals are still
// there. A size that is not a number gives the same reason as a missing one.
INSTANTIATE_TEST_SUITE_P(Cases, NotALog,
                         ::testing::Values(BadLog{"Empty", "",
                                                  "is not a test log (it does not begin with \"Testing: \")"},
                                           BadLog{"APlugin", "[Settings]\r\nDescription=x\r\n",
                                                  "is not a test log (it does not begin with \"Testing: \")"},
                                           BadLog{"NoRuler", "Testing: x\n====\n",
                                                  "is not a test log (no ruler after the \"Testing: \" line)"},
                                           BadLog{"CutInTheBody", kWhole.substr(0, kWhole.find("\tDeleted") + 5),
                                                  "is not a complete test log (it ends before its closing ruler)"},
                                           BadLog{"CutInTheTotals", kWhole.substr(0, kWhole.find("Total Size")),
                                                  "is not a complete test log (no \"Total Size in KB\" total)"},
                                           BadLog{"TotalNotANumber", Log({}, "\n", "many KB"),
                                                  "is not a complete test log (no \"Total Size in KB\" total)"}),
                         [](const ::testing::TestParamInfo<BadLog>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrel
