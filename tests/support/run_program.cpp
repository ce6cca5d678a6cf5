/*
 * Runs a program in a forked child whose standard error, and standard output unless turned off, go
 * to temporary files that are read back after the child is waited for. The argument list and the
 * environment are built in the parent. The child then only redirects descriptors, drops root, sets
 * limits and changes folder before execve. A failed setup step in the child ends it with 125 and a
 * failed exec ends it with 127; both show up in run.status.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace kestrel::testing {

namespace {

// The stream is rewound because the child's writes moved the shared file offset; fclose also
// removes a tmpfile.
std::string ReadBack(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  return RunProgram(program, args, ProgramOptions{});
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramOptions& options) {
  ProgramRun run;
  std::FILE* err = std::tmpfile();
  std::FILE* out = options.capture_out ? std::tmpfile() : nullptr;
  // When a temporary file cannot be made, the run comes back unchanged: status -1 and no text.
  if (!err || (options.capture_out && !out)) return run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The child's environment, made before the fork: the child only execs.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string setting = *e;
    const std::string name = setting.substr(0, setting.find('='));
    bool replaced = false;
    // A setting is dropped when any change names the same variable, with or without a value; e.g.
    // "HOME" removes "HOME=/root" outright, while "HOME=/tmp" replaces it.
    for (const std::string& change : options.environment)
      replaced = replaced || change.substr(0, change.find('=')) == name;
    if (!replaced) environment.push_back(setting);
  }
  // Only changes that carry "=" are added, after every setting that was kept.
  for (const std::string& change : options.environment)
    if (change.find('=') != std::string::npos) environment.push_back(change);
  std::vector<char*> envp;
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(err), STDERR_FILENO);
    if (out) {
      dup2(fileno(out), STDOUT_FILENO);
    } else {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDOUT_FILENO);
    }
    // Groups go first, then the group id, then the user id: once the user id is nobody, the group
    // calls would be refused.
    if (options.as_nobody_when_root && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(kNobodyId, kNobodyId, kNobodyId) != 0 ||
         setresuid(kNobodyId, kNobodyId, kNobodyId) != 0))
      _exit(125);
    if (options.address_space != 0) {
      // Soft and hard limits are set alike, so the program cannot raise its own limit.
      const rlimit limit{options.address_space, options.address_space};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    if (options.open_files != 0) {
      const rlimit limit{options.open_files, options.open_files};
      // Every descriptor from 3 up is closed, then each open takes the lowest free number; e.g.
      // open_files 10 with open_at_start 2 leaves 5 descriptors for the program to open.
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || close_range(3, ~0U, 0) != 0) _exit(125);
      for (int i = 0; i < options.open_at_start; ++i)
        if (open("/dev/null", O_RDONLY) < 0) _exit(125);
    }
    if (!options.working_folder.empty() && chdir(options.working_folder.c_str()) != 0) _exit(125);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    // A run ended by a signal keeps status -1 and records the signal instead.
    if (waitpid(pid, &status, 0) == pid) {
      if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
  }
  run.err = ReadBack(err);
  if (out) run.out = ReadBack(out);
  return run;
}

}  // namespace kestrel::testing
