#pragma once
// The Windows world of the machine the program runs on: its registry, its
// disks and its system facts, through the Windows functions themselves.

#include <filesystem>
#include <vector>

#include "platform/result.h"
#include "platform/windows_world.h"

namespace kestrel {

// The machine's world; with registry exports, the registry is theirs
// (applied in order) and the disks and system facts stay the machine's,
// with the problems met reading the exports.
Loaded<WindowsWorld> LoadMachineWorld(const std::vector<std::filesystem::path>& registry_exports = {});

}  // namespace kestrel
