#pragma once
// How the command's messages show a name it was given.

#include <filesystem>
#include <string>

namespace kestrel::cli {

// A name as text for a message: the system's bytes, those that are not UTF-8
// shown as U+FFFD (on Windows its characters).
std::string Shown(const std::filesystem::path& path);
std::string Shown(const std::string& argument);

}  // namespace kestrel::cli
