/*
 * Runs the lint command: it parses options and file names, lints each file in turn and prints its
 * problems. In gcc style they are printed file by file; in JSON they are written together as one
 * document after the last file. The exit status is the worst seen over all files: 2 for a file
 * that could not be read or ran out of memory, else 1 when any problem fails, else 0.
 */
#include "app/cli/lint_command.h"

#include <filesystem>
#include <new>
#include <optional>

#include "document/plugin_reader.h"
#include "platform/program_text.h"
#include "lint/lint_report.h"
#include "lint/plugin_lint.h"
#include "platform/text.h"

namespace kestrel {
namespace {

struct LintArgs {
  bool json = false;
  bool werror = false;
  std::vector<std::string> files;
};

// Any word that is empty, does not start with '-', is a lone "-", or follows "--" is a file.
// --format takes gcc or json either as the next word or after "=", as in "--format=json". A later
// --format overrides an earlier one.
std::optional<LintArgs> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
  LintArgs parsed;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      parsed.files.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--werror") {
      parsed.werror = true;
    } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
      std::string format;
      if (arg == "--format") {
        if (i + 1 >= args.size()) {
          err << "kestrel-cli lint: --format needs gcc or json\n";
          return std::nullopt;
        }
        format = args[++i];
      } else {
        // 9 is the length of "--format=", so an empty value after it reaches the check below and
        // is refused as an unknown format.
        format = arg.substr(9);
      }
      if (format != "gcc" && format != "json") {
        err << "kestrel-cli lint: unknown format " << format << " (gcc or json)\n";
        return std::nullopt;
      }
      parsed.json = format == "json";
    } else {
      err << "kestrel-cli lint: unknown option " << arg << '\n';
      return std::nullopt;
    }
  }
  if (parsed.files.empty()) {
    err << "kestrel-cli lint: no file\n";
    return std::nullopt;
  }
  // Empty names are collected above and refused only here, after every option has been seen.
  for (const std::string& file : parsed.files)
    if (file.empty()) {
      err << "kestrel-cli lint: empty file name\n";
      return std::nullopt;
    }
  return parsed;
}

}  // namespace

int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<LintArgs> parsed = ParseArgs(args, err);
  if (!parsed) {
    err << "usage: " << kLintUsage << '\n';
    return 2;
  }
  int status = 0;
  std::vector<FileProblems> all;
  for (const std::string& file : parsed->files) {
    // The name's bytes go to the system as given.
    const std::filesystem::path path = cli::PathFromArgument(file);
    FileLint lint;
    try {
      lint = LintFile(path);
    } catch (const std::bad_alloc&) {
      // What the file took is freed again: the other files are still checked.
      err << "kestrel-cli: Not enough memory to read \"" << ToUtf8(PathText(path)) << "\"\n";
      status = 2;
      continue;
    }
    // An unreadable file sets 2 even after an earlier 1, while problems only raise 0 to 1, so a 2
    // is never lowered.
    if (lint.unreadable) status = 2;
    for (const LintProblem& p : lint.problems) {
      // With --werror a warning fails like an error; other severities never fail.
      const bool fails = p.severity == Severity::kError || (parsed->werror && p.severity == Severity::kWarning);
      if (fails && status == 0) status = 1;
    }
    // For JSON the problems are moved into all and written once after the loop.
    if (parsed->json)
      all.push_back({file, std::move(lint.problems)});
    else
      WriteGccProblems(out, file, lint.problems);
  }
  if (parsed->json) WriteJsonProblems(out, all);
  // Flushed before returning so the report is out before the program's status is known to the
  // caller.
  out.flush();
  return status;
}

}  // namespace kestrel
