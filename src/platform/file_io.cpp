/*
 * Reads and replaces whole regular files with POSIX calls. OpenRegularFile is the common gate: it
 * stats the path first and turns away folders, special files and, when asked, a final link before
 * anything is opened. It then opens read-only and checks by device and inode that the opened file
 * is the one it examined. ReadWholeFile and ReadFileStart read through it. WriteFileAtomically
 * writes a hidden sibling file, sets its mode, syncs and closes it, renames it over the target,
 * then syncs the folder.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace kestrel {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string ErrnoText(int error) { return std::strerror(error); }

// Owns a descriptor and closes it on scope exit; a negative value owns nothing, so the result of a
// failed open can be wrapped directly.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error close gives (write-back failures show here).
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    // Gives errno rather than -1, so a caller can test the result as a condition and pass it on as
    // the error.
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

// Returns the open descriptor, or -1 with `result` set to kMissing and no reason when the file or
// a folder on its path is absent; any other failure gives kFailed with `reason` set.
int OpenRegularFile(const std::filesystem::path& path, LastLink last, struct stat& st, ReadResult& result,
                    std::string& reason) {
  result = ReadResult::kFailed;
  reason.clear();
  const bool follow = last == LastLink::kFollow;
  // With kRefuse, AT_SYMLINK_NOFOLLOW makes a final link report itself as a link, so the S_ISREG
  // test below refuses it.
  if (::fstatat(AT_FDCWD, path.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) result = ReadResult::kMissing;
    else reason = "Cannot examine " + Quoted(path) + ": " + ErrnoText(error);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    reason = Quoted(path) + " is a folder";
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = Quoted(path) + (S_ISLNK(st.st_mode) ? " is a link" : " is not a regular file");
    return -1;
  }
  // O_NONBLOCK and O_NOCTTY keep whatever might be swapped in since the
  // fstatat from blocking the open or becoming our terminal.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW);
  // O_NOFOLLOW makes the open fail if a link was put in the file's place after the fstatat.
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) result = ReadResult::kMissing;
    else reason = "Cannot open " + Quoted(path) + ": " + ErrnoText(error);
    return -1;
  }
  struct stat opened {};
  // Comparing device and inode catches a different file renamed into place between fstatat and
  // open.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino) {
    ::close(fd);
    reason = Quoted(path) + " changed while it was opened";
    return -1;
  }
  // From here `st` describes the opened file, and the callers take its size from it.
  st = opened;
  result = ReadResult::kRead;
  return fd;
}

ReadResult ReadWholeFile(const std::filesystem::path& path, uint64_t max_bytes, FileBytes& bytes,
                         std::string& reason, LastLink last) {
  bytes = {};
  struct stat st {};
  ReadResult result;
  Fd fd(OpenRegularFile(path, last, st, result, reason));
  if (fd.get() < 0) return result;
  // The size limit is checked before any memory is taken; for example, a limit of 10 refuses an
  // 11-byte file.
  if (uint64_t(st.st_size) > max_bytes) {
    reason = Quoted(path) + " is too large (" + std::to_string(st.st_size) + " bytes)";
    return ReadResult::kFailed;
  }
  try {
    bytes.data = std::make_unique_for_overwrite<char[]>(size_t(st.st_size));
  } catch (const std::bad_alloc&) {
    reason = "Not enough memory to read " + Quoted(path);
    return ReadResult::kFailed;
  }
  // Reads what fstat announced; a file that shrinks meanwhile ends early, one
  // that grows is read as it was.
  const size_t want = size_t(st.st_size);
  size_t got = 0;
  while (got < want) {
    ssize_t n = ::read(fd.get(), bytes.data.get() + got, want - got);
    // On EINTR the same read is retried; any other error discards the bytes read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = "Cannot read " + Quoted(path) + ": " + ErrnoText(errno);
      bytes = {};
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  bytes.size = got;
  return ReadResult::kRead;
}

// Every failure, whether opening or reading, ends quietly: the result is whatever bytes were
// gathered, possibly none, and the reason is dropped.
std::string ReadFileStart(const std::filesystem::path& path, size_t count) {
  std::string start;
  struct stat st {};
  ReadResult result;
  std::string reason;
  Fd fd(OpenRegularFile(path, LastLink::kFollow, st, result, reason));
  if (fd.get() < 0) return start;
  // Sized to `count` up front and shrunk to what was read, so asking for 8 bytes of a 3-byte file
  // returns 3.
  start.resize(count);
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(fd.get(), start.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  start.resize(got);
  return start;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& reason) {
  reason.clear();
  std::error_code ec;
  std::filesystem::path target = path;
  // Only a link path is resolved; if resolving fails, the link itself stays the target and the
  // rename replaces the link.
  if (std::filesystem::is_symlink(path, ec)) {
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  if (target.filename().empty()) {
    reason = Quoted(path) + " does not name a file";
    return false;
  }
  std::filesystem::path folder = target.parent_path();
  // A bare file name has no parent, so the temporary file goes into the current folder.
  if (folder.empty()) folder = ".";
  // Renaming over a file needs only a writable folder; a read-only file is
  // meant to stay as it is, so it is refused like an open for writing would be.
  struct stat existing {};
  // The errno reported here is the one access set.
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && ::access(target.c_str(), W_OK) != 0) {
    reason = "Cannot replace " + Quoted(target) + ": " + ErrnoText(errno);
    return false;
  }

  // Builds a hidden name beside the target: "/x/a.ini" gives "/x/.a.ini.XXXXXX", whose last six
  // characters mkstemp replaces. Keeping it in the same folder keeps the rename on one file
  // system.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) {
    reason = "Cannot create a temporary file in " + Quoted(folder) + ": " + ErrnoText(errno);
    return false;
  }
  // Every failure after mkstemp goes through here, so the temporary file is unlinked; Fd closes it
  // afterwards.
  auto fail = [&](const std::string& what, int error) {
    reason = what + ": " + ErrnoText(error);
    ::unlink(temp.c_str());
    return false;
  };

  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("Cannot write " + Quoted(temp), errno);
    done += size_t(n);
  }
  // The replacement keeps the permissions of the file it replaces; a new file
  // gets the usual ones (mkstemp makes it private).
  mode_t mode;
  if (S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd.get(), mode) != 0) return fail("Cannot set the permissions of " + Quoted(temp), errno);
  if (::fsync(fd.get()) != 0) return fail("Cannot flush " + Quoted(temp), errno);
  // Closed explicitly so that its error is reported; the destructor ignores it.
  if (int error = fd.Close()) return fail("Cannot write " + Quoted(temp), error);
  // rename swaps the target in one step, so readers see either the old file or the new one.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("Cannot replace " + Quoted(target), errno);

  // Makes the rename itself durable; a failure here loses nothing already written.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened is skipped, and a failed fsync is ignored.
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace kestrel
