#pragma once
// One problem the checker found in a plug-in file.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

enum class Severity { kError, kWarning, kNote };

// "error", "warning" or "note".
std::string_view SeverityName(Severity severity);

struct LintProblem {
  // 1-based line of the file; 0 when the problem stands on no line.
  int line = 0;
  Severity severity = Severity::kWarning;
  // The check's name, as the command prints it ("key-gap", "dangerous", ...);
  // one of the checker's own literals.
  std::string_view check;
  std::u16string message;
  // The section and key of the action the problem is about; empty otherwise.
  // The section is one of the checker's literals ("REGISTRY" or "DISK").
  std::u16string_view section;
  std::u16string key;
  // A text for that action that would not have the problem.
  std::optional<std::u16string> replacement;
};

// A deque: a file with a problem on every line grows it without copying it.
using LintProblems = std::deque<LintProblem>;

// Sorts by line; problems on one line keep the order they were found in.
void SortByLine(LintProblems& problems);

}  // namespace kestrel
