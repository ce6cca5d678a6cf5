#pragma once
// Taking the switches out of a file/folder action string, as both readers do
// before they look at its path.

#include <optional>
#include <string>

namespace kestrel {

struct FileSwitches {
  // After "/X:" up to the next blank (the whole token when it has no ":").
  std::optional<std::u16string> exclusions;
  bool subfolders = false;
  bool empty_path = false;
  bool remove_folder = false;
  bool clean_subfolders = false;
};

// Removes every occurrence of the exclusion token first, then of each switch,
// from `text`, and says which were there.
FileSwitches TakeSwitches(std::u16string& text);

}  // namespace kestrel
