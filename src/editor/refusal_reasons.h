#pragma once
// A plug-in file the reader refuses: its message ("Error reading file") says
// only that. The window shows it with the file's name and the reasons the
// checker finds, so that the author knows what to fix.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/message_sink.h"

namespace kestrel {

// `message` as its first line, then the file and each reason on its own line.
std::u16string ExplainRefusal(std::u16string_view message, const std::u16string& file_name,
                              const std::filesystem::path& path);

// Passes every message on to `next`; while a file is being read, the
// reader's refusals get their file and reasons first.
class RefusalExplainingSink final : public MessageSink {
 public:
  explicit RefusalExplainingSink(MessageSink& next) : next_(next) {}
  void Warning(std::u16string_view text) override;
  bool AskYesNo(std::u16string_view text) override { return next_.AskYesNo(text); }
  SaveChoice AskSaveDiscardCancel(std::u16string_view text) override { return next_.AskSaveDiscardCancel(text); }

  // The file being read (the system's bytes) and its name as shown; empty: none.
  void SetReading(std::filesystem::path path, std::u16string file_name) {
    reading_ = std::move(path);
    file_name_ = std::move(file_name);
  }

 private:
  MessageSink& next_;
  std::filesystem::path reading_;
  std::u16string file_name_;
};

}  // namespace kestrel
