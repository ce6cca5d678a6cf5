/*
 * Reads and writes whole regular files through the Windows wide-character file functions. Every
 * read goes through OpenFile, which checks the attributes, opens with shared access and checks the
 * opened handle again; ResultOf and ReasonOf turn its OpenProblem into a ReadResult and a message.
 * ReadRegularFile sizes the buffer from the opened file and asks the caller's allocator for it, so
 * each caller chooses where the bytes live. WriteFileAtomically writes a temporary file beside the
 * target, flushes and closes it, and only then swaps it in, so the target is never seen half
 * written.
 */
#include "platform/file_io.h"

#include <windows.h>

#include <atomic>
#include <new>

#include "platform/open_problem.h"
#include "platform/win32/regular_file.h"
#include "platform/win32/wide_text.h"

namespace kestrel {

namespace {

using win32::ErrorText;
using win32::LongPath;
using win32::PathText;

std::string Quoted(const std::filesystem::path& path) { return "\"" + PathText(path) + "\""; }

// Owns one Windows file handle and closes it on destruction and on Reset; INVALID_HANDLE_VALUE
// marks the empty state, so a handle never opened and one already closed look the same.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // Closes now; false when closing failed (write-back failures show here).
  bool Close() {
    // An empty handle counts as closed successfully, and the handle is cleared even when
    // CloseHandle fails, so it is never closed twice.
    const bool ok = handle_ == INVALID_HANDLE_VALUE || ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

// Errors that mean the path names nothing, a malformed name, drive or network path included; they
// are reported as missing rather than as failures.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE;
}

// Gives the too-long-name error a short fixed wording; every other error uses the system's text.
std::string ErrorWords(DWORD error) {
  return error == ERROR_FILENAME_EXCED_RANGE ? std::string("the name is too long") : ErrorText(error);
}

// Opens the regular file at `path` for reading only. The attributes are asked
// first, so a folder or (when refused) a link is never opened; a device name
// is refused before any call touches it; and what the open gives must be a
// file on disk that is no folder, or it is closed again.
OpenProblem OpenFile(const std::filesystem::path& path, LastLink last, Handle& file, uint64_t& size, DWORD& error) {
  error = 0;
  size = 0;
  // Decided on the path text alone, before any system call.
  if (win32::IsDevicePath(path.native())) return OpenProblem::kNotRegular;
  // An empty result means the conversion failed, with the cause in the last error.
  const std::wstring wide = LongPath(path.native());
  if (wide.empty()) {
    error = ::GetLastError();
    return OpenProblem::kCannotExamine;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    error = ::GetLastError();
    return IsMissing(error) ? OpenProblem::kMissing : OpenProblem::kCannotExamine;
  }
  const bool follow = last == LastLink::kFollow;
  // A folder is refused whichever link mode is asked.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return OpenProblem::kFolder;
  if (!follow && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return OpenProblem::kLink;
  // With FILE_FLAG_OPEN_REPARSE_POINT the link itself is opened rather than its target, so a link
  // that appears after the attribute check is caught by the check on the handle below.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  // Sharing write and delete lets the read go on while other programs hold the file open.
  file.Reset(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, flags, nullptr));
  if (!file.valid()) {
    error = ::GetLastError();
    return IsMissing(error) ? OpenProblem::kMissing : OpenProblem::kCannotOpen;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // The handle is checked again because the path may have changed between the attribute query and
  // the open, for example into a folder or a pipe.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (!follow && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
    file.Close();
    return OpenProblem::kChanged;
  }
  // The size comes in two 32-bit halves: a high part of 1 and a low part of 16 make 4294967312
  // bytes.
  size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return OpenProblem::kNone;
}

// Only kMissing stays distinct; every other problem becomes a plain failure.
ReadResult ResultOf(OpenProblem problem) {
  return problem == OpenProblem::kNone      ? ReadResult::kRead
         : problem == OpenProblem::kMissing ? ReadResult::kMissing
                                            : ReadResult::kFailed;
}

// No problem and a missing file both give an empty reason; a caller that reports a missing file
// writes its own message.
std::string ReasonOf(OpenProblem problem, const std::filesystem::path& path, DWORD error) {
  if (problem == OpenProblem::kCannotExamine) return "Cannot examine " + Quoted(path) + ": " + ErrorWords(error);
  if (problem == OpenProblem::kCannotOpen) return "Cannot open " + Quoted(path) + ": " + ErrorWords(error);
  if (problem != OpenProblem::kNone && problem != OpenProblem::kMissing) return Quoted(path) + " " + Phrase(problem);
  return {};
}

// Reads up to `count` bytes; false on a read error. Ends early at the end of
// the file.
bool ReadUpTo(HANDLE file, char* data, size_t count, size_t& got, DWORD& error) {
  got = 0;
  while (got < count) {
    // ReadFile takes a DWORD count, so reads go in chunks of at most 1 GiB; a 3 GiB request takes
    // at least three calls.
    const DWORD chunk = DWORD(std::min<size_t>(count - got, 1u << 30));
    DWORD read = 0;
    if (!::ReadFile(file, data + got, chunk, &read, nullptr)) {
      error = ::GetLastError();
      return false;
    }
    // Zero bytes read with success means the end of the file.
    if (read == 0) break;
    got += read;
  }
  return true;
}

}  // namespace

namespace win32 {

ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t max_bytes, LastLink last,
                           const std::function<char*(size_t)>& allocate, size_t& got, std::string& reason) {
  // The outputs are reset first, so a failure never leaves an earlier count or message behind.
  got = 0;
  reason.clear();
  Handle file;
  uint64_t size;
  DWORD error;
  const OpenProblem problem = OpenFile(path, last, file, size, error);
  if (problem != OpenProblem::kNone) {
    reason = ReasonOf(problem, path, error);
    return ResultOf(problem);
  }
  // The SIZE_MAX check matters where size_t is narrower than 64 bits.
  if (size > max_bytes || size > SIZE_MAX) {
    reason = Quoted(path) + " " + TooLarge(size) + ")";
    return ReadResult::kFailed;
  }
  char* data;
  try {
    // The allocator decides where the bytes live; only bad_alloc is caught, and any other
    // exception passes to the caller.
    data = allocate(size_t(size));
  } catch (const std::bad_alloc&) {
    reason = "Not enough memory to read " + Quoted(path);
    return ReadResult::kOutOfMemory;
  }
  // Reads what the size announced; a file that shrinks meanwhile ends early,
  // one that grows is read as it was.
  if (!ReadUpTo(file.get(), data, size_t(size), got, error)) {
    reason = "Cannot read " + Quoted(path) + ": " + ErrorText(error);
    got = 0;
    return ReadResult::kFailed;
  }
  return ReadResult::kRead;
}

}  // namespace win32

