#pragma once
// The plug-in file writer: the plug-in model written as a plug-in file in one
// atomic step.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/plugin_model.h"
#include "platform/result.h"

namespace kestrel {

enum class WriteResult {
  kWritten,
  kNothingToWrite,  // no action the list shows: the file is not touched
  kFailed,          // refused or failed, and said why; the old file is untouched
};

struct PluginWrite {
  WriteResult result = WriteResult::kFailed;
  // What the author is told, in order.
  std::vector<std::u16string> warnings;
};

// Action strings longer than this are written with a warning.
constexpr size_t kLongActionChars = 512;

// The reader refuses a file whose Description, Provider or Version is empty or
// this long or longer.
constexpr size_t kLongHeaderChars = 511;

enum class BlankHeader {
  kAllowed,  // a value of blanks reads back, so the file can be written
  kRefused,  // the editor's Save: such a value tells the plug-in's user nothing
};

// Why Description, Provider or Version cannot be saved as they stand, naming
// the field; nullopt when they can.
std::optional<std::u16string> HeaderRefusal(const PluginHeader& header, BlankHeader blank);

// Where a save puts each action: its section ("REGISTRY" or "DISK"), its key
// number there and the text written. One per action, in document order.
struct SavedAction {
  const char16_t* section = nullptr;
  int key = -1;
  std::u16string text;
};
std::vector<SavedAction> NumberActions(const std::vector<PluginAction>& actions);

class IniFile;
// Puts into `ini` everything a save writes: the header, the group lines and
// the actions as `saved` numbers them. Fails with why the first value that
// could not be stored was refused.
Result<void> FillPluginProfile(const PluginModel& model, const std::vector<SavedAction>& saved, IniFile& ini);

// Writes the plug-in to `path`, replacing whatever file is there. Numbers the
// actions afresh (keys 0, 1, ... of "REGISTRY" and "DISK" in the model's
// order) and writes the group lines of the groups that hold listed actions.
// Only a regular file is replaced (see WriteFileAtomically); running out of
// memory is a failure like any other. A header the reader would refuse
// (HeaderRefusal with blanks allowed) is said and nothing is written.
PluginWrite WritePluginFile(const PluginModel& model, const std::filesystem::path& path);

}  // namespace kestrel
