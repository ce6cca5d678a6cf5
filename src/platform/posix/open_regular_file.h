#pragma once
// Opening a file for reading on a POSIX system without opening anything else.

#include <filesystem>
#include <string>

#include "platform/file_io.h"

struct stat;

namespace kestrel {

// Opens the regular file at `path` for reading. fstatat asks first what is
// there, so a folder, a device, a FIFO or a socket is never opened (opening one
// may block, or act: opening /dev/ptmx makes a pseudo-terminal). The open must
// then give the same file, or it is closed again: nothing swapped in between
// is read. Returns the descriptor (closed by the caller) and fills `st`; -1
// with kMissing when nothing is there, or kFailed and a reason.
int OpenRegularFile(const std::filesystem::path& path, LastLink last, struct stat& st, ReadResult& result,
                    std::string& reason);

}  // namespace kestrel
