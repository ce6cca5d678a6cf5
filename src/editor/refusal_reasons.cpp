/*
 * Recognises the reader's refusal messages. While SetReading names a file, they are rewritten with
 * the file's name and the checker's error-level reasons before going to the next sink. Every other
 * message passes through unchanged.
 */
#include "editor/refusal_reasons.h"

#include "lint/plugin_lint.h"
#include "platform/text.h"

namespace kestrel {

namespace {

constexpr std::u16string_view kRefusedSuffix = u": the editor refuses the file";

bool IsRefusal(std::u16string_view message) {
  // The two read errors are matched on their first line only, so "Invalid file\nbad header"
  // counts. The encrypted message must match the whole text.
  return message.substr(0, message.find(u'\n')) == u"Error reading file" ||
         message.substr(0, message.find(u'\n')) == u"Invalid file" || message == u"Cannot edit encrypted plug-ins";
}

}  // namespace

std::u16string ExplainRefusal(std::u16string_view message, const std::u16string& file_name,
                              const std::filesystem::path& path) {
  std::u16string text(message);
  text += u"\n\n" + file_name;
  for (const LintProblem& problem : LintFile(path).problems) {
    if (problem.severity != Severity::kError) continue;
    // The checker's line that repeats the reader's message adds nothing.
    if (problem.check == "unreadable" && problem.message.rfind(u"the editor refuses", 0) == 0) continue;
    std::u16string_view reason = problem.message;
    // A reason carrying the suffix keeps only what comes before it: "bad size: the editor refuses
    // the file" becomes "bad size".
    const size_t refused = reason.find(kRefusedSuffix);
    if (refused != std::u16string_view::npos) {
      reason = reason.substr(0, refused);
    } else if (problem.check != "unreadable") {
      continue;  // not why the file is refused
    }
    text += u"\n";
    // A line of 0 or less gets no "Line n: " prefix.
    if (problem.line > 0) text += u"Line " + FormatDecimal(problem.line) + u": ";
    text += reason;
  }
  return text;
}

void RefusalExplainingSink::Warning(std::u16string_view text) {
  // An empty reading_ means no file is being read, so refusals too pass through as they are.
  if (reading_.empty() || !IsRefusal(text)) return next_.Warning(text);
  next_.Warning(ExplainRefusal(text, file_name_, reading_));
}

}  // namespace kestrel
