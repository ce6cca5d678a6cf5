#pragma once
// What a test run job tells its dialog beside the log, from the job's thread.

#include "platform/result.h"

namespace kestrel {

class TestRunNotes {
 public:
  virtual ~TestRunNotes() = default;
  // Problems met loading the world the run looks at (a hive that could not be
  // read, lines of it that were skipped), one entry each.
  virtual void WorldProblems(const Problems& problems) = 0;
};

}  // namespace kestrel
