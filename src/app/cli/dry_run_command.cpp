#include "app/cli/dry_run_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "app/cli/compare_command.h"
#include "app/cli/dry_run_options.h"
#include "app/cli/log_writer.h"
#include "app/cli/shown_name.h"
#include "platform/program_text.h"
#include "document/plugin_reader.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/reg_export.h"
#include "platform/text.h"
#include "platform/world.h"
#include "testrun/run_driver.h"

namespace kestrel {

const char kTestHelp[] = R"(kestrel-cli test runs the cleaner plug-in FILE (a .cln file) the way the
editor's Test command does and writes the test log to standard output: every
registry value and key, file, folder, INI section and INI key the plug-in
would delete, then the totals. The run only reads: it changes nothing in the
registry or on disk, and it never goes through a link to a folder.

The Windows world the plug-in is tested against is a Wine prefix:
  --prefix DIR            the prefix folder (the one holding dosdevices/);
                          without it $WINEPREFIX, else ~/.wine.
  --registry EXPORT.reg   a registry export (.reg, as the Windows registry
                          editor writes it) to use instead of the prefix's
                          registry, for the registry actions and for the App
                          Paths look-ups of the PATH setting. Repeat it to
                          merge several exports, applied in the order given.
                          Drives, special folders and the environment still
                          come from the prefix.
  --compare EARLIER.log   write, instead of the log, what changed since the
                          earlier log (see kestrel-cli compare --help); the
                          exit status is then 0 when nothing changed, 1 when
                          something did, 2 for trouble.
  --one-thread            read every folder on the run's own thread; by
                          default, given two processors or more, a second
                          thread lists the folders of a long walk ahead of
                          it (the log is the same either way).
When there is no prefix, the run uses the empty world: no drives and an empty
registry, so every action finds nothing to delete (Wine's default folders
still name the paths). That still shows how the plug-in reads and parses.

Exit status: 0 when the run completed, whatever it found; 2 for a usage error
or a FILE, export or prefix that does not exist or cannot be read (a FILE over
256 MiB is too large, and an input too large for the memory left is said so
too); 1 when the log could not be written out.

On Windows, kestrel-cli.exe tests against the machine it runs on instead: its
registry, its disks and its system facts, read through the Windows functions.
--registry works there as above; --prefix is not available.
)";

namespace {

namespace fs = std::filesystem;

constexpr int kCompleted = 0;
constexpr int kOutputFailed = 1;
constexpr int kUsage = 2;

using cli::Shown;

// Whether `path` is a folder; when not, why it cannot be a prefix.
Result<void> PrefixFolder(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec.value() == ENAMETOOLONG) return Problem{"the name is too long"};
  if (!fs::exists(status)) return Problem{"no such prefix folder"};
  if (!fs::is_directory(status)) return Problem{"is not a folder"};
  return {};
}

// Problems met loading the registry, one warning each. A line break in one
// (a file name may hold it) starts another warning line, never a bare line.
void Warn(std::ostream& err, const Problems& problems) {
  for (const std::string& lines : problems) {
    size_t from = 0;
    while (from < lines.size()) {
      size_t end = lines.find('\n', from);
      if (end == std::string::npos) end = lines.size();
      if (end > from) err << "kestrel-cli: warning: " << lines.substr(from, end - from) << '\n';
      from = end + 1;
    }
  }
}

// Keeps the log as it would be written, to be compared once the run is done.
class LogCollector : public TestLogSink {
 public:
  bool TakesLineText() const override { return true; }
  void LineText(size_t /*index*/, std::u16string_view line) override { cli::AppendLogLine(text, line); }
  void Notify(TestLogEvent /*event*/, size_t /*index*/) override {}
  std::string text;
};

}  // namespace

