#pragma once
// kestrel-cli lint [--format gcc|json] [--werror] FILE...: checks plug-in
// files and prints their problems on standard output.

#include <ostream>
#include <string>
#include <vector>

namespace kestrel {

inline constexpr char kLintUsage[] = "kestrel-cli lint [--format gcc|json] [--werror] FILE...";

// `args` follow the word "lint". Exit status: 0 no errors (warnings allowed),
// 1 errors found (or warnings with --werror), 2 usage error or a file that
// cannot be read (also for want of memory, said on `err`).
int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kestrel
