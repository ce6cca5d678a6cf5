#pragma once
// Reads the entries of an open folder straight from the kernel, many to a
// call, with the type each entry comes with. Nothing is allocated per entry,
// and the folder costs no system call beyond its open, its reads and its
// close (a DIR stream adds a status query and two flag queries).

#include <cstddef>

namespace kestrel {

class FolderReader {
 public:
  // Reads `fd`, a folder opened for reading, and closes it when done if
  // `owned`.
  explicit FolderReader(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  int fd() const { return fd_; }

  // The next entry ("." and ".." among them), or false at the end or on a
  // read error. `name` stays valid until the next call.
  bool Next(const char*& name, unsigned char& type);

 private:
  static constexpr size_t kBufferBytes = 32 * 1024;
  int fd_;
  bool owned_;
  size_t at_ = 0;
  size_t filled_ = 0;
  alignas(8) char buffer_[kBufferBytes];
};

}  // namespace kestrel
