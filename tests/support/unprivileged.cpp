/*
 * Runs a test's subject in a forked child that first gives up root when the caller is root, and
 * takes back through a pipe the text the subject returns. When running as root, the tree is handed
 * to nobody before the fork. The parent reads the pipe to its end and only then waits for the
 * child. Only an exit with status 0 makes the text the run's output; otherwise the text, or the
 * exit status when no text came, becomes the failure.
 */
#include "support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace kestrel::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Hands the tree to nobody without following links out of it.
std::string GiveToNobody(const std::filesystem::path& tree) {
  std::error_code ec;
  // lchown changes a link itself and not what it points to.
  if (lchown(tree.c_str(), kNobody, kNoGroup) != 0) return "chown " + tree.string() + ": " + std::strerror(errno);
  for (auto it = std::filesystem::recursive_directory_iterator(tree, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (lchown(it->path().c_str(), kNobody, kNoGroup) != 0)
      return "chown " + it->path().string() + ": " + std::strerror(errno);
  }
  // A listing error ends the loop early and is reported once the entries reached so far have been
  // changed.
  return ec ? "listing " + tree.string() + ": " + ec.message() : std::string();
}

void WriteAll(int fd, const std::string& text) {
  // write may take only part of the text, so it loops; an interrupted write is retried, and any
  // other error drops the rest.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

}  // namespace

UnprivilegedRun RunUnprivileged(const std::filesystem::path& tree, const std::function<std::string()>& subject) {
  UnprivilegedRun run;
  if (geteuid() == 0) {
    run.failure = GiveToNobody(tree);
    if (!run.ok()) return run;
  }
  int fds[2];
  if (pipe(fds) != 0) return {{}, std::string("pipe: ") + std::strerror(errno)};
  const pid_t pid = fork();
  if (pid < 0) return {{}, std::string("fork: ") + std::strerror(errno)};
  if (pid == 0) {
    close(fds[0]);
    // Groups, then the group id, then the user id: after the user id changes, the group calls
    // would be refused.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0)) {
      WriteAll(fds[1], std::string("could not become nobody: ") + std::strerror(errno));
      _exit(3);
    }
    try {
      // The child sends only the subject's result; an exception becomes a message with status 2,
      // which the parent reports as a failure.
      WriteAll(fds[1], subject());
    } catch (const std::exception& e) {
      WriteAll(fds[1], std::string("the subject threw: ") + e.what());
      _exit(2);
    }
    _exit(0);
  }
  // Closing the write end lets read return 0 once the child is gone; reading before waiting keeps
  // a child with a long result from blocking on a full pipe.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.output = std::move(text);
  } else {
    // The status is the raw waitpid value; e.g. an exit with code 1 and no text reads "the child
    // ended with status 256".
    run.failure = text.empty() ? "the child ended with status " + std::to_string(status) : text;
  }
  return run;
}

}  // namespace kestrel::testing
