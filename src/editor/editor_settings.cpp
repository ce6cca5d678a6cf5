/*
 * Keeps what the editor remembers under four QSettings keys. Every read and write function takes a
 * possibly null QSettings: null writes nothing and reads give empty defaults. Before QSettings is
 * opened at all, SettingsFilePath finds the file it would use and SettingsFileReadable checks it,
 * turning a refusal into a status-bar line. The world setting stores an optional prefix and a list
 * of export paths as strings, converted through the Q and P helpers.
 */
#include "editor/editor_settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <system_error>

#include "controls/qt_text.h"
#include "document/plugin_reader.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrel {
namespace {

constexpr char kRecentFiles[] = "recentFiles";
constexpr char kLastFolder[] = "lastFolder";
// The "test/" part puts the two world keys in one QSettings group, because QSettings reads '/' as
// a group separator.
constexpr char kPrefix[] = "test/winePrefix";
constexpr char kExports[] = "test/registryExports";

QString Q(const std::filesystem::path& path) { return PathToQString(path); }
std::filesystem::path P(const QString& path) { return PathFromQString(path); }

}  // namespace

// Example: recent {a, b, c} and path b give {b, a, c}. A full list of 8 without `path` loses its
// last entry.
QStringList WithRecentFile(const QStringList& recent, const QString& path) {
  QStringList out{path};
  for (const QString& file : recent)
    if (file != path && out.size() < kMaxRecentFiles) out << file;
  return out;
}

bool IsWinePrefix(const std::filesystem::path& folder) {
  // The error_code overloads make a missing or unreadable entry give false instead of throwing.
  // Only the two bool results count, so one `error` serves both calls.
  std::error_code error;
  return std::filesystem::is_regular_file(folder / "system.reg", error) ||
         std::filesystem::is_directory(folder / "dosdevices", error);
}

std::filesystem::path SettingsFilePath(const QString& organization, const QString& application) {
  // On Windows (the world is this machine) QSettings keeps them in the
  // registry: there is no file.
  if (WorldIsThisMachine()) return {};
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) return {};
  // For a config folder F with organization and application both "Kestrel", this gives
  // F/Kestrel/Kestrel.conf.
  return P(folder) / P(organization) / P(application + QStringLiteral(".conf"));
}

Result<void> SettingsFileReadable(const std::filesystem::path& file) {
  if (file.empty()) return {};
  std::error_code error;
  // symlink_status looks at the entry itself without following a link. Only "nothing there" is
  // taken as a new file and let through unchecked.
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  const Result<void> readable = FileReadable(file, kMaxSettingsBytes);
  if (readable) return {};
  // The message is built in UTF-16 around the path's text, then turned into UTF-8, with
  // FileReadable's reason in the parentheses.
  return Problem{ToUtf8(u"Settings not read (\"" + PathText(file) + u"\" ") + readable.Why() +
                 "): the editor starts with the defaults"};
}

QStringList ReadRecentFiles(QSettings* settings) {
  if (!settings) return {};
  QStringList files = settings->value(kRecentFiles).toStringList();
  // Empty entries are dropped and the list is cut to kMaxRecentFiles. A file holding 10 names
  // gives the first 8.
  files.removeAll(QString());
  while (files.size() > kMaxRecentFiles) files.removeLast();
  return files;
}

void WriteRecentFiles(QSettings* settings, const QStringList& files) {
  if (settings) settings->setValue(kRecentFiles, files);
}

QString ReadLastFolder(QSettings* settings) { return settings ? settings->value(kLastFolder).toString() : QString(); }

void WriteLastFolder(QSettings* settings, const QString& folder) {
  if (settings) settings->setValue(kLastFolder, folder);
}

WorldSetting ReadWorldSetting(QSettings* settings) {
  WorldSetting world;
  if (!settings) return world;
  const QString prefix = settings->value(kPrefix).toString();
  // An empty or missing value leaves `prefix` unset, which means the default prefix. It does not
  // mean an empty path.
  if (!prefix.isEmpty()) world.prefix = P(prefix);
  for (const QString& file : settings->value(kExports).toStringList())
    if (!file.isEmpty()) world.registry_exports.push_back(P(file));
  return world;
}

void WriteWorldSetting(QSettings* settings, const WorldSetting& world) {
  if (!settings) return;
  if (world.prefix) {
    settings->setValue(kPrefix, Q(*world.prefix));
  } else {
    // The key is removed rather than set to an empty string. Reading it back then gives an unset
    // prefix either way.
    settings->remove(kPrefix);
  }
  QStringList files;
  for (const std::filesystem::path& file : world.registry_exports) files << Q(file);
  // The list is always written, so an empty vector clears exports saved earlier.
  settings->setValue(kExports, files);
}

}  // namespace kestrel
