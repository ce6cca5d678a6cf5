#pragma once
// The log of the last test run of each plug-in since the editor started, for
// the test dialog's "Compare with Previous Run". Kept in memory only.

#include <QString>
#include <filesystem>
#include <map>
#include <optional>

namespace kestrel {

class TestRunHistory {
 public:
  std::optional<QString> Last(const std::filesystem::path& plugin) const {
    const auto found = logs_.find(plugin);
    if (found == logs_.end()) return std::nullopt;
    return found->second;
  }
  void Remember(const std::filesystem::path& plugin, QString log) { logs_[plugin] = std::move(log); }

 private:
  std::map<std::filesystem::path, QString> logs_;
};

}  // namespace kestrel
