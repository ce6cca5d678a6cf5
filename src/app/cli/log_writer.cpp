/*
 * Buffers log lines as UTF-8 and writes them through WriteText once the buffer reaches
 * kFlushBytes, at the run's kComplete event, on Finish and on destruction. A failed write is
 * remembered in failed_ and reported by Finish, and the buffer is cleared either way.
 */
#include "app/cli/log_writer.h"

#include "platform/program_text.h"
#include "platform/text.h"

namespace kestrel::cli {

namespace {
constexpr size_t kFlushBytes = 1 << 16;
}

// For example "a\r\nb" becomes "a\nb\n"; a lone CR or LF is kept as it is.
void AppendLogLine(std::string& out, std::u16string_view line) {
  size_t from = 0;
  for (size_t at; (at = line.find(u"\r\n", from)) != std::u16string_view::npos; from = at + 2) {
    AppendToUtf8(out, line.substr(from, at - from));
    out += '\n';
  }
  AppendToUtf8(out, line.substr(from));
  out += '\n';
}

LogWriter::~LogWriter() { Flush(); }

void LogWriter::LineText(size_t /*index*/, std::u16string_view line) {
  AppendLogLine(buffer_, line);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void LogWriter::Notify(TestLogEvent event, size_t /*index*/) {
  if (event == TestLogEvent::kComplete) Flush();
}

void LogWriter::Flush() {
  if (!buffer_.empty() && !WriteText(out_, buffer_)) failed_ = true;
  buffer_.clear();
}

bool LogWriter::Finish() {
  Flush();
  if (std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace kestrel::cli
