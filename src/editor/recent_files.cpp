/*
 * Holds the recent-files list in files_, loaded from settings when constructed. Each Add or Remove
 * writes the list back through Store, which also rebuilds the menu, so the settings and the menu
 * follow every change.
 */
#include "editor/recent_files.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "editor/editor_settings.h"

namespace kestrel {

CRecentFiles::CRecentFiles(QMenu* menu, QSettings* settings, std::function<void(const QString&)> open)
    : QObject(menu), menu_(menu), settings_(settings), open_(std::move(open)), files_(ReadRecentFiles(settings)) {
  Rebuild();
}

void CRecentFiles::Add(const QString& path) {
  files_ = WithRecentFile(files_, path);
  Store();
}

void CRecentFiles::Remove(const QString& path) {
  // A path that is not in the list still leads to a store and a rebuild.
  files_.removeAll(path);
  Store();
}

void CRecentFiles::Store() {
  WriteRecentFiles(settings_, files_);
  Rebuild();
}

void CRecentFiles::Rebuild() {
  // clear() deletes the actions the menu made, and their connections go with them, so the entries
  // don't pile up across rebuilds.
  menu_->clear();
  for (qsizetype i = 0; i < files_.size(); ++i) {
    const QString path = files_[i];
    // "&1 /home/ann/a.cln": the number is the entry's mnemonic; an "&" in the
    // path is shown as it is.
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(u'&', QStringLiteral("&&"));
    QAction* item = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    item->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
    // The data keeps the raw path, since the text has native separators and doubled ampersands.
    item->setData(path);
    // The path is captured by value, so an entry opens the path it showed even after files_
    // changes.
    connect(item, &QAction::triggered, this, [this, path] { open_(path); });
  }
  // An empty list leaves the menu disabled.
  menu_->setEnabled(!files_.isEmpty());
}

}  // namespace kestrel
