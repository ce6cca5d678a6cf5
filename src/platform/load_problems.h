#pragma once
// The problems of loading one hive or export file, as the list reports them.

#include <filesystem>
#include <string>

#include "platform/result.h"
#include "platform/wine_hive.h"

namespace kestrel {

// One entry "<file>: <problem>" per problem the report names, then one that
// counts the unreadable lines in all when the report names fewer.
inline void AddLoadProblems(const std::filesystem::path& file, const HiveLoadReport& report, Problems& out) {
  for (const std::string& problem : report.problems) out.push_back(file.string() + ": " + problem);
  if (report.skipped_lines > report.problems.size())
    out.push_back(file.string() + ": " + std::to_string(report.skipped_lines) + " unreadable lines in all");
}

}  // namespace kestrel
