/*
 * Sets and lifts the process memory cap behind MemoryLimit, with one constructor and destructor
 * for each platform. Each constructor measures what the process holds now and sets the limit to
 * that plus the headroom. It then tries to allocate twice the headroom with Refused, and only a
 * refusal leaves failure_ empty. set_ records that a limit was applied, and only then does the
 * destructor undo it.
 */
#include "support/memory_limit.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>

#include <fstream>
#endif

namespace kestrel::testing {

namespace {

#ifdef _WIN32
// Returns 0 when the counters cannot be read, which the constructor takes to mean the limit cannot
// be used.
std::size_t CommittedBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters))
    return 0;
  return counters.PrivateUsage;
}

// Whether an allocation of `bytes` is refused, as it must be under the limit.
bool Refused(std::size_t bytes) {
  // The block is committed so that it counts against the job's commit limit; a block that is
  // granted is freed at once.
  void* block = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block) return true;
  VirtualFree(block, 0, MEM_RELEASE);
  return false;
}
#else
// The address space this process has mapped, from /proc/self/status.
rlim_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoull(line.substr(7))) * 1024;
  return 0;
}

bool Refused(std::size_t bytes) {
  // The mapping counts against RLIMIT_AS as soon as it is made, without touching any of its pages.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return true;
  munmap(block, bytes);
  return false;
}
#endif

}  // namespace

#ifdef _WIN32
MemoryLimit::MemoryLimit(std::size_t headroom) {
  const std::size_t committed = CommittedBytes();
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) {
    failure_ = "no job object could be made";
    return;
  }
  // The handle is kept before any later check can fail, so the destructor closes it in every case.
  job_ = job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limits.ProcessMemoryLimit = committed + headroom;
  if (committed == 0) {
    failure_ = "this system does not say how much memory the process has committed (as under Wine)";
    return;
  }
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess())) {
    failure_ = "the job object's memory limit cannot be set";
    return;
  }
  set_ = true;
  // If twice the headroom is granted, set_ stays true so the destructor still removes the limit,
  // but the test is told to skip.
  if (!Refused(2 * headroom)) failure_ = "this system does not hold a process to its memory limit (as under Wine)";
}

MemoryLimit::~MemoryLimit() {
  if (set_) {
    // A process cannot leave its job: the job's limit goes instead.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION none{};
    // With no LimitFlags set, the job holds the process to no memory limit.
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &none, sizeof none);
  }
  if (job_) CloseHandle(job_);
}
#else
MemoryLimit::MemoryLimit(std::size_t headroom) {
  rlimit saved{};
  if (getrlimit(RLIMIT_AS, &saved) != 0) {
    failure_ = "the address space limit cannot be read";
    return;
  }
  saved_current_ = saved.rlim_cur;
  saved_max_ = saved.rlim_max;
  // Only the soft limit is lowered and the hard limit stays, so the destructor can raise the soft
  // limit again without privilege.
  const rlimit limited{MappedBytes() + rlim_t(headroom), saved.rlim_max};
  if (setrlimit(RLIMIT_AS, &limited) != 0) {
    failure_ = "the address space limit cannot be set";
    return;
  }
  set_ = true;
  if (!Refused(2 * headroom)) failure_ = "the address space limit is not in force";
}

MemoryLimit::~MemoryLimit() {
  if (!set_) return;
  const rlimit saved{rlim_t(saved_current_), rlim_t(saved_max_)};
  setrlimit(RLIMIT_AS, &saved);
}
#endif

}  // namespace kestrel::testing
