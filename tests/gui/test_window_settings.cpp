// What the main window offers a desktop user: its shortcuts (sent as key
// events), the recent files, its place and the last folder remembered, and the
// Windows world of test runs chosen in its Test menu, shown in its status bar
// and used by test runs and path fields. Settings go to a temporary file.

#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "editor/add_disk_action_dlg.h"
#include "editor/recent_files.h"
#include "editor/world_chooser.h"
#include "platform/shared_world.h"
#include "platform/text.h"
#include "support/example_plugin.h"
#include "support/temp_prefix.h"
#include "support/test_dialog_driver.h"
#include "support/window_fixture.h"
#include "testdialog/run_job.h"

namespace kestrel {

using testing::Child;
using testing::WindowFixture;

namespace {

// The fixture's window again, remembering into `settings`.
struct SettingsWindow : WindowFixture {
  explicit SettingsWindow(QSettings& settings) {
    services.settings = &settings;
    Reopen();
  }
  void Reopen() {
    window = std::make_unique<CKestrelDlg>(services, dialogs);
    window->show();
  }
};

}  // namespace

class TestWindowSettings : public QObject {
  Q_OBJECT

  QTemporaryDir settings_dir_;
  std::unique_ptr<QSettings> settings_;

 private slots:
  void init() {
    settings_ = std::make_unique<QSettings>(settings_dir_.filePath("kestrel.ini"), QSettings::IniFormat);
    settings_->clear();
  }

  void shortcutsRunTheCommands() {
    SettingsWindow f(*settings_);
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QWidget* field = f.Edit("descriptionEdit");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.messages.warnings.size(), size_t(1));  // Save: nothing to save yet
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.choosers.asked.size(), size_t(1));
    QTest::keyClick(field, Qt::Key_F1);
    QCOMPARE(f.dialogs.help_runs, 1);
    QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_F5);
    QCOMPARE(f.messages.questions.size(), size_t(2));  // Test, twice: "has to be saved"
    f.Edit("providerEdit")->setText("someone");
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(f.Edit("providerEdit")->text() != "someone");
    // Menu entries show their keys.
    QCOMPARE(Child<QAction>(f.window.get(), "testItem")->shortcuts(),
             QList<QKeySequence>({QKeySequence("Ctrl+T"), QKeySequence("F5")}));
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!f.window->isVisible());
  }

  void recentFilesKeepTheLastEight() {
    SettingsWindow f(*settings_);
    QStringList paths;
    for (int i = 0; i < 9; ++i) paths << f.Write(QString("p%1.cln").arg(i), testing::kExamplePlugin);
    for (const QString& path : paths) QVERIFY(f.window->ReadFile(path));
    f.window->ReadFile(paths[3]);  // again: first once more
    QStringList expected{paths[3], paths[8], paths[7], paths[6], paths[5], paths[4], paths[2], paths[1]};
    QCOMPARE(f.window->RecentFiles().Files(), expected);

    // Kept for the next run; a file that is gone is dropped with a message.
    QFile::remove(paths[8]);
    f.Reopen();
    auto* menu = Child<QMenu>(f.window.get(), "recentMenu");
    QCOMPARE(menu->actions().size(), 8);
    QCOMPARE(menu->actions()[0]->text(), "&1 " + QDir::toNativeSeparators(paths[3]));  // backslashes on Windows
    menu->actions()[1]->trigger();
    QCOMPARE(f.messages.warnings.back(),
             (paths[8] + " no longer exists. It is removed from the recent files.").toStdU16String());
    QCOMPARE(f.window->RecentFiles().Files().size(), 7);
    menu->actions()[1]->trigger();  // now paths[7]
    QCOMPARE(f.window->CurrentPath(), paths[7]);
  }

  void placeAndLastFolderAreRemembered() {
    SettingsWindow f(*settings_);
    f.window->resize(700, 520);
    QDir(f.dir.path()).mkdir("sub");
    f.choosers.answers = {f.Write("sub/a.cln", testing::kExamplePlugin)};
    f.window->Open();
    f.window->reject();
    f.Reopen();
    QCOMPARE(f.window->size(), QSize(700, 520));
    f.window->New();
    f.choosers.answers = {QString()};
    f.window->Open();
    QCOMPARE(f.choosers.requests.back().folder, f.dir.filePath("sub"));
  }

