#include "lint/lint_report.h"

#include <cstdio>

#include "platform/text.h"

namespace kestrel {
namespace {

// A message is one line of output, whatever the file held.
std::string OneLine(std::u16string_view text) {
  std::string out = ToUtf8(text);
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  return out;
}

}  // namespace

void WriteGccProblems(std::ostream& out, const std::string& file, const LintProblems& problems) {
  for (const LintProblem& p : problems)
    out << file << ':' << p.line << ": " << SeverityName(p.severity) << ": " << OneLine(p.message) << " ["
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
