#pragma once
// Two test logs compared: what a later run of a plug-in would delete that an
// earlier one would not, and the reverse. The logs are read as
// `kestrel-cli test` and the test dialog's Save Log write them (UTF-8, lines
// ended by LF or CR LF). Under each action heading the entries are compared as
// a multiset of texts: the walk's order and unchanged entries do not count,
// an entry found twice counts twice, and one that moved to another action is
// removed under the first and added under the second. Entries are hashed, so
// the comparison takes time in proportion to the logs' size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kestrel {

// The five totals at the end of a log. The size is the log's kilobyte text,
// counted in whole kilobytes.
struct LogTotals {
  uint64_t files = 0;
  uint64_t folders = 0;
  uint64_t size_kb = 0;
  uint64_t values = 0;
  uint64_t keys = 0;
  bool operator==(const LogTotals& other) const = default;
};

// One log as read. Views point into the text given to ParseTestLog, which
// must outlive them.
struct ParsedLog {
  struct Entry {
    size_t heading;         // index into headings
    std::string_view text;  // the line without its leading tab
  };
  std::string_view tested;                 // what "Testing: " names
  std::vector<std::string_view> headings;  // distinct, in first-seen order; 0 is "" (run-level lines)
  std::vector<Entry> entries;              // in log order
  LogTotals totals;
};

// Reads a test log. Fails, saying why in words that follow the file's name in
// a message, when `text` is not a complete test log.
Result<ParsedLog> ParseTestLog(std::string_view text);

// A row of the comparison: an entry and whether it was added, removed or is
// in both.
enum class ChangeMark : char { kSame = ' ', kAdded = '+', kRemoved = '-' };
struct ChangeRow {
  ChangeMark mark;
  std::string_view text;
};

// The rows of one heading: removed entries in the earlier log's order, then
// the later log's entries in its order, added or (when kept) the same.
struct HeadingChanges {
  std::string_view heading;  // "" for run-level lines
  std::vector<ChangeRow> rows;
  size_t added = 0;
  size_t removed = 0;
};

struct LogComparison {
  // Headings of the later log in its order, then those only the earlier has.
  // A heading without rows (nothing changed, unchanged rows not kept) is left out.
  std::vector<HeadingChanges> headings;
  LogTotals earlier_totals, later_totals;
  size_t added = 0;
  size_t removed = 0;
  bool Changed() const { return added != 0 || removed != 0 || !(earlier_totals == later_totals); }
};

// `keep_same` keeps the entries found in both logs as kSame rows (for a view
// that shows all); without it only changes are listed.
LogComparison CompareTestLogs(const ParsedLog& earlier, const ParsedLog& later, bool keep_same = false);

// The comparison as text, one line each, ended by LF: each heading with
// changes, then "+ " or "- " and the entry for each change; then "[Results]"
// and each total of both runs with their difference.
std::string ComparisonText(const LogComparison& comparison);

// One total's line without its ending: "Files Deleted\t: 3 -> 4 (+1)".
std::string TotalChangeLine(std::string_view label, uint64_t earlier, uint64_t later, std::string_view unit = {});

// The five totals' labels and values, in the log's order.
struct TotalField {
  const char* label;
  uint64_t LogTotals::*value;
  const char* unit;
};
inline constexpr TotalField kTotalFields[] = {
    {"Files Deleted", &LogTotals::files, ""},         {"Folders Deleted", &LogTotals::folders, ""},
    {"Total Size in KB", &LogTotals::size_kb, " KB"}, {"Registry Values Deleted", &LogTotals::values, ""},
    {"Registry Keys Deleted", &LogTotals::keys, ""},
};

}  // namespace kestrel
