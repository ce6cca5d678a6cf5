#pragma once
// The plug-in file reader: a file in, the plug-in model and the warnings out.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/plugin_model.h"
#include "platform/result.h"

namespace kestrel {

class IniFile;

struct PluginRead {
  // The file's plug-in; New's when the file was refused.
  PluginModel model;
  bool read = false;
  // What the author is told, in order: a refusal, or lines that could not be read.
  std::vector<std::u16string> warnings;
};

// Reads the plug-in file at `path`. A refused file gives New's plug-in for
// `user_name` with the header values nobody edits taken from `kept` (from the
// file when only its actions were missing). Throws std::bad_alloc when memory
// runs out; nothing outside the result has changed then.
PluginRead ReadPluginFile(const std::filesystem::path& path, const std::optional<std::u16string>& user_name,
                          const PluginHeader& kept = {});

// Whether ReadPluginFile takes the plug-in file read into `ini`; when not, the
// message it refuses it with. Only the header and the first action of each
// section are read, so that a checker can ask without building a model.
Result<void> ReaderTakes(const IniFile& ini);

// A path as text, to show it: bytes that are not UTF-8 become U+FFFD.
std::u16string PathText(const std::filesystem::path& path);

}  // namespace kestrel
