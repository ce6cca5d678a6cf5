#pragma once
// The plug-in checker: reads a plug-in file as the editor's reader and the
// test run read it and reports where they differ, where an action can never
// do anything, and where it could do harm, each with the line of the file.

#include <filesystem>

#include "format/limits.h"
#include "lint/lint_problem.h"
#include "platform/ini_file.h"

namespace kestrel {

// Every check but "unreadable" on a profile, sorted by line. `limits` are the
// buffers both readers are taken to read with.
LintProblems LintProfile(const IniFile& ini, const FormatLimits& limits = kFormatLimits);

struct FileLint {
  LintProblems problems;
  // The file could not be read at all (missing, a folder, an error); the
  // problems then hold only that.
  bool unreadable = false;
};

// Reads the file at `path` (UTF-16, UTF-8 or 8-bit, as the editor does) and
// checks it. A file the editor's reader refuses gets one "unreadable" error
// with the reader's message, and the other checks as well. Throws
// std::bad_alloc when the file does not fit in memory.
FileLint LintFile(const std::filesystem::path& path);

}  // namespace kestrel
