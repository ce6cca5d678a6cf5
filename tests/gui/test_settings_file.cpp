// The editor's own settings file (Kestrel.conf below XDG_CONFIG_HOME) is an
// input like any other: read only when it is a regular file of sensible size.
// Anything else leaves the editor on its defaults, says so in the status bar
// and is never opened: a FIFO there would hold the editor before any window.
// The program's own services and window, offscreen.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QLabel>
#include <QSettings>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/editor_services.h"
#include "editor/kestrel_dlg.h"
#include "support/scripted_dialogs.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

// Waits on the FIFO as a writer would; `opened` tells whether a reader came.
// Released at the latest by Release().
class FifoWriter {
 public:
  explicit FifoWriter(fs::path fifo) : fifo_(std::move(fifo)) {
    thread_ = std::thread([this] {
      const int fd = ::open(fifo_.c_str(), O_WRONLY);  // blocks until a reader opens it
      if (!released_) opened_ = true;
      if (fd >= 0) ::close(fd);
    });
  }
  ~FifoWriter() { Release(); }
  bool Opened() {
    Release();
    return opened_;
  }

 private:
  void Release() {
    if (!thread_.joinable()) return;
    // Opened by nobody else: our own reader lets the writer go.
    released_ = true;
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (fd >= 0) ::close(fd);
  }

  fs::path fifo_;
  std::atomic<bool> opened_{false};
  std::atomic<bool> released_{false};
  std::thread thread_;
};

}  // namespace

class TestSettingsFile : public QObject {
  Q_OBJECT

  QTemporaryDir config_;
  fs::path file_;

 private slots:
  void initTestCase() {
    // Before any QSettings: Qt keeps the folder it finds first.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    file_ = fs::path(config_.path().toStdString()) / "Kestrel" / "Kestrel.conf";
  }

  void init() {
    std::error_code ec;
    fs::remove_all(file_.parent_path(), ec);
    fs::create_directories(file_.parent_path());
  }

  void onlyARegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");  // in the status bar; empty: settings read
    QTest::newRow("fifo") << "fifo"
                          << "is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is a folder";
    QTest::newRow("too large") << "large"
                               << "is too large";
    QTest::newRow("regular") << "regular"
                             << "";
    QTest::newRow("none yet") << "none"
                              << "";
  }

  void onlyARegularFileIsRead() {
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    std::unique_ptr<FifoWriter> writer;
    if (kind == "fifo") {
      QCOMPARE(::mkfifo(file_.c_str(), 0600), 0);
      writer = std::make_unique<FifoWriter>(file_);
    } else if (kind == "folder") {
      fs::create_directory(file_);
    } else if (kind == "large") {
      std::ofstream(file_) << "[General]\nlastFolder=/tmp\n" << std::string(2 << 20, '#') << '\n';
    } else if (kind == "regular") {
      std::ofstream(file_) << "[General]\nlastFolder=/somewhere/else\n";
    }

    QtEditorServices services;
    testing::ScriptedDialogs dialogs;
    CKestrelDlg window(services.Services(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    if (writer) QVERIFY2(!writer->Opened(), "the FIFO was opened");
    auto* label = window.findChild<QLabel*>(QStringLiteral("settingsStatus"));
    if (shown.isEmpty()) {
      QVERIFY(!label);
      QVERIFY(services.Services().settings);
      if (kind == "regular")
        QCOMPARE(services.Services().settings->value("lastFolder").toString(), QStringLiteral("/somewhere/else"));
      return;
    }
    QVERIFY(!services.Services().settings);  // the defaults, and nothing written back
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
    QVERIFY(read);
    const QString text = read->text(QAccessible::Name);
    QVERIFY2(text.startsWith(QStringLiteral("Settings not read (\"") + QString::fromStdString(file_.string()) +
                             QStringLiteral("\" ") + shown),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("): the editor starts with the defaults")), qPrintable(text));
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestSettingsFile)
#include "test_settings_file.moc"
