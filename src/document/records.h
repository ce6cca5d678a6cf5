#pragma once
// The records a plug-in document is made of.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/layout.h"

namespace kestrel {

// Group ids: even ids are registry groups, odd ids file/folder groups.
constexpr int kDefaultRegistryGroup = 0;  // "Registry Actions"
constexpr int kDefaultFileFolderGroup = 1;  // "File/Folder Actions"
inline bool IsRegistryGroup(int group_id) { return group_id % 2 == 0; }
inline int GroupIdForKey(int key, int kind) { return 2 * key + kind; }

// Group names are cut to this many characters.
constexpr size_t kGroupTitleMax = 259;

// One action: its action string (trimmed), its kind and the key number it was
// read under (or was given when added).
struct ACTION {
  std::u16string text;
  int32_t kind = kRegistryKind;
  int32_t number = 0;
};

// The document's actions in document order.
// The document's actions in list order.
using CActionArray = std::vector<ACTION>;

// Per-group state kept beside the list's groups; the name lives in the list.
struct GROUPINFO {
  bool checked = true;
  int32_t index = 0;
  int32_t group_id = 0;
};

}  // namespace kestrel