#ifndef _WIN32
  // Windows has no prefix to choose: the world is the machine.

  // The prefix chooser takes only a Wine prefix; the choice shows in the
  // status bar and below the log, is remembered, and reaches test runs and
  // the path fields.
  void worldIsChosenInTheWindow() {
    testing::TempPrefix prefix;
    QTemporaryDir not_a_prefix;
    SettingsWindow f(*settings_);
    std::filesystem::path tested_prefix;
    std::vector<std::filesystem::path> tested_exports;
    f.services.test_runs = [&](const std::filesystem::path&, const TestWorldChoice& world) -> TestRunJob {
      tested_prefix = world.prefix.value_or("");
      tested_exports = world.registry_exports;
      return [](CTestResults& results, TestLogSink* sink, RunStop, TestRunNotes&) {
        results.Reset(sink);
        results.NotifyComplete();
      };
    };
    QLabel* status = f.window->WorldStatus();
    QCOMPARE(status->text(), QString("Wine prefix: /nonexistent-prefix (default)"));

    f.choosers.answers = {not_a_prefix.path(), QString::fromStdString(prefix.Root().string())};
    Child<QAction>(f.window.get(), "choosePrefixItem")->trigger();
    QVERIFY(
        QString::fromStdU16String(f.messages.warnings.back())
            .startsWith(not_a_prefix.path() + " is not a Wine prefix: it holds neither system.reg nor dosdevices."));
    QCOMPARE(f.services.wine_prefix, std::filesystem::path("/nonexistent-prefix"));
    Child<QAction>(f.window.get(), "choosePrefixItem")->trigger();
    QCOMPARE(f.services.wine_prefix, prefix.Root());
    QCOMPARE(status->text(), "Wine prefix: " + QString::fromStdString(prefix.Root().string()));

    f.dialogs.exports_answers = {std::vector<std::filesystem::path>{"/x/a.reg", "/x/b.reg"}};
    Child<QAction>(f.window.get(), "registryExportsItem")->trigger();
    QVERIFY(status->text().endsWith("; registry from a.reg, b.reg"));

    // Remembered; used by a test run and by the path fields.
    f.Reopen();
    QCOMPARE(f.services.wine_prefix, prefix.Root());
    QCOMPARE(f.services.registry_exports, (std::vector<std::filesystem::path>{"/x/a.reg", "/x/b.reg"}));
    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    testing::TestDialogDriver driver;
    f.window->Test();
    QCOMPARE(tested_prefix, prefix.Root());
    QCOMPARE(tested_exports, f.services.registry_exports);
    QVERIFY(driver.world.endsWith(", with the registry of /x/a.reg, /x/b.reg"));
    CAddDiskActionDlg disk(f.services);
    disk.show();
    auto* path = Child<CFileEditCtrl>(&disk, "pathEdit");
    path->DropPaths({prefix.AddFolder("drive_c/Logs")});
    QCOMPARE(path->text(), QString("C:\\Logs\\"));

    Child<QAction>(f.window.get(), "defaultPrefixItem")->trigger();
    QCOMPARE(f.services.wine_prefix, std::filesystem::path("/nonexistent-prefix"));
  }

  // The window's path fields and test runs share one loaded world: read once
  // for the chosen prefix and exports, its problems told once, read again
  // once when the exports change.
  void pathFieldsAndRunsShareOneWorld() {
    testing::TempPrefix prefix;
    SettingsWindow f(*settings_);
    int loads = 0;
    SharedWorld world([&loads](const WorldChoice& choice) {
      ++loads;
      return LoadWorld(choice);
    });
    f.services.world = &world;
    f.services.test_runs = [&world](const std::filesystem::path& plugin, const TestWorldChoice& choice) {
      return MakeTestRunJob(plugin, choice, world);
    };
    const std::filesystem::path missing = prefix.Root() / "missing-export.reg";
    f.choosers.answers = {QString::fromStdString(prefix.Root().string())};
    Child<QAction>(f.window.get(), "choosePrefixItem")->trigger();
    f.dialogs.exports_answers = {std::vector<std::filesystem::path>{missing}};
    Child<QAction>(f.window.get(), "registryExportsItem")->trigger();
    const auto browse = [&f] {
      CAddDiskActionDlg disk(f.services);
      disk.show();
      auto* path = Child<CFileEditCtrl>(&disk, "pathEdit");
      path->setText("%APPDATA%\\Example");
      path->StartBrowse();
    };

    browse();
    browse();
    QCOMPARE(loads, 1);
    QCOMPARE(f.messages.warnings.size(), size_t(1));
    QVERIFY(QString::fromStdU16String(f.messages.warnings[0]).contains("missing-export.reg"));

    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    testing::TestDialogDriver driver;
    f.window->Test();
    QCOMPARE(driver.dialogs, 1);
    QCOMPARE(loads, 1);
    QVERIFY(driver.world_problems.contains("missing-export.reg"));  // each run's log says so

    f.dialogs.exports_answers = {std::vector<std::filesystem::path>{}};
    Child<QAction>(f.window.get(), "registryExportsItem")->trigger();
    f.window->Test();
    QCOMPARE(driver.dialogs, 2);
    QCOMPARE(loads, 2);  // read by the run
    browse();
    QCOMPARE(loads, 2);
    QVERIFY(driver.world_problems.isEmpty());
    QCOMPARE(f.messages.warnings.size(), size_t(1));
  }

  // Without a prefix but with exports, the status bar says in one sentence
  // what a run reads; the prefix chooser says what it chooses and shows
  // hidden folders, where prefixes mostly are (~/.wine).
  void statusAndPrefixChooser() {
    testing::ScriptedMessages messages;
    testing::ScriptedChoosers choosers;
    testing::RecordingStarter starter;
    testing::ScriptedDialogs dialogs;
    EditorServices services{messages, choosers, starter, {}};
    CKestrelDlg window(services, dialogs);
    QCOMPARE(window.WorldStatus()->text(), QString("No Wine prefix (empty registry, no drives)"));
    dialogs.exports_answers = {std::vector<std::filesystem::path>{"/x/a.reg", "/x/b.reg", "/x/c.reg"}};
    Child<QAction>(&window, "registryExportsItem")->trigger();
    QCOMPARE(window.WorldStatus()->text(),
             QString("No Wine prefix: test runs read the registry from a.reg, b.reg and c.reg and find no files"));

    Child<QAction>(&window, "choosePrefixItem")->trigger();  // cancelled
    QCOMPARE(choosers.requests.back().title, QString("Choose the Wine Prefix to Test In"));

    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(".wine"));
    QString title;
    bool hidden = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll.stop();
      title = dialog->windowTitle();
      hidden = dialog->filter().testFlag(QDir::Hidden);
      dialog->reject();
    });
    poll.start();
    QtPathChoosers real;
    QVERIFY(!real.ChooseHiddenFolder(nullptr, home.path(), "Choose the Wine Prefix to Test In"));
    QCOMPARE(title, QString("Choose the Wine Prefix to Test In"));
    QVERIFY(hidden);
  }
#endif
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestWindowSettings)
#include "test_window_settings.moc"
