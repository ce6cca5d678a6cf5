#pragma once
// New and the plug-in file reader: both reset the document and its actions
// list; the reader then loads a plug-in file into them.

#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "document/actions_list.h"
#include "platform/result.h"

namespace kestrel {

class IniFile;

// An untitled, modified document with the two default groups. The extra header
// values are kept. `user_name`, when known, becomes the provider.
void NewPlugin(ActionsList& actions, const std::optional<std::u16string>& user_name);

// Performs New, then reads the plug-in file at `path` into the document and
// fills the list. Problems go to the list's message sink; a refused file leaves
// New's document and gives false. Throws std::bad_alloc when memory runs out;
// the file is read before New, so that the document is then as it was, unless
// memory ran out while the list was filled: then it is New's, and the
// exception a DocumentLostForMemory.
struct DocumentLostForMemory : std::bad_alloc {};

bool ReadPlugin(ActionsList& actions, const std::filesystem::path& path,
                const std::optional<std::u16string>& user_name);

// Whether ReadPlugin takes the plug-in file read into `ini`; when not, the
// message it refuses it with. Only the header and the first action of each
// section are read, so that a checker can ask without building a document.
Result<void> ReaderTakes(const IniFile& ini);

// A path as text, to show it: bytes that are not UTF-8 become U+FFFD.
std::u16string PathText(const std::filesystem::path& path);

}  // namespace kestrel
