// The world of a Wine prefix, read from its files.
#include "platform/world.h"

#include "platform/wine/host_to_windows_path.h"
#include "platform/wine/prefix_file_system.h"
#include "platform/wine/prefix_world.h"

namespace kestrel {

// Answers false: this world is read from a Wine prefix's files.
bool WorldIsThisMachine() { return false; }

std::optional<std::filesystem::path> DefaultWorldPrefix() { return DefaultPrefix(); }

Loaded<WindowsWorld> LoadWorld(const WorldChoice& choice) {
  return LoadWindowsWorld(choice.prefix, choice.registry_exports);
}

std::unique_ptr<FileSystem> LoadWorldFiles(const WorldChoice& choice) {
  // Only the drives are built here; no registry is loaded. Without a prefix, nothing exists on
  // them.
  return std::make_unique<PrefixFileSystem>(choice.prefix.value_or(std::filesystem::path()));
}

std::optional<std::u16string> WorldPathOf(const WorldChoice& choice, const std::filesystem::path& host_path) {
  // Without a prefix, no host path has a Windows spelling.
  if (!choice.prefix) return std::nullopt;
  return HostToWindowsPath(*choice.prefix, host_path);
}

}  // namespace kestrel
