#pragma once
// The File menu's list of recently used plug-in files: the last few read or
// saved, newest first, kept in the program's settings. Choosing an entry
// hands its path to the window.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QSettings;

namespace kestrel {

class CRecentFiles : public QObject {
  Q_OBJECT

 public:
  // Fills `menu` (owned by the caller) from `settings` (null: nothing is kept
  // beyond this run); `open` is called with the path of a chosen entry.
  CRecentFiles(QMenu* menu, QSettings* settings, std::function<void(const QString&)> open);

  QStringList Files() const { return files_; }
  // `path` becomes the newest entry.
  void Add(const QString& path);
  void Remove(const QString& path);

 private:
  void Store();
  void Rebuild();

  QMenu* menu_;
  QSettings* settings_;
  std::function<void(const QString&)> open_;
  QStringList files_;
};

}  // namespace kestrel
