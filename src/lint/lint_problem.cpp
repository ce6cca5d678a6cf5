#include "lint/lint_problem.h"

#include <algorithm>
#include <utility>
#include <vector>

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
  // Checks that walk the file find most problems in line order already.
  if (std::is_sorted(problems.begin(), problems.end(),
                     [](const LintProblem& a, const LintProblem& b) { return a.line < b.line; }))
    return;
  // Sorts their places and then moves each problem once, in place: no second
  // copy of a million problems.
  std::vector<size_t> from(problems.size());
  for (size_t i = 0; i < from.size(); ++i) from[i] = i;
  std::stable_sort(from.begin(), from.end(), [&](size_t a, size_t b) { return problems[a].line < problems[b].line; });
  for (size_t start = 0; start < from.size(); ++start) {
    if (from[start] == start) continue;
    LintProblem held = std::move(problems[start]);
    size_t to = start;
    while (from[to] != start) {
      const size_t next = from[to];
      problems[to] = std::move(problems[next]);
      from[to] = to;
      to = next;
    }
    problems[to] = std::move(held);
    from[to] = to;
  }
}

}  // namespace kestrel
