/*
 * Reads a prefix's three hive files into RegNode trees and mounts each one under the registry
 * roots a TreeRegistry serves. Each hive loads on its own, so a missing or broken file drops only
 * its own roots while the others still mount. Problems from every load are gathered into one list
 * that is returned with the registry.
 */
#include "platform/wine/prefix_registry.h"

#include <unistd.h>

#include <utility>

#include "platform/load_problems.h"
#include "platform/tree_registry.h"
#include "platform/wine_hive.h"

namespace kestrel {

namespace {

// Loads one hive file; null when it is missing or not a hive.
std::shared_ptr<RegNode> LoadHive(const std::filesystem::path& file, Problems& problems) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nullptr;
  auto root = std::make_shared<RegNode>();
  // Deletability is decided once per file, from whether the running user may write it, and is set
  // on the root before the hive loads into it.
  root->deletable = ::access(file.c_str(), W_OK) == 0;
  HiveLoadReport report;
  bool ok = LoadWineHiveFile(file, *root, &report);
  // Problems are recorded even when the load fails, so a file that is not a hive still says why.
  AddLoadProblems(file, report, problems);
  return ok ? root : nullptr;
}

}  // namespace

Loaded<std::unique_ptr<Registry>> LoadPrefixRegistry(const std::filesystem::path& prefix) {
  Problems problems;
  std::vector<RegMount> mounts;
  if (!prefix.empty()) {
    if (auto system = LoadHive(prefix / "system.reg", problems)) {
      mounts.push_back({RegRoot::kLocalMachine, u"", system, system.get()});
      // HKEY_CLASSES_ROOT shares the system hive's Software\Classes node, so it is mounted only
      // when the file holds that key.
      if (const RegNode* classes = system->Descend(u"Software\\Classes", false))
        mounts.push_back({RegRoot::kClassesRoot, u"", system, classes});
    }
    if (auto user = LoadHive(prefix / "user.reg", problems)) {
      mounts.push_back({RegRoot::kCurrentUser, u"", user, user.get()});
      mounts.push_back({RegRoot::kUsers, kWineUserSid, user, user.get()});
    }
    if (auto userdef = LoadHive(prefix / "userdef.reg", problems))
      mounts.push_back({RegRoot::kUsers, u".DEFAULT", userdef, userdef.get()});
  }
  return {std::make_unique<TreeRegistry>(mounts), std::move(problems)};
}

}  // namespace kestrel
