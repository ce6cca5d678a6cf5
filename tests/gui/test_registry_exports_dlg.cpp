// The list of registry exports for test runs: added in order (an export that
// cannot be read is refused and said so), moved, removed.

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "editor/registry_exports_dlg.h"
#include "support/dialog_fixture.h"

namespace kestrel {

using testing::Child;
using testing::DialogFixture;

class TestRegistryExportsDlg : public QObject {
  Q_OBJECT

 private slots:
  void addsMovesAndRemovesExports() {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const char* text) {
      std::ofstream(dir.filePath(name).toStdString(), std::ios::binary) << text;
      return dir.filePath(name);
    };
    const QString a =
        write("a.reg", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n");
    const QString b = write("b.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\B]\r\n");
    const QString bad = write("bad.reg", "this is no export\r\n");
    DialogFixture f;
    CRegistryExportsDlg dialog(f.services, {"/first.reg"});
    dialog.show();
    f.choosers.answers = {a, bad, b, QString()};
    auto* add = Child<QPushButton>(&dialog, "addExportButton");
    add->click();
    add->click();
    QCOMPARE(f.messages.warnings.size(), size_t(1));
    QVERIFY(
        QString::fromStdU16String(f.messages.warnings[0]).startsWith("The registry export " + bad + " cannot be used"));
    add->click();
    add->click();  // cancelled
    QCOMPARE(f.choosers.requests[1].folder, dir.path());  // next to the last one added
    using Paths = std::vector<std::filesystem::path>;
    QCOMPARE(dialog.Exports(), (Paths{"/first.reg", a.toStdString(), b.toStdString()}));

    auto* up = Child<QPushButton>(&dialog, "upButton");
    auto* down = Child<QPushButton>(&dialog, "downButton");
    QVERIFY(!down->isEnabled());  // the last one is selected
    up->click();
    up->click();
    QVERIFY(!up->isEnabled());
    QCOMPARE(dialog.Exports(), (Paths{b.toStdString(), "/first.reg", a.toStdString()}));
    down->click();  // b back to second place, and removed
    Child<QPushButton>(&dialog, "removeExportButton")->click();
    QCOMPARE(dialog.Exports(), (Paths{"/first.reg", a.toStdString()}));
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestRegistryExportsDlg)
#include "test_registry_exports_dlg.moc"
