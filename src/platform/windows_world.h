#pragma once
// The Windows world a test run looks at: a registry, the disk seen through
// Windows paths and the system facts. Where they come from is the back ends'
// business: a Wine prefix read from its files (platform/wine/prefix_world.h),
// registry exports, or an empty world where nothing exists.

#include <filesystem>
#include <memory>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace kestrel {

class WindowsWorld {
 public:
  // The world of the three back ends; `prefix` names where the drives come
  // from (empty when there is none), for messages.
  WindowsWorld(std::unique_ptr<Registry> registry, std::unique_ptr<FileSystem> files,
               std::unique_ptr<SystemInfo> system, std::filesystem::path prefix = {});

  WindowsWorld(WindowsWorld&&) = default;
  WindowsWorld& operator=(WindowsWorld&&) = default;

  const Registry& registry() const { return *registry_; }
  const FileSystem& files() const { return *files_; }
  const SystemInfo& system() const { return *system_; }
  // The prefix the drives come from; empty when there is none.
  const std::filesystem::path& prefix() const { return prefix_; }

 private:
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<SystemInfo> system_;
  std::filesystem::path prefix_;
};

}  // namespace kestrel
