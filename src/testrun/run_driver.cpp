/*
 * Runs the dry test of one plug-in file and frames its log. RunTest resets the results, writes the
 * heading, hands off to EvaluatePlugin and closes with the ruler and totals. PluginEvaluation
 * reads the file through an IniFile and visits registry groups first, then resolves the PATH
 * setting, then visits file/folder groups. For each enabled member it logs a blank line, the
 * parsed description or a parse error, and the evaluator's findings. A stop request ends the group
 * loop and still leaves a closed log.
 */
#include "testrun/run_driver.h"

#include <string>
#include <string_view>
#include <utility>

#include "document/action_description.h"
#include "document/disk_action.h"
#include "document/registry_action.h"
#include "format/readings.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "testrun/file_evaluation.h"
#include "testrun/log_text.h"
#include "platform/path_variables.h"
#include "testrun/registry_evaluation.h"

namespace kestrel {

namespace {

// A count as the totals show it: digits in groups of three, as the size is.
std::u16string Count(uint64_t magnitude, bool negative = false) {
  // Digits come from the unsigned magnitude, and the sign is added ahead of any grouping.
  const std::u16string digits = U(std::to_string(magnitude));
  std::u16string text = negative ? u"-" : u"";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit with a multiple of three digits after it: 1234567 has seven
    // digits, so commas come before the 2 and the 5, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += u',';
    text += digits[i];
  }
  return text;
}

// Negating in 64 bits keeps the most negative int32_t, whose magnitude 2147483648 does not fit in
// 32 bits.
std::u16string Count(int32_t n) { return Count(uint64_t(n < 0 ? -int64_t(n) : int64_t(n)), n < 0); }

// How the actions of one kind are evaluated and reported.
struct ActionKind {
  // Which sections of the plug-in list this kind's groups and members, and the two error prefixes
  // that the member name is appended to.
  const KindSections& sections;
  std::u16string_view read_error;   // + member
  std::u16string_view parse_error;  // + member
  bool registry;
};

const ActionKind kRegistryActions{kRegistrySections, u"Error: Unable to read registry action #",
                                  u"Error: Unable to parse registry action string #", true};
const ActionKind kDiskActions{kFileFolderSections, u"Error: Unable to read disk action #",
                              u"Error: Unable to parse file/folder action string #", false};

class PluginEvaluation {
 public:
  PluginEvaluation(CTestResults& results, const std::filesystem::path& plugin_path, const TestWorld& world,
                   RunStop stop, const RunOptions& options)
      : results_(results), plugin_(plugin_path), world_(world), stop_(stop), options_(options) {}

  RunOutcome Run() {
    // A plug-in that did not fit in memory is not an empty one.
    if (plugin_.OutOfMemory()) return RunOutcome::kPluginOutOfMemory;
    // A plug-in that the encrypted setting says to skip ends here, with no actions and no "No
    // actions" line.
    if (RunSkipsEncrypted(ReadEncrypted(plugin_))) return RunOutcome::kRun;
    if (!RunGroups(kRegistryActions)) return Stopped();

    // The PATH setting is read only after the registry groups, just before the file/folder actions
    // that take path_value_ as their %PATH%.
    path_value_ = ToUpper(Trim(ReadRunPathSetting(plugin_)));
    // Resolved or not, what the setting holds now stands for "%PATH%".
    ResolvePathSetting(path_value_, world_.registry, world_.files, world_.system);

    if (!RunGroups(kDiskActions)) return Stopped();
    // Counts only members whose text was non-empty after trimming, from both kinds.
    if (actions_run_ == 0) results_.AddLine(u"Error: No actions enabled/run");
    return RunOutcome::kRun;
  }

 private:
  // A stopped run still counts as run, so RunTest adds the closing ruler and totals after this
  // line.
  RunOutcome Stopped() {
    results_.AddLine(u"Error: Test run stopped");
    return RunOutcome::kRun;
  }

  // The group loop over one kind; false when the run was stopped.
  bool RunGroups(const ActionKind& kind) {
    RunVisitor visit;
    // Polls the stop before and after each member so a stop during a long walk ends the loop at
    // the next member boundary.
    visit.member = [&](const RunRead& read) {
      if (stop_.Requested()) return RunNext::kStop;
      if (!EvaluateMember(kind, read)) return RunNext::kNextGroup;  // the rest of this group is passed over
      return stop_.Requested() ? RunNext::kStop : RunNext::kMember;
    };
    // The reader's result has no value when the visitor asked it to stop.
    return ReadRunGroups(plugin_, kind.sections, visit).has_value();
  }

