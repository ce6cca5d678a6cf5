#pragma once
// Opening a file for reading on Windows without opening anything else.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_io.h"

namespace kestrel::win32 {

// Reads the regular file at `path` whole into the memory `allocate` gives
// for the size the system announces; `allocate` may throw std::bad_alloc.
// What is there is asked first: a folder, a device (CON, a pipe) or, with
// LastLink::kRefuse, a link is never opened, and an open that gives anything
// but a file on disk is closed again unread. Sets `got` to the bytes read;
// results and reasons as ReadWholeFile gives them.
ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t max_bytes, LastLink last,
                           const std::function<char*(size_t)>& allocate, size_t& got, std::string& reason);

}  // namespace kestrel::win32
