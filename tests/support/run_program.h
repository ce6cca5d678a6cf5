#pragma once
// Runs a program of the build with an argument list (no shell) and collects
// its exit status and what it wrote to standard error (and, when asked, to
// standard output).

#include <sys/resource.h>

#include <string>
#include <vector>

namespace kestrel::testing {

struct ProgramRun {
  int status = -1;  // exit status; -1 when it could not run or did not exit
  int signal = 0;   // the signal that ended it, if one did
  std::string err;
  std::string out;  // unless ProgramOptions::capture_out is off
};

struct ProgramOptions {
  // Runs the program as the unprivileged user "nobody" when the caller is root,
  // so that permissions hold for it.
  bool as_nobody_when_root = false;
  // A limit on the program's address space in bytes (ulimit -v); 0: none.
  rlim_t address_space = 0;
  // A limit on the program's open file descriptors (ulimit -n); 0: none.
  rlim_t open_files = 0;
  // With a limit: the program starts with exactly this many descriptors open
  // besides standard input, output and error (as another program may hold
  // some), every other one closed.
  int open_at_start = 0;
  bool capture_out = true;
  // "NAME=VALUE" settings added to the environment; "NAME" alone removes it.
  std::vector<std::string> environment;
  // The folder the program starts in; empty: the caller's.
  std::string working_folder;
};

// The user id of "nobody", which owns nothing a test makes.
inline constexpr uid_t kNobodyId = 65534;

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramOptions& options);

}  // namespace kestrel::testing
