/*
 * Finds the host folder where a path control's browse dialog opens, and turns a browsed path back
 * into the author's path variables. TypedPathFolder expands variables, maps the Windows path to
 * the host through a FileSystem and climbs to the nearest existing folder. BrowseStartFolder falls
 * back to drive C:, then the prefix's drive_c, then the home folder, in that order.
 * KeepTypedVariables matches the expanded starts of the typed text against the chosen path,
 * longest first.
 */
#include "controls/browse_start.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>
#include <system_error>

#include "controls/qt_text.h"
#include "platform/file_system.h"
#include "platform/path_variables.h"

namespace kestrel {
namespace {

// Climbs a cleaned host path one component at a time to the first existing folder. For "/nope/x",
// with neither part existing, it gives "/"; a relative path with no existing folder gives empty.
QString ExistingHostFolder(QString path) {
  path = QDir::cleanPath(path);
  while (!path.isEmpty()) {
    if (QFileInfo(path).isDir()) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    if (slash == 0) return path == QStringLiteral("/") ? QString() : QStringLiteral("/");
    path.truncate(slash);
  }
  return {};
}

}  // namespace

QString KeepTypedVariables(const QString& typed, const QString& chosen, const SystemInfo& system) {
  // When the typed text has no variables, or lists several paths with "|", the chosen path is kept
  // as browsed.
  if (!typed.contains(u'%') || typed.contains(u'|')) return chosen;
  QStringList parts = typed.split(u'\\');
  while (!parts.isEmpty() && parts.back().isEmpty()) parts.pop_back();
  // Tries the longest start first and drops one backslash-separated component at a time. It stops
  // at the first start with no '%', since a shorter start cannot hold one either.
  for (qsizetype count = parts.size(); count > 0; --count) {
    const QString start = parts.mid(0, count).join(u'\\');
    if (!start.contains(u'%')) break;
    std::u16string expanded = start.toStdU16String();
    ExpandPathVariables(expanded, u"", system);
    QString folder = QString::fromStdU16String(expanded);
    while (folder.endsWith(u'\\')) folder.chop(1);
    // A variable the system does not know, or nothing but a drive left.
    if (folder.contains(u'%') || folder.size() < 3) continue;
    // If "%TEMP%" expands to "C:\t", a chosen "C:\T\a.txt" gives "%TEMP%\a.txt". Case is ignored,
    // and the required backslash keeps "C:\tx" from matching.
    if (chosen.startsWith(folder + u'\\', Qt::CaseInsensitive)) return start + chosen.mid(folder.size());
    // A chosen path equal to the folder gives the start alone, without a trailing backslash.
    if (chosen.compare(folder, Qt::CaseInsensitive) == 0) return start;
  }
  return chosen;
}

QString TypedPathFolder(const QString& typed, const FileSystem& files, const SystemInfo* system) {
  // Only the first "|" item counts, with surrounding spaces trimmed.
  QString text = typed.section(u'|', 0, 0).trimmed();
  if (text.isEmpty()) return {};
  // A host path starting with '/' skips the Windows mapping and climbs the host's folders.
  if (text.startsWith(u'/')) return ExistingHostFolder(text);

  std::u16string path = FromQString(text);
  // Variables are expanded only when a SystemInfo is given.
  if (system && path.find(u'%') != std::u16string::npos) ExpandPathVariables(path, u"", *system);
  // Up from the path to the first folder the drive holds; a drive letter and
  // its backslash are as far as it goes.
  while (path.size() >= 2) {
    // A folder counts only when the FileSystem also maps it to a host path; otherwise the climb
    // goes on.
    const std::optional<FileAttributes> attributes = files.Attributes(path);
    if (attributes && attributes->is_folder) {
      if (const std::optional<std::filesystem::path> host = files.HostPath(path))
        return PathToQString(*host);
    }
    const size_t cut = path.find_last_of(u"\\/");
    if (cut == std::u16string::npos) return {};
    if (cut + 1 == path.size()) {
      path.pop_back();  // "C:\x\" -> "C:\x"
      if (path.size() == 2) return {};
      continue;
    }
    // For "C:\a\b" the climb tries "C:\a\b", then "C:\a", then "C:\". When even the root is not a
    // folder, the trailing backslash is dropped and the two characters left end the climb empty.
    path.resize(cut == 2 ? 3 : cut);  // keep the root's backslash
  }
  return {};
}

QString BrowseStartFolder(const QString& typed, const FileSystem& files, const SystemInfo* system,
                          const std::filesystem::path& prefix, const QString& home) {
  const QString folder = TypedPathFolder(typed, files, system);
  if (!folder.isEmpty()) return folder;
  // Reached only when the typed text names no folder. The mapped drive C: comes first, then
  // prefix/drive_c if it is a folder; an error from is_directory counts as not a folder, and the
  // home folder is last.
  if (const std::optional<std::filesystem::path> drive_c = files.HostPath(u"C:\\"))
    return PathToQString(*drive_c);
  if (!prefix.empty()) {
    std::error_code error;
    const std::filesystem::path drive_c = prefix / "drive_c";
    if (std::filesystem::is_directory(drive_c, error)) return PathToQString(drive_c);
  }
  return home;
}

}  // namespace kestrel
