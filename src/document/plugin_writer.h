#pragma once
// The plug-in file writer: the plug-in model written as a plug-in file in one
// atomic step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/plugin_model.h"
#include "format/limits.h"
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

enum class BlankHeader {
  kAllowed,  // a value of blanks reads back, so the file can be written
  kRefused,  // the editor's Save: such a value tells the plug-in's user nothing
};

// Whether Description, Provider and Version can be saved as they stand; when
// not, why, naming the field.
Result<void> HeaderFits(const PluginHeader& header, BlankHeader blank, const FormatLimits& limits = kFormatLimits);

// Where a save puts each action: its section ("REGISTRY" or "DISK"), its key
// number there and the text written. One per action, in document order.
struct SavedAction {
  std::u16string_view section;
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
// (HeaderFits with blanks allowed) is said and nothing is written.
PluginWrite WritePluginFile(const PluginModel& model, const std::filesystem::path& path);

}  // namespace kestrel
