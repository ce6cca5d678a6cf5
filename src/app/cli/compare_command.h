#pragma once
// kestrel-cli compare EARLIER.log LATER.log: what changed between two saved
// test logs, and the comparison that `kestrel-cli test --compare` writes.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/result.h"
#include "testrun/log_compare.h"

namespace kestrel {

inline constexpr char kCompareUsage[] = "kestrel-cli compare EARLIER.log LATER.log";

// What `kestrel-cli --help` and `kestrel-cli compare --help` explain.
extern const char kCompareHelp[];

// Exit statuses, as diff gives them.
inline constexpr int kLogsSame = 0;
inline constexpr int kLogsDiffer = 1;
inline constexpr int kCompareTrouble = 2;

// `args` follow the word "compare". Writes the changes to standard output.
int RunCompareCommand(const std::vector<std::string>& args, std::ostream& err);

namespace cli {

// A saved test log read whole and parsed; `log` points into `bytes`.
struct LogFile {
  FileBytes bytes;
  std::optional<ParsedLog> log;
};

// Reads and parses the log `argument` names. The problem, after the file's
// name, when it cannot be read or is no test log.
Result<LogFile> ReadLogFile(const std::string& argument);

// Writes the comparison to standard output; the exit status to give.
int WriteComparison(const ParsedLog& earlier, const ParsedLog& later, std::ostream& err);

}  // namespace cli
}  // namespace kestrel