// Checks that a file could be read without reading it: it opens with links followed, applies the
// size limit and reads a single byte, so a file that opens but refuses reads is still reported.
Result<void> FileReadable(const std::filesystem::path& path, uint64_t max_bytes) {
  Handle file;
  uint64_t size;
  DWORD error;
  const OpenProblem problem = OpenFile(path, LastLink::kFollow, file, size, error);
  switch (problem) {
    case OpenProblem::kNone: break;
    case OpenProblem::kMissing: return Problem{"no such file"};
    case OpenProblem::kCannotExamine:
    case OpenProblem::kCannotOpen: return Problem{ErrorWords(error)};
    default: return Problem{Phrase(problem)};
  }
  if (size > max_bytes)
    return Problem{TooLarge(size) + "; the limit is " + std::to_string(max_bytes >> 20) + " MiB)"};
  char byte;
  size_t got;
  if (!ReadUpTo(file.get(), &byte, 1, got, error)) return Problem{ErrorText(error)};
  return {};
}

ReadResult ReadWholeFile(const std::filesystem::path& path, uint64_t max_bytes, FileBytes& bytes, std::string& reason,
                         LastLink last) {
  // The bytes are cleared first and again on any failure, so a caller never sees a partial buffer.
  bytes = {};
  auto allocate = [&bytes](size_t size) {
    // The buffer is left uninitialized, since the read fills it.
    bytes.data = std::make_unique_for_overwrite<char[]>(size);
    return bytes.data.get();
  };
  const ReadResult result = win32::ReadRegularFile(path, max_bytes, last, allocate, bytes.size, reason);
  if (result != ReadResult::kRead) bytes = {};
  return result;
}

