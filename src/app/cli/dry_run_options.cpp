/*
 * Turns the words after "test" into TestOptions in one left-to-right pass, where options and the
 * single plug-in file may come in any order until "--" makes every later word a file. Each problem
 * stops the pass with a one-line message.
 */
#include "app/cli/dry_run_options.h"

#include <string_view>
#include <utility>

#include "app/cli/dry_run_command.h"

namespace kestrel {

namespace {

// "--name" alone or "--name=VALUE".
bool IsOption(std::string_view arg, std::string_view name) {
  // The character after the name must be '=', so "--prefixes" is not "--prefix" but "--prefix=x"
  // is.
  return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=');
}

// The value of "--name VALUE" or "--name=VALUE"; advances `i` past what it used.
Result<std::string> TakeValue(const std::vector<std::string>& args, size_t& i, std::string_view name) {
  const std::string& arg = args[i];
  std::string value;
  // IsOption has matched, so a longer arg is "--name=VALUE"; otherwise the next word is taken
  // whatever it is, so "--prefix --one-thread" makes "--one-thread" the prefix.
  if (arg.size() > name.size())
    value = arg.substr(name.size() + 1);
  else if (i + 1 < args.size())
    value = args[++i];
  // "--name=" or a name ending the list leaves the value empty, a usage error.
  if (value.empty()) return Problem{std::string(name) + " needs a value"};
  return value;
}

}  // namespace

Result<TestOptions> ParseTestOptions(const std::vector<std::string>& args) {
  TestOptions options;
  bool have_file = false, options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_done) {
      // Help returns at once, so words after it go unchecked.
      if (arg == "--help" || arg == "-h") {
        options.help = true;
        return options;
      }
      if (arg == "--") {
        options_done = true;
        continue;
      }
      if (IsOption(arg, "--prefix")) {
        Result<std::string> value = TakeValue(args, i, "--prefix");
        if (!value) return Problem{value.Why()};
        // --prefix and --compare may each appear once; --registry may repeat, kept in order.
        if (options.prefix) return Problem{"--prefix given twice"};
        options.prefix = std::move(value.Value());
        continue;
      }
      if (IsOption(arg, "--compare")) {
        Result<std::string> value = TakeValue(args, i, "--compare");
        if (!value) return Problem{value.Why()};
        if (options.compare) return Problem{"--compare given twice"};
        options.compare = std::move(value.Value());
        continue;
      }
      if (arg == "--one-thread") {
        options.one_thread = true;
        continue;
      }
      if (IsOption(arg, "--registry")) {
        Result<std::string> value = TakeValue(args, i, "--registry");
        if (!value) return Problem{value.Why()};
        options.registries.push_back(std::move(value.Value()));
        continue;
      }
      // "--one-thread=yes" is unknown too; a lone "-" is the file.
      if (arg.size() > 1 && arg[0] == '-') return Problem{"unknown option " + arg + " (usage: " + kTestUsage + ")"};
    }
    if (have_file) return Problem{"more than one plug-in file given (usage: " + std::string(kTestUsage) + ")"};
    options.plugin = arg;
    have_file = true;
  }
  if (!have_file) return Problem{"no plug-in file given (usage: " + std::string(kTestUsage) + ")"};
  return options;
}

}  // namespace kestrel
