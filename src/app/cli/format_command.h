#pragma once
// kestrel-cli format IN [-o OUT]: reads a plug-in with the editor's reader and
// writes it with the editor's writer, to OUT or back to IN, as Open followed by
// Save would.

#include <ostream>
#include <string>
#include <vector>

namespace kestrel {

inline constexpr char kFormatUsage[] = "kestrel-cli format IN [-o OUT]";

// What `kestrel-cli --help` explains.
extern const char kFormatHelp[];

// `args` follow the word "format". Exit status: 0 written, 1 refused or not
// written (nothing is written then), 2 usage error or an input that cannot be
// read (also one too large for the memory left).
int RunFormatCommand(const std::vector<std::string>& args, std::ostream& err);

}  // namespace kestrel
