/*
 * Runs the format command: it parses IN and an optional -o OUT, checks that IN can be read, reads
 * it with the plug-in reader and writes the model with the plug-in writer to OUT, or back to IN
 * when no -o is given. ParseArgs prints the reason when it returns nothing, and RunFormatCommand
 * then adds the usage line. Messages reach err through two StreamMessages prefixes: one names the
 * input and carries the reader's warnings, the other names the output and carries the writer's.
 * The status is one of three constants, and an unreadable input shares the value 2 with a usage
 * error.
 */
#include "app/cli/format_command.h"

#include <filesystem>
#include <new>
#include <optional>

#include "app/cli/shown_name.h"
#include "app/cli/stream_messages.h"
#include "platform/program_text.h"
#include "document/plugin_reader.h"
#include "document/plugin_writer.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/user_name.h"

namespace kestrel {

// Printed by main's Usage after the usage lines, and only when help was asked for.
const char kFormatHelp[] = R"(kestrel-cli format reads the plug-in IN with the editor's reader and writes it
with the editor's writer, to OUT or back to IN, as Open followed by Save would.
The editor's messages go to standard error, each after the name of the file it
is about.

Exit status: 0 when the file was written; 1 when the editor refuses the plug-in,
it holds nothing to save or it could not be written, and then nothing is
written; 2 for a usage error or an IN that does not exist or cannot be read (an
IN over 256 MiB is too large, and one too large for the memory left is said so
too).
)";

namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
// An unreadable input and a usage error share the status 2, as the help text says.
constexpr int kUnreadable = 2;
constexpr int kUsage = 2;

struct FormatArgs {
  std::string in;
  std::optional<std::string> out;
};

// Walks the arguments once. "--" ends the options, "-o" takes the next word as OUT, and any other
// word of two or more characters that starts with '-' is refused. The first remaining word is IN,
// and a lone "-" counts as a file name. For example ["-o", "a", "b"] gives in "b" and out "a",
// while ["a", "-o"] fails with "-o needs a file name".
std::optional<FormatArgs> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
  FormatArgs parsed;
  bool have_in = false;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "-o") {
      // Fails both when -o is the last word and when a second -o comes; when both hold, the
      // message says "given twice".
      if (i + 1 >= args.size() || parsed.out) {
        err << "kestrel-cli format: " << (parsed.out ? "-o given twice" : "-o needs a file name") << '\n';
        return std::nullopt;
      }
      parsed.out = args[++i];
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      err << "kestrel-cli format: unknown option " << arg << '\n';
      return std::nullopt;
    } else if (!have_in) {
      parsed.in = arg;
      have_in = true;
    } else {
      err << "kestrel-cli format: more than one input file\n";
      return std::nullopt;
    }
  }
  // An empty IN or an empty OUT is refused too. The message checks IN first, so an empty IN
  // together with an empty OUT reports "no input file".
  if (!have_in || parsed.in.empty() || (parsed.out && parsed.out->empty())) {
    err << "kestrel-cli format: " << (have_in && !parsed.in.empty() ? "empty output file name" : "no input file")
        << '\n';
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

int RunFormatCommand(const std::vector<std::string>& args, std::ostream& err) {
  const std::optional<FormatArgs> parsed = ParseArgs(args, err);
  if (!parsed) {
    err << "usage: " << kFormatUsage << '\n';
    return kUsage;
  }
  // The names are the system's bytes, passed on as given; each message names
  // the file it is about.
  const std::filesystem::path in = cli::PathFromArgument(parsed->in);
  // Without -o the output path is the input path, so the file is rewritten in place.
  const std::filesystem::path out = cli::PathFromArgument(parsed->out.value_or(parsed->in));
  // The check runs before reading, with the same byte limit as IniFile::kMaxFileBytes, so a
  // missing, unreadable or too large file exits 2 with the check's reason.
  if (const Result<void> readable = FileReadable(in, IniFile::kMaxFileBytes); !readable) {
    err << "kestrel-cli: " << cli::Shown(parsed->in) << ": " << readable.Why() << '\n';
    return kUnreadable;
  }
  StreamMessages reading(err, "kestrel-cli: " + cli::Shown(parsed->in) + ": ");
  PluginRead read;
  // Running out of memory while reading ends as unreadable (status 2), not as a refusal.
  try {
    read = ReadPluginFile(in, CurrentUserName());
  } catch (const std::bad_alloc&) {
    err << "kestrel-cli: Not enough memory to read \"" << cli::Shown(in) << "\"\n";
    return kUnreadable;
  }
  // The reader's warnings are printed even when the read failed, before the status is decided.
  for (const std::u16string& warning : read.warnings) reading.Warning(warning);
  // A refused plug-in returns before the writer is called, so nothing is written.
  if (!read.read) return kNotWritten;

  // The prefix names the output as it was given, or IN when there is no -o.
  StreamMessages writing(err, "kestrel-cli: " + cli::Shown(parsed->out.value_or(parsed->in)) + ": ");
  const PluginWrite written = WritePluginFile(read.model, out);
  for (const std::u16string& warning : written.warnings) writing.Warning(warning);
  switch (written.result) {
    case WriteResult::kWritten:
      return kWritten;
    case WriteResult::kNothingToWrite:
      // "Nothing to save" is reported under the input's prefix, since it is about what was read.
      reading.Warning(u"Please add action(s)");
      return kNotWritten;
    // A failed write leaves the switch and returns kNotWritten through the final return, which
    // also covers any other result value.
    case WriteResult::kFailed:
      break;
  }
  return kNotWritten;
}

}  // namespace kestrel
