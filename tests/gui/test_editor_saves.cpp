// The main window's Save in place and Save As, by their keys; Save and Open
// where the file system or memory says no:
// Save never replaces what is not a regular file and says so as
// `kestrel-cli format` does, and a file too large for the memory left is a
// message after which the window keeps the document it had.

#include <QAction>
#include <filesystem>

#include "document/registry_action.h"
#include "support/example_plugin.h"
#include "support/memory_limit.h"
#include "support/non_regular_file.h"
#include "support/window_fixture.h"

namespace kestrel {

using testing::WindowFixture;

namespace {

QString Warnings(const testing::ScriptedMessages& messages) {
  QStringList out;
  for (const auto& w : messages.warnings) out << QString::fromStdU16String(w);
  return out.join(QStringLiteral(" | "));
}

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

}  // namespace

class TestEditorSaves : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+S writes a named plug-in back at once; Ctrl+Shift+S asks for the
  // name; an untitled one asks once, then saves in place too.
  void ctrlSSavesInPlace() {
    WindowFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));  // the window's keys
    QVERIFY(f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin)));
    QTest::keyClicks(f.Edit("descriptionEdit"), " again");
    QTest::keyClick(f.Edit("descriptionEdit"), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(f.choosers.asked.empty());
    QVERIFY(f.messages.warnings.empty() && f.messages.questions.empty());
    QVERIFY(f.Read("p.cln").find(" again\r\n") != std::string::npos);
    QVERIFY(!f.window->HasUnsavedChanges());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("p.cln[*] - Kestrel"));

    f.choosers.answers.push_back(f.Path("q.cln"));
    QTest::keyClick(f.window->ListCtrl().viewport(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.choosers.asked.size(), size_t(1));
    QCOMPARE(f.choosers.requests[0].title, QStringLiteral("Save As"));
    QCOMPARE(f.window->CurrentPath(), f.Path("q.cln"));
    QCOMPARE(f.Read("q.cln"), f.Read("p.cln"));

    // Untitled: the name is asked for once.
    f.Button("newButton")->click();
    REGACTION action;
    QVERIFY(ParseRegAction(u"DELKEY=HKEY_USERS\\a", action));
    f.dialogs.registry_answers.push_back(RegistryActionChoice{action, 0});
    f.Button("addRegistryButton")->click();
    f.Edit("providerEdit")->setText("someone");
    f.Edit("descriptionEdit")->setText("new");
    f.choosers.answers.push_back(f.Path("named.cln"));
    f.Button("saveButton")->click();
    f.Button("saveButton")->click();
    QVERIFY(f.messages.warnings.empty());
    QCOMPARE(f.choosers.asked.size(), size_t(2));
    QCOMPARE(f.window->CurrentPath(), f.Path("named.cln"));
  }

  // A name typed in the Filename box is offered in the dialog, not written
  // over without asking.
  void typedNameIsOffered() {
    WindowFixture f;
    QVERIFY(f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin)));
    QTest::keyClicks(f.Edit("filenameEdit"), "x");
    f.Button("saveButton")->click();
    QCOMPARE(f.choosers.asked.size(), size_t(1));
    QCOMPARE(f.choosers.requests[0].file_name, QStringLiteral("p"));  // "p.clnx" less its suffix
    QCOMPARE(f.Read("p.cln"), std::string(testing::kExamplePlugin));
  }

  // A FIFO on POSIX, a folder on Windows.
  void saveRefusesWhatIsNotARegularFile() {
    WindowFixture f;
    QVERIFY(f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin)));
    const QString target = f.Path("not-a-file.cln");
    const auto made = testing::MakeNonRegularFile(target.toStdU16String());
    f.choosers.answers.push_back(target);
    f.window->SaveAs();
    QCOMPARE(Warnings(f.messages), QStringLiteral("Unable to save the plug-in file.\n\nCannot replace \"") + target +
                                       QStringLiteral("\": it is a %1, and only a regular file is replaced")
                                           .arg(QString::fromStdString(made.kind)));
    QVERIFY(std::filesystem::symlink_status(target.toStdU16String()).type() == made.type);
    QCOMPARE(f.window->CurrentPath(), f.Path("p.cln"));
  }

  void outOfMemoryKeepsTheDocument() {
    if (SanitizerBuild()) QSKIP("the sanitizers cannot run under an address space limit");
    WindowFixture f;
    QVERIFY(f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin)));
    f.Edit("descriptionEdit")->setText(QStringLiteral("typed, not yet taken"));
    // A 60 MB action line: 120 MB as text, more than the limit leaves.
    const QString big = f.Write("big.cln",
                                "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REGISTRY]\r\n"
                                "0=DELKEY=HKEY_CURRENT_USER\\" +
                                    std::string(size_t(60) << 20, 'k') + "\r\n");

    bool read = true;
    {
      const testing::MemoryLimit limit(size_t(100) << 20);
      if (!limit.failure().empty()) QSKIP(limit.failure().c_str());
      read = f.window->ReadFile(big);
    }

    QVERIFY(!read);
    QCOMPARE(Warnings(f.messages), QStringLiteral("Not enough memory to read \"") + big + QStringLiteral("\""));
    QCOMPARE(f.List().RowCount(), 3);
    QCOMPARE(f.window->CurrentPath(), f.Path("p.cln"));
    QCOMPARE(f.Edit("filenameEdit")->text(), f.Path("p.cln"));
    QCOMPARE(f.Edit("descriptionEdit")->text(), QStringLiteral("typed, not yet taken"));
    QVERIFY(!f.window->Document().modified);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestEditorSaves)
#include "test_editor_saves.moc"
