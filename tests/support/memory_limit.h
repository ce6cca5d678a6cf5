#pragma once
// Caps the memory this process may take, for tests of what a program does
// when an allocation fails; lifted again when the object goes.
// POSIX: the address space (RLIMIT_AS), set to what is mapped now plus the
// headroom. Windows: a job object's limit on the memory the process commits,
// set likewise. Wine accepts that limit but does not hold a process to it, so
// the limit is tried with an allocation larger than the headroom first.

#include <cstddef>
#include <string>

namespace kestrel::testing {

class MemoryLimit {
 public:
  explicit MemoryLimit(std::size_t headroom);
  ~MemoryLimit();
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;

  // Empty when the limit is in force; otherwise why it is not (the test
  // skips then).
  const std::string& failure() const { return failure_; }

 private:
  std::string failure_;
  bool set_ = false;
#ifdef _WIN32
  void* job_ = nullptr;
#else
  unsigned long long saved_current_ = 0;
  unsigned long long saved_max_ = 0;
#endif
};

}  // namespace kestrel::testing
