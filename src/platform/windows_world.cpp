/*
 * Builds a WindowsWorld by moving in its registry, files, system facts and prefix; the accessors
 * dereference the pointers unchecked, so none may be null.
 */
#include "platform/windows_world.h"

#include <utility>

namespace kestrel {

WindowsWorld::WindowsWorld(std::unique_ptr<Registry> registry, std::unique_ptr<FileSystem> files,
                           std::unique_ptr<SystemInfo> system, std::filesystem::path prefix)
    : registry_(std::move(registry)),
      files_(std::move(files)),
      system_(std::move(system)),
      prefix_(std::move(prefix)) {}

}  // namespace kestrel
