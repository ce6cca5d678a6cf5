#include "platform/file_io.h"
#include "platform/open_problem.h"
#include "platform/posix/open_regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace kestrel {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string ErrnoText(int error) { return std::strerror(error); }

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
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

namespace {

OpenProblem OpenFile(const std::filesystem::path& path, LastLink last, struct stat& st, int& fd, int& error) {
  fd = -1;
  error = 0;
  const bool follow = last == LastLink::kFollow;
  // An O_PATH descriptor names the file without opening it: a FIFO or a
  // device held so is neither waited on nor acted upon. Its type then comes
  // from the descriptor, so nothing swapped in after the look is what gets
  // opened.
  Fd place(::open(path.c_str(), O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (place.get() < 0) {
    error = errno;
    return error == ENOENT || error == ENOTDIR ? OpenProblem::kMissing : OpenProblem::kCannotExamine;
  }
  if (::fstat(place.get(), &st) != 0) {
    error = errno;
    return OpenProblem::kCannotExamine;
  }
  if (S_ISDIR(st.st_mode)) return OpenProblem::kFolder;
  if (!S_ISREG(st.st_mode)) return S_ISLNK(st.st_mode) ? OpenProblem::kLink : OpenProblem::kNotRegular;
  // Reopened for reading through the descriptor, never by the name again.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(place.get());
  const int opened_fd = ::open(by_descriptor.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (opened_fd < 0) {
    error = errno;
    return OpenProblem::kCannotOpen;
  }
  struct stat opened {};
  if (::fstat(opened_fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino) {
    ::close(opened_fd);
    return OpenProblem::kChanged;
  }
  st = opened;
  fd = opened_fd;
  return OpenProblem::kNone;
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path, LastLink last, struct stat& st, ReadResult& result,
                    std::string& reason) {
  reason.clear();
  int fd;
  int error;
  const OpenProblem problem = OpenFile(path, last, st, fd, error);
  result = problem == OpenProblem::kNone      ? ReadResult::kRead
           : problem == OpenProblem::kMissing ? ReadResult::kMissing
                                              : ReadResult::kFailed;
  if (problem == OpenProblem::kCannotExamine)
    reason = "Cannot examine " + Quoted(path) + ": " + ErrnoText(error);
  else if (problem == OpenProblem::kCannotOpen)
    reason = "Cannot open " + Quoted(path) + ": " + ErrnoText(error);
  else if (problem != OpenProblem::kNone && problem != OpenProblem::kMissing)
    reason = Quoted(path) + " " + Phrase(problem);
  return fd;
}

Result<void> FileReadable(const std::filesystem::path& path, uint64_t max_bytes) {
  struct stat st {};
  int fd;
  int error;
  const OpenProblem problem = OpenFile(path, LastLink::kFollow, st, fd, error);
  Fd closer(fd);
  switch (problem) {
    case OpenProblem::kNone: break;
    case OpenProblem::kMissing: return Problem{"no such file"};
    case OpenProblem::kCannotExamine:
    case OpenProblem::kCannotOpen: return Problem{error == ENAMETOOLONG ? "the name is too long" : ErrnoText(error)};
    default: return Problem{Phrase(problem)};
  }
  if (uint64_t(st.st_size) > max_bytes)
    return Problem{TooLarge(uint64_t(st.st_size)) + "; the limit is " + std::to_string(max_bytes >> 20) + " MiB)"};
  char byte;
  ssize_t n;
  do n = ::read(fd, &byte, 1);
  while (n < 0 && errno == EINTR);
  if (n < 0) return Problem{ErrnoText(errno)};
  return {};
}

int OpenRegularFileUpTo(const std::filesystem::path& path, uint64_t max_bytes, LastLink last, struct stat& st,
                        ReadResult& result, std::string& reason) {
  const int fd = OpenRegularFile(path, last, st, result, reason);
  if (fd >= 0 && uint64_t(st.st_size) > max_bytes) {
    ::close(fd);
    reason = Quoted(path) + " " + TooLarge(uint64_t(st.st_size)) + ")";
    result = ReadResult::kFailed;
    return -1;
  }
  return fd;
}

ReadResult ReadOpenFile(int fd, const std::filesystem::path& path, char* data, size_t want, size_t& got,
                        std::string& reason, size_t chunk, const std::function<bool(size_t)>& progress) {
  // Reads what fstat announced; a file that shrinks meanwhile ends early, one
  // that grows is read as it was.
  while (got < want) {
    ssize_t n = ::read(fd, data + got, std::min(chunk, want - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = "Cannot read " + Quoted(path) + ": " + ErrnoText(errno);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    got += size_t(n);
    if (progress && !progress(got)) break;
  }
  return ReadResult::kRead;
}

ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t max_bytes, LastLink last,
                           const std::function<char*(size_t)>& allocate, size_t& got, std::string& reason) {
  got = 0;
  struct stat st {};
  ReadResult result;
  Fd fd(OpenRegularFileUpTo(path, max_bytes, last, st, result, reason));
  if (fd.get() < 0) return result;
  const size_t want = size_t(st.st_size);
  char* data;
  try {
    data = allocate(want);
  } catch (const std::bad_alloc&) {
    reason = "Not enough memory to read " + Quoted(path);
    return ReadResult::kOutOfMemory;
  }
  result = ReadOpenFile(fd.get(), path, data, want, got, reason);
  if (result != ReadResult::kRead) got = 0;
  return result;
}

ReadResult ReadWholeFile(const std::filesystem::path& path, uint64_t max_bytes, FileBytes& bytes, std::string& reason,
                         LastLink last) {
  bytes = {};
  auto allocate = [&bytes](size_t size) {
    bytes.data = std::make_unique_for_overwrite<char[]>(size);
    return bytes.data.get();
  };
  const ReadResult result = ReadRegularFile(path, max_bytes, last, allocate, bytes.size, reason);
  if (result != ReadResult::kRead) bytes = {};
  return result;
}

std::string ReadFileStart(const std::filesystem::path& path, size_t count) {
  std::string start;
  struct stat st {};
  ReadResult result;
  std::string reason;
  Fd fd(OpenRegularFile(path, LastLink::kFollow, st, result, reason));
  if (fd.get() < 0) return start;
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

namespace {

// What stands at a save target that is not a regular file, for the message.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The temporary file's name: "." + the target's name + ".XXXXXX", with the
// target's part shortened (never inside a UTF-8 character) so that the whole
// fits the folder's name limit wherever the target's name fits it.
std::string TemporaryName(const std::filesystem::path& folder, const std::string& name) {
  constexpr size_t kAdded = 8;  // "." before, ".XXXXXX" after
  long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  size_t keep = name.size();
  if (keep + kAdded > size_t(name_max)) {
    keep = size_t(name_max) > kAdded ? size_t(name_max) - kAdded : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + name.substr(0, keep) + ".XXXXXX";
}

// Gives the new file the old one's owner, group and extended attributes, as
// far as the process may: a plain user can only hand a file to a group of its
// own, and a file system without extended attributes has none to keep. None of
// this fails the save.
void KeepOwnerAndAttributes(int fd, const std::filesystem::path& old_file, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, uid_t(-1), old.st_gid);

  ssize_t list_size = ::listxattr(old_file.c_str(), nullptr, 0);
  if (list_size <= 0) return;
  std::string names(size_t(list_size), '\0');
  list_size = ::listxattr(old_file.c_str(), names.data(), names.size());
  if (list_size <= 0) return;
  names.resize(size_t(list_size));
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    ssize_t size = ::getxattr(old_file.c_str(), name, nullptr, 0);
    if (size < 0) continue;
    value.resize(size_t(size));
    size = ::getxattr(old_file.c_str(), name, value.data(), value.size());
    if (size < 0) continue;
    (void)::fsetxattr(fd, name, value.data(), size_t(size), 0);
  }
}

}  // namespace

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  // Only a regular file is ever replaced: renaming over a pipe, a device or a
  // socket (or a link to one) would put a plain file where they were.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) != 0) {
    if (errno == ENAMETOOLONG) {
      return Problem{Quoted(path) + ": the name is too long"};
    }
    existing = {};
  } else if (!S_ISREG(existing.st_mode)) {
    return Problem{"Cannot replace " + Quoted(path) + ": it is " + KindOf(existing.st_mode) +
             ", and only a regular file is replaced"};
  }
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  if (target.filename().empty()) {
    return Problem{Quoted(path) + " does not name a file"};
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // Renaming over a file needs only a writable folder; a read-only file is
  // meant to stay as it is, so it is refused like an open for writing would be.
  if (S_ISREG(existing.st_mode) && ::access(target.c_str(), W_OK) != 0) {
    return Problem{"Cannot replace " + Quoted(target) + ": " + ErrnoText(errno)};
  }

  std::string temp = (folder / TemporaryName(folder, target.filename().string())).string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) {
    const int error = errno;
    return Problem{"Cannot write " + Quoted(path) + ": cannot create a temporary file in " + Quoted(folder) + ": " +
                   ErrnoText(error)};
  }
  auto fail = [&](const std::string& what, int error) {
    ::unlink(temp.c_str());
    return Result<void>(Problem{what + ": " + ErrnoText(error)});
  };

  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("Cannot write " + Quoted(path), errno);
    done += size_t(n);
  }
  // The replacement keeps the owner, the permissions and the extended
  // attributes of the file it replaces; a new file gets the usual permissions
  // (mkstemp makes it private). The owner comes first: a change of owner
  // clears the set-id bits.
  mode_t mode;
  if (S_ISREG(existing.st_mode)) {
    KeepOwnerAndAttributes(fd.get(), target, existing);
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd.get(), mode) != 0) return fail("Cannot set the permissions of " + Quoted(path), errno);
  if (::fsync(fd.get()) != 0) return fail("Cannot flush " + Quoted(path), errno);
  if (int error = fd.Close()) return fail("Cannot write " + Quoted(path), error);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("Cannot replace " + Quoted(target), errno);

  // Makes the rename itself durable; a failure here loses nothing already written.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

}  // namespace kestrel
