/*
 * Meets the system in one of two ways, chosen at compile time. On Windows the arguments come from
 * the wide command line, paths are built wide from UTF-8, and text bound for a console is written
 * with WriteConsoleW. A ConsoleText also switches the console's output code page to UTF-8 for as
 * long as it lives. Elsewhere arguments, paths and writes pass the bytes through unchanged.
 */
#include "app/cli/system_text.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#endif

#include "document/plugin_reader.h"
#include "platform/text.h"

namespace kestrel::cli {

#ifdef _WIN32

namespace {

std::u16string Utf16(std::wstring_view text) {
  // wchar_t is 16 bits on Windows, so the wide text is reinterpreted as char16_t without any
  // conversion.
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  int count = 0;
  // argc and argv go unused; the wide command line is parsed instead, so characters outside the
  // ANSI code page survive.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // A parse failure gives no arguments, which main treats as a usage error.
  if (!wide) return arguments;
  // Index 0 is the program's name and is skipped.
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(Utf16(wide[i])));
  ::LocalFree(wide);
  return arguments;
}

std::filesystem::path PathFromArgument(const std::string& argument) {
  const std::u16string text = FromUtf8(argument);
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

bool WriteText(std::FILE* out, std::string_view utf8) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(out)));
  DWORD mode;
  // When out is not a console (a pipe, a file, or no handle at all), the bytes are written as they
  // are.
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
    return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
  // A console shows characters, not bytes: what the stream holds goes first.
  if (std::fflush(out) != 0) return false;
  const std::u16string text = FromUtf8(utf8);
  for (size_t done = 0; done < text.size();) {
    // Written in chunks of at most 16384 UTF-16 units. The loop advances by the count
    // WriteConsoleW reports and fails on zero, so it cannot spin.
    const DWORD chunk = DWORD(std::min<size_t>(text.size() - done, 16384));
    DWORD written = 0;
    if (!::WriteConsoleW(handle, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// Also puts stdout in binary mode, so the C runtime does not turn line feeds into CR LF on their
// way to a pipe or file.
ConsoleText::ConsoleText() : code_page_(::GetConsoleOutputCP()) {
  // A code page of 0 is taken as having no console output code page; then none is set, and the
  // destructor restores none.
  if (code_page_ != 0) ::SetConsoleOutputCP(CP_UTF8);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

ConsoleText::~ConsoleText() {
  // Flushed before the code page is restored, so the buffered UTF-8 is shown while the UTF-8 page
  // is still set.
  std::fflush(stdout);
  if (code_page_ != 0) ::SetConsoleOutputCP(code_page_);
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::filesystem::path PathFromArgument(const std::string& argument) { return std::filesystem::path(argument); }

bool WriteText(std::FILE* out, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
}

ConsoleText::ConsoleText() = default;
ConsoleText::~ConsoleText() = default;

#endif

std::string Shown(const std::filesystem::path& path) { return ToUtf8(PathText(path)); }
std::string Shown(const std::string& argument) { return ToUtf8(FromUtf8(argument)); }

}  // namespace kestrel::cli
