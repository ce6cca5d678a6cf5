#pragma once
// Opening a file for reading on a POSIX system without opening anything else.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_io.h"

struct stat;

namespace kestrel {

// Opens the regular file at `path` for reading. The name is first held by an
// O_PATH descriptor, which opens nothing, and what it holds is asked through
// that descriptor, so a folder, a device, a FIFO or a socket is never opened
// (opening one may block, or act: opening /dev/ptmx makes a pseudo-terminal),
// not even one swapped in after the look. Only a regular file is then opened
// for reading, through the descriptor (/proc/self/fd), and must be the same
// file. Returns the descriptor (closed by the caller) and fills `st`; -1
// with kMissing when nothing is there, or kFailed and a reason.
int OpenRegularFile(const std::filesystem::path& path, LastLink last, struct stat& st, ReadResult& result,
                    std::string& reason);

// The same, refusing a file larger than `max_bytes` (kFailed, with the
// reason ReadWholeFile gives).
int OpenRegularFileUpTo(const std::filesystem::path& path, uint64_t max_bytes, LastLink last, struct stat& st,
                        ReadResult& result, std::string& reason);

// Reads the open file `fd` on from `got` bytes read until `want` are, at most
// `chunk` bytes a call, adding each read to `got`. After each read,
// `progress(got)` says whether to go on. A file that shrinks meanwhile ends
// early, one that grows is read as it was. kFailed with a reason naming
// `path` when a read fails.
ReadResult ReadOpenFile(int fd, const std::filesystem::path& path, char* data, size_t want, size_t& got,
                        std::string& reason, size_t chunk = SIZE_MAX, const std::function<bool(size_t)>& progress = {});

// Reads the regular file at `path` (opened as above) whole into the memory
// `allocate` gives for the size fstat announces; `allocate` may throw
// std::bad_alloc. Sets `got` to the bytes read. Results and reasons as
// ReadWholeFile gives them; on failure the memory's content means nothing.
ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t max_bytes, LastLink last,
                           const std::function<char*(size_t)>& allocate, size_t& got, std::string& reason);

}  // namespace kestrel
