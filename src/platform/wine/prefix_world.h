#pragma once
// The Windows world of a Wine prefix: its hives, its drives and the system
// facts its registry holds, read from the prefix's files.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/windows_world.h"

namespace kestrel {

// The prefix Wine itself would use: `wineprefix` when set and not empty, else
// <home>/.wine when that folder exists; nullopt otherwise.
std::optional<std::filesystem::path> DefaultPrefix(const char* wineprefix, const char* home);
// The same from the process environment (WINEPREFIX, HOME).
std::optional<std::filesystem::path> DefaultPrefix();

// The empty world: no drives, an empty registry; everything answers "not
// found" and nothing fails.
WindowsWorld EmptyWindowsWorld();

// A world of the given registry and the drives of `prefix` (empty path: no
// drives); the system facts are read from the registry for `user_name`.
WindowsWorld PrefixWorld(std::unique_ptr<Registry> registry, const std::filesystem::path& prefix,
                         std::u16string user_name);

// The world of `prefix` for the running user: its hives and its drives. A
// missing prefix, or one without hives, gives empty parts; with no prefix it
// is the empty world (no drives, an empty registry: everything answers "not
// found" and nothing fails). The problems met reading the registry come with
// the world, one entry each.
Loaded<WindowsWorld> LoadWindowsWorld(const std::optional<std::filesystem::path>& prefix);

// The same with the registry taken from .reg export files (applied in order)
// instead of the prefix's hives. The drives, the special folders and the
// environment stay the prefix's: exports hold one part of a registry, rarely
// the keys those facts come from. An empty list of exports means the hives.
Loaded<WindowsWorld> LoadWindowsWorld(const std::optional<std::filesystem::path>& prefix,
                                      const std::vector<std::filesystem::path>& registry_exports);

}  // namespace kestrel
