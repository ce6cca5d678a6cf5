#pragma once
// The editor's one loaded world: read once for a choice and shared, read
// only, by everything that looks at it (path fields browsing by path
// variables, test runs on their worker thread). A different choice (another
// prefix or other exports) reads the world again, once.
//
// Reading it from two threads is safe: the world is never changed once
// loaded, and what its registry decodes or sorts on first look
// (reg_tree.cpp) it does under the tree's lock.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/result.h"
#include "platform/windows_world.h"
#include "platform/world.h"

namespace kestrel {

class SharedWorld {
 public:
  using Loader = std::function<Loaded<WindowsWorld>(const WorldChoice&)>;

  struct Use {
    std::shared_ptr<const Loaded<WindowsWorld>> world;
    // This call read the world: its problems are new to the author.
    bool fresh = false;
  };

  // `load` reads a world; LoadWorld unless a test counts the reads.
  explicit SharedWorld(Loader load = LoadWorld);

  // The world of `choice`, read now when the one held is of another choice.
  // A second caller meanwhile waits for that read rather than reading again.
  Use Get(const WorldChoice& choice);

 private:
  Loader load_;
  std::mutex lock_;
  WorldChoice choice_;
  std::shared_ptr<const Loaded<WindowsWorld>> world_;
};

}  // namespace kestrel
