/*
 * Maps each OpenProblem to the phrase that follows a path's name, and builds the open-ended size
 * text for files over a limit.
 */
#include "platform/open_problem.h"

namespace kestrel {

std::string Phrase(OpenProblem problem) {
  switch (problem) {
    case OpenProblem::kFolder: return "is a folder";
    case OpenProblem::kLink: return "is a link";
    case OpenProblem::kNotRegular: return "is not a regular file";
    case OpenProblem::kChanged: return "changed while it was opened";
    default: return {};
  }
}

std::string TooLarge(uint64_t size) { return "is too large (" + std::to_string(size) + " bytes"; }

}  // namespace kestrel
