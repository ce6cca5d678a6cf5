#pragma once
// Where every message to the author goes: a warning with one OK button, or a
// question answered Yes or No. The editor shows them as message boxes, the
// command line writes them out, tests record them.

#include <string>
#include <string_view>

namespace kestrel {

// The answers to the question asked before unsaved work would be replaced.
enum class SaveChoice { kSave, kDiscard, kCancel };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Warning(std::u16string_view text) = 0;
  // True for Yes.
  virtual bool AskYesNo(std::u16string_view text) = 0;
  // Save, Discard or Cancel. A sink that cannot ask answers Cancel, so that
  // nothing is thrown away behind the author's back.
  virtual SaveChoice AskSaveDiscardCancel(std::u16string_view /*text*/) { return SaveChoice::kCancel; }
  // Save or Cancel; true for Save. A sink that cannot ask answers Cancel.
  virtual bool AskSaveCancel(std::u16string_view /*text*/) { return false; }
};

// For readers and writers run without an author: says No to every question
// and keeps the last text, which is the reason a file was refused.
class LastMessageSink final : public MessageSink {
 public:
  void Warning(std::u16string_view text) override { last = text; }
  bool AskYesNo(std::u16string_view text) override {
    last = text;
    return false;
  }
  std::u16string last;
};

}  // namespace kestrel
