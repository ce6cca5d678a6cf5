#pragma once
// The checker on the document in the editor: the plug-in file a save would
// write now, checked as a file, with each problem tied to its action.

#include <filesystem>
#include <optional>
#include <vector>

#include "document/plugin_model.h"
#include "lint/lint_problem.h"

namespace kestrel {

struct DocumentProblem {
  LintProblem problem;
  // The index in the document's actions of the action the problem is about; -1 for none.
  int action_index = -1;
  // That action's text as it was checked: the suggested text is for it only.
  std::u16string action_text;
  // The message as the author reads it: the action named by its text and
  // group (and its line in the file as opened), not by a key of a save.
  std::u16string shown_message;
};

// Nothing for a plug-in a save would refuse (no action the list shows). Both
// add a warning for each group that holds no actions, which a save leaves out.
std::vector<DocumentProblem> LintDocument(const PluginModel& model);

// The checker on the file at `path` that `model` was read from and has
// not changed since: what the command-line checker says of that file, each
// problem tied to the action read from its key. Nullopt when the file can no
// longer be read.
std::optional<std::vector<DocumentProblem>> LintOpenedFile(const std::filesystem::path& path,
                                                           const PluginModel& model);

}  // namespace kestrel
