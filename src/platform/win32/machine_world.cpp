/*
 * Builds the world of the running machine from its native registry, file system and system
 * information, and uses a registry loaded from exports instead when any exports are given.
 */
#include "platform/win32/machine_world.h"

#include <memory>
#include <utility>

#include "platform/reg_export.h"
#include "platform/win32/native_file_system.h"
#include "platform/win32/native_registry.h"
#include "platform/win32/native_system_info.h"

namespace kestrel {

Loaded<WindowsWorld> LoadMachineWorld(const std::vector<std::filesystem::path>& registry_exports) {
  // The native registry brings no problems, hence the empty list.
  Loaded<std::unique_ptr<Registry>> registry{std::make_unique<win32::NativeRegistry>(), {}};
  if (!registry_exports.empty()) registry = LoadRegistryExports(registry_exports);
  return {WindowsWorld(std::move(registry.value), std::make_unique<win32::NativeFileSystem>(),
                       std::make_unique<win32::NativeSystemInfo>()),
          std::move(registry.problems)};
}

}  // namespace kestrel
