#include "lint/lint_problem.h"

#include <algorithm>

namespace kestrel {

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: return "note";
  }
  return "note";
}

void SortByLine(LintProblems& problems) {
  std::stable_sort(problems.begin(), problems.end(),
                   [](const LintProblem& a, const LintProblem& b) { return a.line < b.line; });
}

}  // namespace kestrel
