#pragma once
// The one place the Windows world is chosen: what test runs, path fields and
// the command line look at. On Windows it is the machine the program runs on;
// elsewhere a Wine prefix read from its files. Either way registry exports may
// stand in for the registry. Each system's back end implements these
// (win32/world.cpp, wine/world.cpp); CMake builds the one of the system.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/result.h"
#include "platform/windows_world.h"

namespace kestrel {

struct WorldChoice {
  // The Wine prefix; none: the empty world. Not used where the world is this
  // machine.
  std::optional<std::filesystem::path> prefix;
  // Registry exports (.reg) that stand in for the registry, applied in order;
  // none: the world's own registry.
  std::vector<std::filesystem::path> registry_exports;

  friend bool operator==(const WorldChoice&, const WorldChoice&) = default;
};

// True where the world is the machine the program runs on (Windows): there is
// no prefix to choose, and the system's own programs (regedit.exe,
// notepad.exe) are at hand.
bool WorldIsThisMachine();

// The prefix Wine itself would use ($WINEPREFIX, else ~/.wine when it
// exists); nullopt where the world is this machine or there is none.
std::optional<std::filesystem::path> DefaultWorldPrefix();

// The chosen world with the problems met reading its registry, one entry
// each.
Loaded<WindowsWorld> LoadWorld(const WorldChoice& choice);

// The chosen world's drives alone, without reading its registry: what a path
// field needs to find a typed folder.
std::unique_ptr<FileSystem> LoadWorldFiles(const WorldChoice& choice);

// The Windows form of a path on this machine's disk, as programs in the world
// see it; nullopt when no drive of the world holds it.
std::optional<std::u16string> WorldPathOf(const WorldChoice& choice, const std::filesystem::path& host_path);

}  // namespace kestrel
