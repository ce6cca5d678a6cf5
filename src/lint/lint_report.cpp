#include "lint/lint_report.h"

#include <cstdio>

#include "platform/text.h"
#include "testrun/log_text.h"

namespace kestrel {
namespace {

// The file name and the names quoted from the file, shown as the test log
// shows names: a character that could end the line or steer a terminal has its
// visible stand-in, so that one problem is one line and no line can be forged.
std::string Shown(std::u16string_view text) {
  std::u16string shown;
  AppendForLog(shown, text);
  return ToUtf8(shown);
}

}  // namespace

void WriteGccProblems(std::ostream& out, const std::string& file, const LintProblems& problems) {
  const std::string file_shown = Shown(FromUtf8(file));
  for (const LintProblem& p : problems)
    out << file_shown << ':' << p.line << ": " << SeverityName(p.severity) << ": " << Shown(p.message) << " ["
        << p.check << "]\n";
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

void WriteJsonProblems(std::ostream& out, const std::vector<FileProblems>& files) {
  out << '[';
  bool first = true;
  for (const FileProblems& file : files)
    for (const LintProblem& p : file.problems) {
      out << (first ? "\n  {" : ",\n  {");
      first = false;
      out << "\"file\": " << JsonString(ToUtf8(FromUtf8(file.file))) << ", \"line\": " << p.line
          << ", \"severity\": " << JsonString(SeverityName(p.severity)) << ", \"check\": " << JsonString(p.check)
          << ", \"message\": " << JsonString(ToUtf8(p.message));
      if (!p.key.empty() || !p.section.empty())
        out << ", \"section\": " << JsonString(ToUtf8(p.section)) << ", \"key\": " << JsonString(ToUtf8(p.key));
      if (p.replacement) out << ", \"replacement\": " << JsonString(ToUtf8(*p.replacement));
      out << '}';
    }
  out << (first ? "]\n" : "\n]\n");
}

}  // namespace kestrel
