#include "lint/plugin_lint.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "document/plugin_reader.h"
#include "lint/lint_checks.h"
#include "lint/plugin_view.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace kestrel {
LintProblems LintProfile(const IniFile& ini, const FormatLimits& limits) {
  LintProblems problems;
  CheckHeader(ini, limits, problems);
  CheckDuplicates(ini, problems);
  const PluginView view = BuildPluginView(ini, limits);
  CheckGroups(ini, view, limits, problems);
  CheckActions(ini, view, limits, problems);
  SortByLine(problems);
  return problems;
}

FileLint LintFile(const std::filesystem::path& path) {
  FileLint result;
  // Why a file cannot be read, in the short words the other commands give
  // after its name: the line names it already.
  if (const Result<void> readable = FileReadable(path, IniFile::kMaxFileBytes); !readable) {
    result.problems.push_back(
        MakeProblem(0, Severity::kError, "unreadable", u"cannot read the file: " + FromUtf8(readable.Why())));
    result.unreadable = true;
    return result;
  }
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  const IniFile ini(path);
  if (ini.OutOfMemory()) throw std::bad_alloc();
  if (!regular || !ini.Exists()) {
    std::u16string why = !ini.LoadError().empty() ? FromUtf8(ini.LoadError())
                         : std::filesystem::exists(path, error) ? u"not a plain file"
                                                                : u"no such file";
    result.problems.push_back(MakeProblem(0, Severity::kError, "unreadable", u"cannot read the file: " + why));
    result.unreadable = true;
    return result;
  }

  result.problems = LintProfile(ini);
  // Whether the editor's reader takes the file, asked of the same reading.
  // A header problem that already names the refusal says it on its line.
  if (const Result<void> taken = ReaderTakes(ini); !taken) {
    const std::u16string quoted = u"\"" + FromUtf8(taken.Why()) + u"\"";
    const bool told = std::any_of(result.problems.begin(), result.problems.end(), [&](const LintProblem& p) {
      return p.check == "header" && p.severity == Severity::kError && p.message.find(quoted) != std::u16string::npos;
    });
    if (!told)
      result.problems.insert(result.problems.begin(),
                             MakeProblem(0, Severity::kError, "unreadable", u"the editor refuses the file: " + quoted));
  }
  return result;
}

}  // namespace kestrel
