// The plug-in reader and writer as "kestrel-cli format" runs them: read the
// input, write it out, read the written file and write it again. A file the
// reader accepts must be written; the written file must be read back and
// written again byte for byte: one format is a fixed point, also for actions
// filed under the other kind's section and for groups none of whose rows are
// ticked.
//
// The checker reads the same input: it must not crash, and must not call a
// file the reader accepts unreadable.
//
// Files whose written actions include strings that no parser accepts are not
// compared further (see WrittenNonAction).

#include "document/action_text.h"
#include "document/plugin_reader.h"
#include "document/plugin_writer.h"
#include "document/disk_action.h"
#include "document/registry_action.h"
#include "fuzz_support.h"
#include "lint/plugin_lint.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/text_encoding.h"

using namespace kestrel;

namespace {

enum class Step { kRefused, kNothingToWrite, kWritten };

Step Format(const std::filesystem::path& in, const std::filesystem::path& out, LastMessageSink& messages) {
  const PluginRead read = ReadPluginFile(FromUtf8(in.string()), std::u16string(u"fuzz"));
  for (const std::u16string& warning : read.warnings) messages.Warning(warning);
  if (!read.read) return Step::kRefused;
  const PluginWrite written = WritePluginFile(read.model, FromUtf8(out.string()));
  for (const std::u16string& warning : written.warnings) messages.Warning(warning);
  switch (written.result) {
    case WriteResult::kWritten: return Step::kWritten;
    case WriteResult::kNothingToWrite: return Step::kNothingToWrite;
    case WriteResult::kFailed: break;
  }
  fuzz::Fail("writing failed", messages.last);
}

// True when the writer stored an action string that neither parser accepts.
bool WrittenNonAction(const std::filesystem::path& file) {
  IniFile ini(file);
  for (const char16_t* section : {u"REGISTRY", u"DISK"})
    for (const std::u16string& line : ini.SectionLines(section)) {
      std::u16string text = line.substr(line.find(u'=') + 1);
      REGACTION reg;
      DISKACTION disk;
      if (!ParseRegAction(text, reg) && !ParseDiskAction(text, disk)) return true;
    }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder folder;
  const auto input = folder.path() / "input.cln";
  const auto first = folder.path() / "first.cln";
  const auto second = folder.path() / "second.cln";
  fuzz::WriteFile(input, fuzz::Bytes(data, size));
  LastMessageSink messages;
  const FileLint lint = LintFile(input);
  const Step step = Format(input, first, messages);
  if (step != Step::kRefused)
    for (const LintProblem& problem : lint.problems)
      fuzz::Expect(problem.check != "unreadable", "lint calls a file the reader accepts unreadable", problem.message);
  if (step != Step::kWritten) return 0;
  if (WrittenNonAction(first)) return 0;
  fuzz::Expect(Format(first, second, messages) == Step::kWritten, "the written file was not read back and written",
               messages.last);
  const std::string once = fuzz::ReadFile(first), twice = fuzz::ReadFile(second);
  fuzz::Expect(once == twice, "writing the file read back changed it", DecodeText(once).text,
               DecodeText(twice).text);
  return 0;
}
