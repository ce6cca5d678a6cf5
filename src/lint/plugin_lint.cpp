#include "lint/plugin_lint.h"

#include <system_error>

#include "document/actions_list.h"
#include "document/plugin_reader.h"
#include "lint/lint_checks.h"
#include "lint/plugin_view.h"
#include "platform/message_sink.h"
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
  if (!regular || !ini.Exists()) {
    std::u16string why = !ini.LoadError().empty() ? FromUtf8(ini.LoadError())
                         : std::filesystem::exists(path, error) ? u"not a plain file"
                                                                : u"no such file";
    result.problems.push_back(MakeProblem(0, Severity::kError, "unreadable", u"cannot read the file: " + why));
    result.unreadable = true;
    return result;
  }

  // The editor's own reader says whether it takes the file.
  PluginDocument document;
  CGroupedList list;
  LastMessageSink messages;
  ActionsList actions(document, list, messages);
  const bool accepted = ReadPlugin(actions, FromUtf8(path.string()), std::nullopt);

  result.problems = LintProfile(ini);
  if (!accepted)
    result.problems.insert(result.problems.begin(),
                           MakeProblem(0, Severity::kError, "unreadable",
                                       u"the editor refuses the file: \"" + messages.last + u"\""));
  return result;
}

}  // namespace kestrel
