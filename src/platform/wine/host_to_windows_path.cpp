/*
 * Lists which dosdevices entries are folders, each known by device and inode. It then tests the
 * host path's ancestors, deepest first down to "/", against them, and builds the drive path from
 * the first match.
 */
#include "platform/wine/host_to_windows_path.h"

#include <sys/stat.h>

#include <array>
#include <vector>

#include "platform/text.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Matching by device and inode makes a drive's link and the folder it leads to compare equal.
struct Drive {
  char letter;  // upper case
  dev_t device;
  ino_t inode;
};

// The drives of the prefix whose folders exist, in letter order.
std::vector<Drive> ReadDrives(const fs::path& prefix) {
  std::vector<Drive> drives;
  const fs::path dosdevices = prefix / "dosdevices";
  // Letters run from a to z, so when drives share a folder the lowest letter matches first below.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string name{letter, ':'};
    struct stat st;
    if (::stat((dosdevices / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      drives.push_back({char(letter - 'a' + 'A'), st.st_dev, st.st_ino});
  }
  return drives;
}

}  // namespace

std::optional<std::u16string> HostToWindowsPath(const fs::path& prefix, const fs::path& host_path) {
  if (prefix.empty() || !host_path.is_absolute()) return std::nullopt;
  const std::vector<Drive> drives = ReadDrives(prefix);
  if (drives.empty()) return std::nullopt;

  // Components of the lexically normal path; "/" itself has none.
  std::vector<std::string> parts;
  for (const auto& part : host_path.lexically_normal().relative_path())
    if (!part.empty()) parts.push_back(part.string());

  // The depth runs from parts.size() down to 0, and 0 stands for "/". Take
  // /home/u/.wine/drive_c/x/y.log with C: on drive_c: it matches at depth 4, giving C:\x\y.log.
  for (size_t depth = parts.size() + 1; depth-- > 0;) {
    fs::path folder = "/";
    for (size_t i = 0; i < depth; ++i) folder /= parts[i];
    struct stat st;
    // A missing ancestor is skipped, so a path not yet on disk still maps through its nearest
    // existing folder.
    if (::stat(folder.c_str(), &st) != 0) continue;
    for (const Drive& drive : drives) {
      if (drive.device != st.st_dev || drive.inode != st.st_ino) continue;
      std::u16string result{char16_t(drive.letter), u':', u'\\'};
      for (size_t i = depth; i < parts.size(); ++i) {
        if (i > depth) result += u'\\';
        result += FromUtf8(parts[i]);
      }
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace kestrel