// Gives up to count bytes from the start of the file, or an empty string when the file cannot be
// opened.
std::string ReadFileStart(const std::filesystem::path& path, size_t count) {
  std::string start;
  Handle file;
  uint64_t size;
  DWORD error;
  if (OpenFile(path, LastLink::kFollow, file, size, error) != OpenProblem::kNone) return start;
  start.resize(count);
  size_t got = 0;
  ReadUpTo(file.get(), start.data(), count, got, error);
  // Shortens the string to what was read, for a file smaller than count.
  start.resize(got);
  return start;
}

namespace {

// A name for the temporary file beside the target that no other save uses:
// the target's name, the process and a counter.
std::wstring TemporaryName(const std::wstring& name, unsigned attempt) {
  // One counter for the whole process, so two saves of the same target get different names.
  static std::atomic<unsigned> counter{0};
  // Saving notes.txt in process 42 with the counter at 7 on the first attempt gives
  // .notes.txt.42-7-0.tmp.
  return L"." + name.substr(0, 200) + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++) + L"-" + std::to_wstring(attempt) + L".tmp";
}

}  // namespace

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  if (win32::IsDevicePath(path.native())) {
    return Problem{"Cannot replace " + Quoted(path) + ": it is a device, and only a regular file is replaced"};
  }
  std::error_code ec;
  std::filesystem::path target = path;
  // The file a symbolic link points to is replaced, not the link; when resolving fails, the link's
  // own path is used.
  if (std::filesystem::is_symlink(path, ec)) {
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  // A path that ends in a separator has no file name to replace.
  if (target.filename().empty()) {
    return Problem{Quoted(path) + " does not name a file"};
  }
  const std::wstring wide_target = LongPath(target.native());
  WIN32_FILE_ATTRIBUTE_DATA existing{};
  const bool exists = ::GetFileAttributesExW(wide_target.c_str(), GetFileExInfoStandard, &existing);
  // Any other failure to read the attributes is taken as a target that does not exist yet.
  if (!exists && ::GetLastError() == ERROR_FILENAME_EXCED_RANGE) {
    return Problem{Quoted(path) + ": the name is too long"};
  }
  if (exists && (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Problem{"Cannot replace " + Quoted(path) + ": it is a folder, and only a regular file is replaced"};
  }
  // A read-only file is meant to stay as it is.
  if (exists && (existing.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    return Problem{"Cannot replace " + Quoted(target) + ": " + ErrorText(ERROR_ACCESS_DENIED)};
  }

  std::filesystem::path folder = target.parent_path();
  // A bare file name is saved in the current folder.
  if (folder.empty()) folder = ".";
  Handle file;
  std::filesystem::path temp;
  // CREATE_NEW fails on an existing name, so a taken name only moves on to the next attempt; any
  // other error ends the loop at once, with its cause still in the last error.
  for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temp = folder / TemporaryName(target.filename().native(), attempt);
    file.Reset(::CreateFileW(LongPath(temp.native()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    return Problem{"Cannot write " + Quoted(path) + ": cannot create a temporary file in " + Quoted(folder) + ": " +
                   ErrorText(error)};
  }
  const std::wstring wide_temp = LongPath(temp.native());
  // Each failure after the temporary file is created closes and deletes that file, leaving the
  // target as it was.
  auto fail = [&](const std::string& what, DWORD error) {
    file.Close();
    ::DeleteFileW(wide_temp.c_str());
    return Result<void>(Problem{what + ": " + ErrorText(error)});
  };
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // Chunks of at most 1 GiB keep each count within a DWORD.
    const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr))
      return fail("Cannot write " + Quoted(path), ::GetLastError());
    done += written;
  }
  // Flushing before the swap puts the new bytes on disk before they take the old ones' place.
  if (!::FlushFileBuffers(file.get())) return fail("Cannot flush " + Quoted(path), ::GetLastError());
  if (!file.Close()) return fail("Cannot write " + Quoted(path), ::GetLastError());
  // ReplaceFileW gives the new file the old one's attributes, security and
  // streams; a new target is a plain rename.
  const bool replaced = exists ? ::ReplaceFileW(wide_target.c_str(), wide_temp.c_str(), nullptr,
                                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                               : ::MoveFileExW(wide_temp.c_str(), wide_target.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!replaced) return fail("Cannot replace " + Quoted(target), ::GetLastError());
  return {};
}

}  // namespace kestrel
