/*
 * Hands out a folder's entries from raw getdents64 records held in a fixed buffer, and refills the
 * buffer once every record in it has been used.
 */
#include "platform/posix/folder_reader.h"

#include <dirent.h>
#include <unistd.h>

#include <cstddef>

namespace kestrel {

FolderReader::~FolderReader() {
  if (owned_) ::close(fd_);
}

bool FolderReader::Next(const char*& name, unsigned char& type) {
  if (at_ >= filled_) {
    const ssize_t got = getdents64(fd_, buffer_, sizeof buffer_);
    if (got <= 0) return false;
    filled_ = size_t(got);
    at_ = 0;
  }
  const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at_);
  // Records differ in length, so d_reclen gives the offset of the next one.
  at_ += entry->d_reclen;
  name = entry->d_name;
  type = entry->d_type;
  return true;
}

}  // namespace kestrel
