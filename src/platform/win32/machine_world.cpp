#include "platform/win32/machine_world.h"

#include <memory>

#include "platform/reg_export.h"
#include "platform/win32/native_file_system.h"
#include "platform/win32/native_registry.h"
#include "platform/win32/native_system_info.h"

namespace kestrel {

WindowsWorld LoadMachineWorld(const std::vector<std::filesystem::path>& registry_exports, std::string* errors) {
  std::unique_ptr<Registry> registry;
  if (registry_exports.empty())
    registry = std::make_unique<win32::NativeRegistry>();
  else
    registry = LoadRegistryExports(registry_exports, errors);
  return WindowsWorld(std::move(registry), std::make_unique<win32::NativeFileSystem>(),
                      std::make_unique<win32::NativeSystemInfo>());
}

}  // namespace kestrel
