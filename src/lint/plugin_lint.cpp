#include "lint/plugin_lint.h"

#include <new>
#include <optional>
#include <system_error>

#include "document/plugin_reader.h"
#include "lint/lint_checks.h"
#include "lint/plugin_view.h"
#include "platform/text.h"

namespace kestrel {
LintProblems LintProfile(const IniFile& ini) {
  LintProblems problems;
  CheckHeader(ini, problems);
  CheckDuplicates(ini, problems);
  const PluginView view = BuildPluginView(ini);
  CheckGroups(ini, view, problems);
  CheckActions(ini, view, problems);
  SortByLine(problems);
  return problems;
}

FileLint LintFile(const std::filesystem::path& path) {
  FileLint result;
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
  if (const std::optional<std::u16string> refusal = PluginRefusal(ini))
    result.problems.insert(result.problems.begin(),
                           MakeProblem(0, Severity::kError, "unreadable",
                                       u"the editor refuses the file: \"" + *refusal + u"\""));
  return result;
}

}  // namespace kestrel
