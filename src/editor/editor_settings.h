#pragma once
// What the editor remembers between runs, in the program's QSettings: the
// recently used plug-in files, the window's place, the folder of the last
// Open or Save, and the Windows world that tests run in (a Wine prefix and
// the registry exports that stand in for its registry).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/result.h"

class QSettings;

namespace kestrel {

inline constexpr int kMaxRecentFiles = 8;

// `path` first, the rest after it without it, at most kMaxRecentFiles.
QStringList WithRecentFile(const QStringList& recent, const QString& path);

// The world chosen in the window. No prefix: the default one (WINEPREFIX,
// else ~/.wine). No exports: the prefix's registry.
struct WorldSetting {
  std::optional<std::filesystem::path> prefix;
  std::vector<std::filesystem::path> registry_exports;
};

// Whether `folder` is a Wine prefix: it holds system.reg or dosdevices.
bool IsWinePrefix(const std::filesystem::path& folder);

// The settings file is a few lines; anything larger is not ours.
inline constexpr uint64_t kMaxSettingsBytes = uint64_t(1) << 20;

// The file QSettings(organization, application) keeps its settings in; empty
// where they are kept elsewhere (the Windows registry).
std::filesystem::path SettingsFilePath(const QString& organization, const QString& application);

// Whether the settings file at `file` may be read (or is not there yet, or
// `file` is empty); when not, the line for the status bar saying why it is
// not read and that the editor starts with the defaults.
Result<void> SettingsFileReadable(const std::filesystem::path& file);

// A null `settings` remembers nothing and gives the defaults.
QStringList ReadRecentFiles(QSettings* settings);
void WriteRecentFiles(QSettings* settings, const QStringList& files);
QString ReadLastFolder(QSettings* settings);
void WriteLastFolder(QSettings* settings, const QString& folder);
WorldSetting ReadWorldSetting(QSettings* settings);
void WriteWorldSetting(QSettings* settings, const WorldSetting& world);

}  // namespace kestrel
