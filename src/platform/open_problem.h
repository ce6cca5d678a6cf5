#pragma once
// Why a path gave no regular file to read, and how a message says so: the
// words are the same whichever system found the problem.

#include <cstdint>
#include <string>

namespace kestrel {

enum class OpenProblem { kNone, kMissing, kCannotExamine, kFolder, kLink, kNotRegular, kCannotOpen, kChanged };

// What is wrong with the path, as the words that follow its name ("is a
// folder"); empty for the problems whose words come from the system.
std::string Phrase(OpenProblem problem);

// The start of the words for a file larger than allowed; the caller closes
// the parenthesis, with the limit where it says it.
std::string TooLarge(uint64_t size);

}  // namespace kestrel
