/*
 * Passes arguments, paths and output text through unchanged: the argument list drops the program
 * name, and text bytes go to the stream as given.
 */
#include "platform/program_text.h"

namespace kestrel::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::filesystem::path PathFromArgument(const std::string& argument) { return std::filesystem::path(argument); }

bool WriteText(std::FILE* out, std::string_view utf8) {
  // True only when fwrite took every byte.
  return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
}

ConsoleText::ConsoleText() = default;
ConsoleText::~ConsoleText() = default;

}  // namespace kestrel::cli
