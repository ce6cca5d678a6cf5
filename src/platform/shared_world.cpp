#include "platform/shared_world.h"

#include <utility>

namespace kestrel {

SharedWorld::SharedWorld(Loader load) : load_(std::move(load)) {}

SharedWorld::Use SharedWorld::Get(const WorldChoice& choice) {
  std::lock_guard<std::mutex> lock(lock_);
  if (world_ && choice_ == choice) return {world_, false};
  // Users of the old world keep it until they are done.
  world_ = std::make_shared<const Loaded<WindowsWorld>>(load_(choice));
  choice_ = choice;
  return {world_, true};
}

}  // namespace kestrel
