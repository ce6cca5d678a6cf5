#pragma once
// Something that is not a regular file, at a path where a test expects a
// save or a read to refuse it and leave it as it is: a FIFO on POSIX (to
// open one for writing waits for a reader), a folder on Windows, whose file
// system has no FIFOs.

#include <filesystem>
#include <string>

namespace kestrel::testing {

struct NonRegularFile {
  std::filesystem::file_type type;  // what it still is afterwards
  std::string kind;                 // the word a refusal names it by: "pipe", "folder"
};

NonRegularFile MakeNonRegularFile(const std::filesystem::path& path);

}  // namespace kestrel::testing
