/*
 * Gives the message text for a path or an argument by a round trip through UTF-16.
 */
#include "app/cli/shown_name.h"

#include "document/plugin_reader.h"
#include "platform/text.h"

namespace kestrel::cli {

std::string Shown(const std::filesystem::path& path) { return ToUtf8(PathText(path)); }
std::string Shown(const std::string& argument) { return ToUtf8(FromUtf8(argument)); }

}  // namespace kestrel::cli
