/*
 * Makes a fresh folder under the system temporary folder for one test and removes it, with all it
 * holds, when the TempDir goes. Write and Read take paths relative to that folder. Write makes any
 * missing parent folders and replaces the file's bytes.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kestrel::testing {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: a name of its own, made with create_directory, which fails
  // where the name is taken.
  std::random_device random;
  // Up to 100 random names are tried; create_directory returns false for a name that already
  // exists, so another run's folder is never taken over.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("kestrel-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder could be made");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the pattern then holds the path of the folder
  // it made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may take permissions away; give them back so the folder can go.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Only real folders get their rights back; links are not followed, so nothing outside the tree
    // is changed.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  // The top folder is not among the entries the iterator visits, so it gets its rights here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  // Errors are ignored: the removal is tried once and the destructor does not throw.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& bytes) const {
  auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return file;
}

std::string TempDir::Read(const std::string& relative) const {
  // A missing file reads as an empty string.
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kestrel::testing
