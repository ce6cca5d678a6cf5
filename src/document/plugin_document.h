#pragma once
// The plug-in being edited: its header, its actions, the member lists last
// read from a file and the state the editor keeps about it. The groups and the
// row check boxes live in the actions list (CGroupedList) beside it.

#include <filesystem>
#include <string>
#include <vector>

#include "document/records.h"

namespace kestrel {

struct PluginDocument {
  CActionArray actions;

  // Path of the file last read or saved, as the system's bytes; empty after New.
  std::filesystem::path current_path;
  // The "Filename" box: proposes the name when saving.
  std::u16string filename_field;
  bool modified = true;

  std::u16string description;
  std::u16string version;
  std::u16string provider;

  // Extra header values: read from a file, written back when not empty, kept
  // by New, edited by nobody.
  std::u16string path;
  std::u16string icon;
  std::u16string path_must_exist;
  std::u16string verify;
  std::u16string warning;
  std::u16string name;

  // Stored in the file inverted, as HIDEOPTION.
  bool show_groups = false;
};

}  // namespace kestrel
