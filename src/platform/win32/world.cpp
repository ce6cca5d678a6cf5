// The world of this machine, through the Windows functions.
#include "platform/world.h"

#include "platform/win32/machine_world.h"
#include "platform/win32/native_file_system.h"

namespace kestrel {

bool WorldIsThisMachine() { return true; }

std::optional<std::filesystem::path> DefaultWorldPrefix() { return std::nullopt; }

Loaded<WindowsWorld> LoadWorld(const WorldChoice& choice) { return LoadMachineWorld(choice.registry_exports); }

std::unique_ptr<FileSystem> LoadWorldFiles(const WorldChoice& /*choice*/) {
  return std::make_unique<win32::NativeFileSystem>();
}

// The machine's own paths are already Windows paths.
std::optional<std::u16string> WorldPathOf(const WorldChoice& /*choice*/, const std::filesystem::path& host_path) {
  if (!host_path.is_absolute()) return std::nullopt;
  const std::wstring& wide = host_path.native();
  return std::u16string(wide.begin(), wide.end());
}

}  // namespace kestrel
