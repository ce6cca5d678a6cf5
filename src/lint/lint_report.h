#pragma once
// The checker's problems as text: one line per problem in the compilers'
// form, or one JSON array.

#include <ostream>
#include <string>
#include <vector>

#include "lint/lint_problem.h"

namespace kestrel {

// FILE:LINE: SEVERITY: MESSAGE [CHECK], one line each, in the order given.
// FILE is the name as given (bytes that are not UTF-8 show as U+FFFD); in it
// and in MESSAGE, control characters and line breaks show as the test log
// shows them in names (control pictures).
void WriteGccProblems(std::ostream& out, const std::string& file, const LintProblems& problems);

struct FileProblems {
  std::string file;
  LintProblems problems;
};

// One array of objects with file, line, severity, check and message, and
// section, key and replacement where they apply.
void WriteJsonProblems(std::ostream& out, const std::vector<FileProblems>& files);

// The text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace kestrel