  // False when the group's remaining members are to be passed over.
  bool EvaluateMember(const ActionKind& kind, const RunRead& read) {
    // An unreadable member is logged by name and the group goes on with its next member.
    if (!read.read) {
      results_.AddLine(LogLine(kind.read_error, read.member));
      return true;
    }
    const std::u16string action = Trim(read.text);
    // A blank member is neither logged nor counted as run.
    if (action.empty()) return true;

    // Each evaluated action starts with an empty "\r\n" entry, which separates actions in the log.
    results_.AddLine(u"\r\n");
    ++actions_run_;
    if (kind.registry) {
      REGACTION parsed;
      // A failed parse only changes the heading line; evaluation goes ahead on the raw string.
      if (ParseRegAction(action, parsed))
        results_.AddLine(LogLine(u"[Registry Action: ", DescribeRegAction(parsed, true)) + u"]");
      else
        results_.AddLine(LogLine(kind.parse_error, read.member));
      // The evaluators read the raw string, parsed or not.
      EvaluateRegistryAction(results_, world_.registry, action, stop_);
      return true;
    }
    DISKACTION parsed;
    if (ParseDiskAction(action, parsed))
      results_.AddLine(LogLine(u"[File/Folder Action: ", DescribeDiskAction(parsed, true)) + u"]");
    else
      results_.AddLine(LogLine(kind.parse_error, read.member));
    // Only a file/folder action can end its group early, through this result; registry actions
    // always let the group go on.
    return EvaluateFileAction(results_, world_.files, world_.system, action, path_value_, stop_, options_);
  }

  CTestResults& results_;
  const IniFile plugin_;
  const TestWorld& world_;
  const RunStop stop_;
  const RunOptions& options_;
  std::u16string path_value_;
  int actions_run_ = 0;
};

}  // namespace

// Registry counts are preceded by an extra "\r\n", leaving an empty line between the disk and
// registry totals.
std::u16string TotalsText(const CTestResults& results) {
  std::u16string text;
  text.reserve(160);
  text += u"Files Deleted\t: " + Count(results.files_deleted);
  text += u"\r\nFolders Deleted\t: " + Count(results.folders_deleted);
  text += u"\r\nTotal Size in KB\t: " + KilobyteText(results.total_bytes);
  text += u"\r\n\r\nRegistry Values Deleted\t: " + Count(results.registry_values_deleted);
  text += u"\r\nRegistry Keys Deleted\t: " + Count(results.registry_keys_deleted);
  return text;
}

RunOutcome EvaluatePlugin(CTestResults& results, const std::filesystem::path& plugin_path, const TestWorld& world,
                          RunStop stop, const RunOptions& options) {
  // A new evaluation object per call, so path_value_ and the action count never carry over between
  // runs.
  return PluginEvaluation(results, plugin_path, world, stop, options).Run();
}

namespace {

// The ruler under the heading is 32 "=" long; the closing one is 64.
void AddHeading(CTestResults& results, std::u16string_view logged_plugin_path) {
  results.AddLine(LogLine(u"Testing: ", logged_plugin_path));
  results.AddLine(u"================================");
}

// The closing ruler, the totals, and the end of the run.
void AddClosing(CTestResults& results) {
  results.AddLine(u"================================================================");
  results.AddLine(u"\r\n");
  results.AddLine(u"[Results]");
  results.AddLine(TotalsText(results));
  results.AddLine(u"\r\n");
  // The completion notice is the last thing a sink hears of the run.
  results.NotifyComplete();
}

}  // namespace

RunOutcome RunTest(CTestResults& results, const std::filesystem::path& plugin_path, const TestWorld& world,
                   TestLogSink* sink, RunStop stop, const RunOptions& options) {
  // Reset comes first so every line of this run gets an index from 0 and the totals start at zero.
  results.Reset(sink);
  AddHeading(results, PathChars(plugin_path));
  const RunOutcome outcome = EvaluatePlugin(results, plugin_path, world, stop, options);
  // Nothing was logged yet beyond the heading, which keeps EndFailedRun from adding a second one;
  // the empty path argument is then unused.
  if (outcome == RunOutcome::kPluginOutOfMemory) {
    EndFailedRun(results, {}, u"not enough memory");
    return outcome;
  }
  AddClosing(results);
  return outcome;
}

void EndFailedRun(CTestResults& results, std::u16string_view logged_plugin_path, std::u16string_view problem) {
  // Only an empty log gets a heading, so a failure after the heading was written does not repeat
  // it.
  if (results.GetSize() == 0) AddHeading(results, logged_plugin_path);
  results.AddLine(u"Error: Test run failed: " + std::u16string(problem));
  AddClosing(results);
}

}  // namespace kestrel
