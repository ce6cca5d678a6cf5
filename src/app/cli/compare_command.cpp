/*
 * Implements the compare command and the two steps the test command's --compare also uses.
 * RunCompareCommand splits its arguments into options and exactly two file names. ReadLogFile
 * reads and parses each log in turn, and WriteComparison compares the two, prints the text to
 * standard output and turns the result into a diff-like exit status. Every failure, running out of
 * memory included, becomes one message on err and status 2.
 */
#include "app/cli/compare_command.h"

#include <cstdio>
#include <new>

#include "platform/program_text.h"
#include "platform/text.h"

namespace kestrel {

const char kCompareHelp[] = R"help(kestrel-cli compare reads two test logs, as kestrel-cli test writes them or
the test dialog's Save Log saves them (line ends LF or CR LF), and lists what
the later run would delete that the earlier would not, and the reverse.
kestrel-cli test --compare EARLIER.log FILE runs FILE and compares its log with
EARLIER.log the same way, writing the comparison instead of the log.

Entries are compared by their text under the heading of their action, whatever
their order: for each heading with changes, the heading, then "+ " and the
entry for each one the later run adds, "- " and the entry for each one it no
longer finds (run-level lines, such as "Error: No actions enabled/run", come
first, without a heading). An entry found twice counts twice; one that moved to
another action is removed under the first and added under the second; a heading
in one log only has all its entries added or removed. Then "[Results]" and each
total of both runs with the difference, such as "Files Deleted: 3 -> 4 (+1)".

Exit status, as diff gives it: 0 when nothing changed, 1 when something did
(the totals included), 2 for a usage error, a log that cannot be read or is not
a complete test log (the message names it), or output that cannot be written.
)help";

namespace cli {

namespace {
// A log is read whole; one larger than this is no log of a plug-in's run
// that anyone would compare.
constexpr uint64_t kMaxLogBytes = uint64_t{4} << 30;
}  // namespace

Result<LogFile> ReadLogFile(const std::string& argument) {
  // The name as messages show it is the argument passed through FromUtf8 and back with ToUtf8,
  // while the path that is opened is built from the argument separately.
  const std::string shown = ToUtf8(FromUtf8(argument));
  const std::filesystem::path path = PathFromArgument(argument);
  // Asked first for the short reasons the other commands give after the name.
  if (const Result<void> readable = FileReadable(path, kMaxLogBytes); !readable)
    return Problem{shown + ": " + readable.Why()};
  LogFile file;
  std::string why;
  // kMissing can still come back here after FileReadable passed, and gets its own wording; the
  // other failures use the reason ReadWholeFile left in why.
  switch (ReadWholeFile(path, kMaxLogBytes, file.bytes, why)) {
    case ReadResult::kRead: break;
    case ReadResult::kMissing: return Problem{shown + ": no such file"};
    case ReadResult::kFailed:
    case ReadResult::kOutOfMemory: return Problem{shown + ": " + why};
  }
  Result<ParsedLog> parsed = ParseTestLog(file.bytes.View());
  if (!parsed) return Problem{shown + ": " + parsed.Why()};
  // The parsed log is kept beside the bytes it came from, in one LogFile, because the header says
  // it points into them.
  file.log = std::move(parsed.Value());
  return file;
}

int WriteComparison(const ParsedLog& earlier, const ParsedLog& later, std::ostream& err) {
  const LogComparison comparison = CompareTestLogs(earlier, later);
  // The flush is checked as well, so output that fails while still buffered gives status 2 instead
  // of a status saying the comparison was written.
  if (!WriteText(stdout, ComparisonText(comparison)) || std::fflush(stdout) != 0) {
    err << "kestrel-cli: the comparison could not be written\n";
    return kCompareTrouble;
  }
  return comparison.Changed() ? kLogsDiffer : kLogsSame;
}

}  // namespace cli

int RunCompareCommand(const std::vector<std::string>& args, std::ostream& err) {
  std::vector<std::string> files;
  bool options_done = false;
  for (const std::string& arg : args) {
    // Only the first "--" ends options; after it, even "--help" or "-x" is taken as a file name.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      std::fputs("usage: ", stdout);
      std::fputs(kCompareUsage, stdout);
      std::fputs("\n\n", stdout);
      std::fputs(kCompareHelp, stdout);
      // Help compares nothing and gives 0 unless standard output cannot be flushed.
      return std::fflush(stdout) == 0 ? kLogsSame : kCompareTrouble;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      err << "kestrel-cli compare: unknown option " << arg << "\nusage: " << kCompareUsage << '\n';
      return kCompareTrouble;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    err << "kestrel-cli compare: " << (files.size() < 2 ? "two logs are needed" : "more than two logs given")
        << "\nusage: " << kCompareUsage << '\n';
    return kCompareTrouble;
  }
  // Running out of memory while reading, parsing or comparing becomes a message and status 2
  // instead of ending the process.
  try {
    // The earlier log is read and checked before the later one is opened, so only the first
    // failure is reported.
    const Result<cli::LogFile> earlier = cli::ReadLogFile(files[0]);
    if (!earlier) {
      err << "kestrel-cli: " << earlier.Why() << '\n';
      return kCompareTrouble;
    }
    const Result<cli::LogFile> later = cli::ReadLogFile(files[1]);
    if (!later) {
      err << "kestrel-cli: " << later.Why() << '\n';
      return kCompareTrouble;
    }
    return cli::WriteComparison(*earlier->log, *later->log, err);
  } catch (const std::bad_alloc&) {
    err << "kestrel-cli: Not enough memory to compare the logs\n";
    return kCompareTrouble;
  }
}

}  // namespace kestrel
