#pragma once
// Runs the subject of a permission test as a user whom permissions bind.
// Root passes every permission check, and CI runs as root, so there the
// subject runs in a child process that has become "nobody", over a tree that
// is given to nobody first (the permissions the test set then bind the owner
// they were meant for). Any other user runs it in a child as itself. The
// subject reports what it saw as text; the test checks that text.

#include <filesystem>
#include <functional>
#include <string>

namespace kestrel::testing {

struct UnprivilegedRun {
  std::string output;   // what the subject returned
  std::string failure;  // empty when the subject ran and returned
  bool ok() const { return failure.empty(); }
};

UnprivilegedRun RunUnprivileged(const std::filesystem::path& tree, const std::function<std::string()>& subject);

}  // namespace kestrel::testing
