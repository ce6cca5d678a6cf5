#pragma once
// The plug-in file writer: the document and the groups and check marks of its
// actions list, written as a plug-in file in one atomic step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/grouped_list.h"
#include "document/plugin_document.h"
#include "format/limits.h"
#include "platform/message_sink.h"
#include "platform/result.h"

namespace kestrel {

enum class WriteResult {
  kWritten,
  kNothingToWrite,  // no actions, or no rows in the list: the file is not touched
  kFailed,          // refused or failed, and said so to the author; the old file is untouched
};

enum class BlankHeader {
  kAllowed,  // a value of blanks reads back, so the file can be written
  kRefused,  // the editor's Save: such a value tells the plug-in's user nothing
};

// Whether Description, Provider and Version can be saved as they stand; when
// not, why, naming the field.
Result<void> HeaderFits(const PluginDocument& document, BlankHeader blank,
                        const FormatLimits& limits = kFormatLimits);

// Where a save puts each action: its section ("REGISTRY" or "DISK"), its key
// number there and the text written. One per action, in document order.
struct SavedAction {
  std::u16string_view section;
  int key = -1;
  std::u16string text;
};
std::vector<SavedAction> NumberActions(const CActionArray& actions);

class IniFile;
// Puts into `ini` everything a save writes: the header, the group lines and
// the actions as `saved` numbers them. Fails with why the first value that
// could not be stored was refused.
Result<void> FillPluginProfile(const PluginDocument& document, const CGroupedList& list,
                               const std::vector<SavedAction>& saved, IniFile& ini);

// Writes the document to `path`, replacing whatever file is there. Numbers the
// actions afresh (keys 0, 1, ... of "REGISTRY" and "DISK" in document order),
// writes the group lines of the groups that hold rows, and clears the modified
// flag when the file is written. Only a regular file is replaced (see
// WriteFileAtomically); running out of memory is a failure like any other. The
// current path and the Filename field are left to the caller. A header the
// reader would refuse (HeaderFits with blanks allowed) is said to the author
// and nothing is written.
WriteResult WritePlugin(PluginDocument& document, const CGroupedList& list, const std::filesystem::path& path,
                        MessageSink& messages);

}  // namespace kestrel
