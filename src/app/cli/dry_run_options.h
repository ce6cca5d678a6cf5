#pragma once
// The arguments of `kestrel-cli test`.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kestrel {

struct TestOptions {
  bool help = false;                    // --help: explain, run nothing
  std::optional<std::string> prefix;    // --prefix DIR
  std::vector<std::string> registries;  // --registry EXPORT.reg, in the order given
  bool one_thread = false;              // --one-thread: no listing ahead
  std::optional<std::string> compare;   // --compare EARLIER.log: the changes, not the log
  std::string plugin;                   // FILE
};

// Parses the arguments after the word "test". A usage error fails with a
// one-line message.
Result<TestOptions> ParseTestOptions(const std::vector<std::string>& args);

}  // namespace kestrel
