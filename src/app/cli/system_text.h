#pragma once
// The program's text where it meets the system: its arguments, the paths
// they name and the log it writes. On POSIX systems names are bytes and pass
// through unchanged; on Windows the arguments are read wide and made UTF-8,
// paths are made wide again from UTF-8, and the log goes to a console as
// UTF-16 (WriteConsoleW) and to a pipe or file as UTF-8.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::cli {

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The path an argument names.
std::filesystem::path PathFromArgument(const std::string& argument);

// A name as text for a message: the system's bytes, those that are not UTF-8
// shown as U+FFFD (on Windows its characters).
std::string Shown(const std::filesystem::path& path);
std::string Shown(const std::string& argument);

// Writes UTF-8 text to `out`: to a console as its characters, elsewhere as
// the bytes. False when the write failed.
bool WriteText(std::FILE* out, std::string_view utf8);

// Sets the standard streams up for UTF-8 while it lives (Windows: the console
// shows UTF-8 messages, and line feeds reach a pipe or file unchanged).
class ConsoleText {
 public:
  ConsoleText();
  ~ConsoleText();
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

 private:
#ifdef _WIN32
  unsigned code_page_ = 0;
#endif
};

}  // namespace kestrel::cli