int RunTestCommand(const std::vector<std::string>& args, std::ostream& err) {
  const Result<TestOptions> options = ParseTestOptions(args);
  if (!options) {
    err << "kestrel-cli: " << options.Why() << '\n';
    return kUsage;
  }
  if (options->help) {
    std::fputs("usage: ", stdout);
    std::fputs(kTestUsage, stdout);
    std::fputs("\n\n", stdout);
    std::fputs(kTestHelp, stdout);
    return std::fflush(stdout) == 0 ? kCompleted : kOutputFailed;
  }

  // The names are the system's bytes, used as given; only messages show them as text.
  std::error_code ec;
  const fs::path plugin = fs::absolute(cli::PathFromArgument(options->plugin), ec);
  if (const Result<void> readable = FileReadable(plugin, IniFile::kMaxFileBytes); !readable) {
    err << "kestrel-cli: " << Shown(options->plugin) << ": " << readable.Why() << '\n';
    return kUsage;
  }
  // The earlier log is read first: a run is not worth making when its
  // comparison cannot be.
  std::optional<cli::LogFile> earlier;
  if (options->compare) {
    Result<cli::LogFile> read = cli::ReadLogFile(*options->compare);
    if (!read) {
      err << "kestrel-cli: " << read.Why() << '\n';
      return kCompareTrouble;
    }
    earlier = std::move(read.Value());
  }
  std::vector<fs::path> exports;
  for (const auto& export_file : options->registries) {
    exports.push_back(cli::PathFromArgument(export_file));
    if (const Result<void> readable = FileReadable(exports.back()); !readable) {
      err << "kestrel-cli: " << Shown(export_file) << ": " << readable.Why() << '\n';
      return kUsage;
    }
  }
  std::optional<fs::path> prefix;
  if (WorldIsThisMachine()) {
    // The world is the machine's; there is no prefix to read.
    if (options->prefix) {
      err << "kestrel-cli: --prefix is not available on Windows: the test run uses this machine\n";
      return kUsage;
    }
  } else if (options->prefix) {
    if (const Result<void> folder = PrefixFolder(cli::PathFromArgument(*options->prefix)); !folder) {
      err << "kestrel-cli: " << Shown(*options->prefix) << ": " << folder.Why() << '\n';
      return kUsage;
    }
    prefix = fs::absolute(cli::PathFromArgument(*options->prefix), ec);
  } else if ((prefix = DefaultWorldPrefix())) {
    if (const Result<void> folder = PrefixFolder(*prefix); !folder) {
      err << "kestrel-cli: warning: " << Shown(*prefix) << ": " << folder.Why() << "; testing against the empty world\n";
      prefix.reset();
    }
  }

  // Memory may run out on a huge registry value or plug-in: that is said, not
  // an abort. What was being read names the message.
  std::string reading = prefix ? "the Wine prefix \"" + Shown(*prefix) + "\"" : "the registry";
  if (!options->registries.empty())
    reading = prefix ? reading + " and the registry exports" : std::string("the registry exports");
  bool running = false;
  try {
    // Drives, special folders and the environment come from the prefix (or the
    // empty world); the registry from the exports when there are any.
    auto [world, problems] = LoadWorld(WorldChoice{prefix, exports});
    Warn(err, problems);
    const TestWorld test_world{world.registry(), world.files(), world.system()};
    RunOptions run_options;
    run_options.list_ahead = !options->one_thread;

    reading = "\"" + Shown(options->plugin) + "\"";
    running = true;
    CTestResults results;
    if (options->compare) {
      LogCollector collector;
      if (RunTest(results, plugin, test_world, &collector, {}, run_options) == RunOutcome::kPluginOutOfMemory) {
        err << "kestrel-cli: Not enough memory to read " << reading << '\n';
        return kUsage;
      }
      const Result<ParsedLog> later = ParseTestLog(collector.text);
      if (!later) {
        err << "kestrel-cli: the log of this run " << later.Why() << '\n';
        return kCompareTrouble;
      }
      return cli::WriteComparison(*earlier->log, later.Value(), err);
    }
    cli::LogWriter writer(stdout);
    const RunOutcome outcome = RunTest(results, plugin, test_world, &writer, {}, run_options);
    if (!writer.Finish()) {
      err << "kestrel-cli: the test log could not be written\n";
      return kOutputFailed;
    }
    if (outcome == RunOutcome::kPluginOutOfMemory) {
      err << "kestrel-cli: Not enough memory to read " << reading << '\n';
      return kUsage;
    }
  } catch (const std::bad_alloc&) {
    // The log's lines so far are out (the writer wrote them as it went away);
    // the message says whether an input did not fit or the run itself ran out.
    std::fflush(stdout);
    err << "kestrel-cli: Not enough memory to " << (running ? "go on with the test run" : "read " + reading) << '\n';
    return kUsage;
  }
  return kCompleted;
}

}  // namespace kestrel
