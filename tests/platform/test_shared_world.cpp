// The editor's one loaded world: read once per choice, again when the choice
// changes, and once for two threads asking at the same time.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/shared_world.h"

namespace kestrel {
namespace {

// Counts the reads; each is the empty world.
struct CountingLoader {
  std::atomic<int>* loads;
  std::chrono::milliseconds pause{0};
  Loaded<WindowsWorld> operator()(const WorldChoice&) const {
    ++*loads;
    std::this_thread::sleep_for(pause);  // lets a second caller arrive meanwhile
    return LoadWorld(WorldChoice{});
  }
};

TEST(SharedWorld, ReadsAgainOnlyWhenTheChoiceChanges) {
  std::atomic<int> loads = 0;
  SharedWorld shared(CountingLoader{&loads});
  const WorldChoice a{std::nullopt, {"/x/a.reg"}};
  const WorldChoice b{std::nullopt, {"/x/a.reg", "/x/b.reg"}};

  const SharedWorld::Use first = shared.Get(a);
  EXPECT_TRUE(first.fresh);
  const SharedWorld::Use again = shared.Get(a);
  EXPECT_FALSE(again.fresh);
  EXPECT_EQ(again.world, first.world);
  EXPECT_EQ(loads, 1);

  const SharedWorld::Use other = shared.Get(b);
  EXPECT_TRUE(other.fresh);
  EXPECT_NE(other.world, first.world);
  EXPECT_EQ(loads, 2);
  // The one read before stays whole for whoever still holds it.
  EXPECT_TRUE(first.world->value.prefix().empty());

  EXPECT_TRUE(shared.Get(a).fresh);  // one world is held, not one per choice
  EXPECT_EQ(loads, 3);
}

TEST(SharedWorld, TwoThreadsAskingAtOnceShareOneRead) {
  std::atomic<int> loads = 0;
  SharedWorld shared(CountingLoader{&loads, std::chrono::milliseconds(50)});
  const WorldChoice choice{std::nullopt, {}};
  SharedWorld::Use one, two;
  std::thread worker([&] { one = shared.Get(choice); });
  two = shared.Get(choice);
  worker.join();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(one.world, two.world);
  EXPECT_NE(one.fresh, two.fresh);  // the problems are told by one of them
}

}  // namespace
}  // namespace kestrel
