#pragma once
// How a test run goes about its work, as its caller chooses: what it finds
// never depends on these, only how fast it gets there.

#include <cstddef>

namespace kestrel {

struct RunOptions {
  // Whether a long walk lists the folders ahead of it on a second thread,
  // where the file system allows it; off keeps every listing on the run's
  // own thread (for comparing the two).
  bool list_ahead = true;
  // How many subfolders a walk lists itself before it lists ahead: a thread
  // costs about as much to start as a few dozen small folders to list, and
  // most walks are over before that.
  size_t own_listings_before_ahead = 32;
};

}  // namespace kestrel
