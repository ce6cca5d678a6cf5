// kestrel-cli: the editor's and the test run's work without a window. Each
// command lives in its own file; this only picks one.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/compare_command.h"
#include "app/cli/dry_run_command.h"
#include "app/cli/format_command.h"
#include "app/cli/lint_command.h"
#include "platform/program_text.h"
#include "kestrel_version.h"

namespace {

// One subcommand: the first argument is matched against name, and run gets the remaining arguments
// with std::cerr for messages.
struct Command {
  std::string_view name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args, std::ostream& err);
};

constexpr Command kCommands[] = {
    {"compare", kestrel::kCompareUsage, kestrel::RunCompareCommand},
    {"format", kestrel::kFormatUsage, kestrel::RunFormatCommand},
    {"lint", kestrel::kLintUsage,
     [](const std::vector<std::string>& args, std::ostream& err) {
       // Lint alone prints a report, so it is bound to std::cout here to fit the two-argument
       // signature.
       return kestrel::RunLintCommand(args, std::cout, err);
     }},
    {"test", kestrel::kTestUsage, kestrel::RunTestCommand},
};

int Usage(std::ostream& out, int status) {
  out << "usage:\n";
  for (const Command& command : kCommands) out << "  " << command.usage << '\n';
  // The full help is printed only when asked for (status 0); a usage error prints just the usage
  // lines.
  if (status == 0) out << '\n' << kestrel::kTestHelp << '\n' << kestrel::kCompareHelp << '\n' << kestrel::kFormatHelp;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Lives until main returns, so the console setup holds for the whole run.
  const kestrel::cli::ConsoleText console;
  const std::vector<std::string> args = kestrel::cli::ProgramArguments(argc, argv);
  // No command at all is a usage error, printed on standard error with status 2.
  if (args.empty()) return Usage(std::cerr, 2);
  const std::string_view name = args[0];
  if (name == "-h" || name == "--help" || name == "help") return Usage(std::cout, 0);
  if (name == "--version") {
    std::cout << "kestrel-cli " KESTREL_VERSION "\n";
    return 0;
  }
  for (const Command& command : kCommands)
    if (command.name == name) return command.run(std::vector<std::string>(args.begin() + 1, args.end()), std::cerr);
  std::cerr << "kestrel-cli: unknown command " << name << '\n';
  return Usage(std::cerr, 2);
}
