/*
 * Makes the platform's kind of non-regular file at the path and throws when it cannot be made, so
 * a test never goes on against an ordinary file.
 */
#include "support/non_regular_file.h"

#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kestrel::testing {

NonRegularFile MakeNonRegularFile(const std::filesystem::path& path) {
#ifdef _WIN32
  if (!std::filesystem::create_directory(path)) throw std::runtime_error("the folder could not be made");
  return {std::filesystem::file_type::directory, "folder"};
#else
  if (mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("the FIFO could not be made");
  return {std::filesystem::file_type::fifo, "pipe"};
#endif
}

}  // namespace kestrel::testing
