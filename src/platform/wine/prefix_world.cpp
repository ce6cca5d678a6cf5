/*
 * Chooses the prefix and assembles a WindowsWorld from a registry, the prefix's drives and the
 * system facts read from that registry. The facts are always built from the hives, or from an
 * empty registry, before any registry is handed to the world. Because of this, loading from
 * exports changes only which registry the world serves.
 */
#include "platform/wine/prefix_world.h"

#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/memory_registry.h"
#include "platform/reg_export.h"
#include "platform/user_name.h"
#include "platform/wine/prefix_file_system.h"
#include "platform/wine/prefix_registry.h"
#include "platform/wine/prefix_system_info.h"

namespace kestrel {

std::optional<std::filesystem::path> DefaultPrefix(const char* wineprefix, const char* home) {
  // WINEPREFIX is taken even when that folder does not exist; only the ~/.wine fallback is
  // checked, and an error while checking counts as absent.
  if (wineprefix && *wineprefix) return std::filesystem::path(wineprefix);
  if (home && *home) {
    std::filesystem::path dot_wine = std::filesystem::path(home) / ".wine";
    std::error_code ec;
    if (std::filesystem::is_directory(dot_wine, ec)) return dot_wine;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> DefaultPrefix() {
  return DefaultPrefix(std::getenv("WINEPREFIX"), std::getenv("HOME"));
}

// The user name is empty when CurrentUserName has none.
WindowsWorld EmptyWindowsWorld() { return PrefixWorld(std::make_unique<MemoryRegistry>(), {}, CurrentUserName().value_or(u"")); }

WindowsWorld PrefixWorld(std::unique_ptr<Registry> registry, const std::filesystem::path& prefix,
                         std::u16string user_name) {
  // The system facts must be read from *registry before the registry is moved into the world
  // below.
  auto system = std::make_unique<PrefixSystemInfo>(*registry, std::move(user_name));
  return WindowsWorld(std::move(registry), std::make_unique<PrefixFileSystem>(prefix), std::move(system), prefix);
}

Loaded<WindowsWorld> LoadWindowsWorld(const std::optional<std::filesystem::path>& prefix) {
  return LoadWindowsWorld(prefix, {});
}

Loaded<WindowsWorld> LoadWindowsWorld(const std::optional<std::filesystem::path>& prefix,
                                      const std::vector<std::filesystem::path>& registry_exports) {
  Loaded<std::unique_ptr<Registry>> hives;
  // Without a prefix, the registry is an empty memory registry and no problems are reported.
  if (prefix)
    hives = LoadPrefixRegistry(*prefix);
  else
    hives.value = std::make_unique<MemoryRegistry>();
  Problems problems = std::move(hives.problems);
  // The system facts are read once, here, so the hives can go when exports
  // take their place.
  auto system = std::make_unique<PrefixSystemInfo>(*hives.value, CurrentUserName().value_or(u""));
  std::unique_ptr<Registry> registry;
  if (registry_exports.empty()) {
    registry = std::move(hives.value);
  } else {
    Loaded<std::unique_ptr<Registry>> exports = LoadRegistryExports(registry_exports);
    registry = std::move(exports.value);
    // Export problems follow the hive problems in the returned list.
    problems.insert(problems.end(), exports.problems.begin(), exports.problems.end());
  }
  // No prefix gives an empty path, and with it a file system without drives.
  const std::filesystem::path drives = prefix.value_or(std::filesystem::path());
  return {WindowsWorld(std::move(registry), std::make_unique<PrefixFileSystem>(drives), std::move(system), drives),
          std::move(problems)};
}

}  // namespace kestrel
