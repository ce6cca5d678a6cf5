#pragma once
// Whole-file reading with a size limit and atomic replacement of a file, for
// the few files the program reads and writes itself (profiles).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kestrel {

enum class ReadResult { kRead, kMissing, kFailed, kOutOfMemory };

// The bytes of a file. The buffer is not cleared before the read fills it,
// which matters for files of hundreds of megabytes.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view View() const { return {data.get(), size}; }
};

// Whether a link in the last place of a path is followed to the file it names.
// Inside a Wine prefix a path is taken as it is on disk past the drive's link:
// a link there is no regular file.
enum class LastLink { kFollow, kRefuse };

// Reads the regular file at `path` into `bytes`. kMissing when nothing is there;
// kFailed with a reason when it cannot be read, is no regular file (never
// opened: what is there is asked first, and a folder, device, FIFO or socket is left alone), or is larger than
// `max_bytes`; kOutOfMemory with a reason when its bytes do not fit in memory.
ReadResult ReadWholeFile(const std::filesystem::path& path, uint64_t max_bytes, FileBytes& bytes,
                         std::string& reason, LastLink last = LastLink::kFollow);

// Whether the file at `path` can be read as ReadWholeFile reads it (links
// followed), no larger than `max_bytes`; when not, why, as the words that
// follow its name in a message ("no such file", "is a folder", "is too
// large (...)"). Looked at before the file is read at all; only one byte is.
Result<void> FileReadable(const std::filesystem::path& path, uint64_t max_bytes = UINT64_MAX);

// The first `count` bytes of the regular file at `path`, fewer when it is
// shorter; empty when it is missing, unreadable or no regular file (opened
// the same way).
std::string ReadFileStart(const std::filesystem::path& path, size_t count);

// Replaces the file at `path` by `bytes`: writes a temporary file in the same
// folder, flushes it to disk and renames it over the target. A link is followed
// so that the file it points to is replaced; a read-only file, and anything
// that is not a regular file (a folder, pipe, device or socket, also behind a
// link), is refused. The new file gets the old one's permissions and, where
// the process may and the file system has them, its owner, group and extended
// attributes. On failure the old file is untouched, the temporary file
// removed, and the result is the problem.
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kestrel
