#pragma once
// The checks, by the part of the file they look at. Each appends what it
// finds; the order of the problems is settled afterwards.

#include <string>

#include "format/limits.h"
#include "lint/lint_problem.h"
#include "lint/plugin_view.h"
#include "platform/ini_file.h"

namespace kestrel {

// "Settings": what makes the editor refuse the file or the test run skip it.
void CheckHeader(const IniFile& ini, const FormatLimits& limits, LintProblems& out);
// Sections and keys given twice.
void CheckDuplicates(const IniFile& ini, LintProblems& out);
// Group lines and their members, and which actions they name.
void CheckGroups(const IniFile& ini, const PluginView& view, const FormatLimits& limits, LintProblems& out);
// The action strings: gaps, lengths, kinds, roots, paths.
void CheckActions(const IniFile& ini, const PluginView& view, const FormatLimits& limits, LintProblems& out);

// Shared wording.
std::u16string Quoted(std::u16string_view text);
// 1,023 rather than 1023.
std::u16string Grouped(long long n);
LintProblem MakeProblem(int line, Severity severity, const char* check, std::u16string message);
LintProblem ActionProblem(const LintKind& kind, const LintAction& action, Severity severity, const char* check,
                          std::u16string message);
// "action 3 of [REGISTRY]"
std::u16string ActionName(const LintKind& kind, std::u16string_view key);

}  // namespace kestrel
