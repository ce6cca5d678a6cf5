// Starting the desktop's text editor: the Exec value of its desktop entry
// turned into a program and arguments for one file, and the ways tried in
// turn, each of them named when none starts.

#include <QTemporaryDir>
#include <QtTest>

#include "editor/text_editor.h"
#include "support/recording_starter.h"

namespace kestrel {

class TestTextEditor : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives an Exec value and the expected program followed by its arguments. An empty list
  // means LaunchFromExec returns nothing.
  void launchFromExec_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("launch");  // program, then arguments; empty: none
    // The file name contains a space, yet it must always arrive as one argument.
    const QString file = QStringLiteral("/home/u/my plug.cln");
    QTest::newRow("url list") << "gedit %U" << QStringList{"gedit", file};
    QTest::newRow("options first") << "gnome-text-editor --new-window %F"
                                   << QStringList{"gnome-text-editor", "--new-window", file};
    // A quoted program keeps its space and loses the quotes.
    QTest::newRow("quoted program") << "\"/opt/My Editor/ed\" -x %f" << QStringList{"/opt/My Editor/ed", "-x", file};
    // %i, %c and %k are removed and leave no argument behind.
    QTest::newRow("icon and name codes dropped") << "kate -b %U %i %c %k" << QStringList{"kate", "-b", file};
    QTest::newRow("no code: file appended") << "mousepad" << QStringList{"mousepad", file};
    QTest::newRow("escapes inside quotes")
        << "sh -c \"echo \\\"\\$x\\\\\" %f" << QStringList{"sh", "-c", "echo \"$x\\", file};
    // %% gives a single %.
    QTest::newRow("percent") << "tool --ratio=100%% %f" << QStringList{"tool", "--ratio=100%", file};
    QTest::newRow("code inside an argument") << "tool --file=%f" << QStringList{"tool", "--file=" + file};
    // Only the first file code takes the file; the later %F is dropped.
    QTest::newRow("file only once") << "tool %f %F" << QStringList{"tool", file};
    QTest::newRow("unterminated quote") << "\"tool %f" << QStringList{};
    QTest::newRow("empty") << "  " << QStringList{};
  }
  void launchFromExec() {
    QFETCH(QString, exec);
    QFETCH(QStringList, launch);
    const auto got = LaunchFromExec(exec, QStringLiteral("/home/u/my plug.cln"));
    QCOMPARE(got ? QStringList{got->program} + got->arguments : QStringList{}, launch);
  }

  // xdg-mime answers ed.desktop, whose Exec line "ed --new %F" gives the launch. "ed" is found in
  // installed as /usr/bin/ed. Exactly one program runs (the query) and exactly one starts, so
  // xdg-open is not tried.
  void startsTheDefaultTextApplication() {
    QTemporaryDir dir;
    QFile desktop(dir.filePath("ed.desktop"));
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nName=Ed\nExec=ed --new %F\n");
    desktop.close();
    testing::RecordingStarter programs;
    programs.installed = {{"xdg-mime", "/usr/bin/xdg-mime"}, {"ed", "/usr/bin/ed"}, {"xdg-open", "/usr/bin/xdg-open"}};
    programs.outputs["/usr/bin/xdg-mime"] = "ed.desktop\n";
    programs.desktop_files["ed.desktop"] = desktop.fileName();

    const TextEditorStart start = OpenInTextEditor(programs, "/home/u/a b.cln");
    QVERIFY(start.started);
    QCOMPARE(programs.runs.size(), size_t(1));
    QCOMPARE(programs.runs[0].arguments, QStringList({"query", "default", "text/plain"}));
    QCOMPARE(programs.started.size(), size_t(1));
    QCOMPARE(programs.started[0].program, QString("/usr/bin/ed"));
    QCOMPARE(programs.started[0].arguments, QStringList({"--new", "/home/u/a b.cln"}));
  }

  // Each way that fails is named, in the order tried; xdg-open comes last.
  void namesWhatWasTried_data() {
    QTest::addColumn<QStringList>("installed");  // programs found in PATH
    // Null means no output is scripted for xdg-mime, which then counts as failing; "\n" means it
    // printed no name.
    QTest::addColumn<QByteArray>("answer");      // what xdg-mime prints; null: it fails
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("tried");
    QTest::newRow("nothing installed") << QStringList() << QByteArray() << false
        << QStringList{"xdg-mime, to find the default application for text/plain: not found in PATH",
                       "xdg-open: not found in PATH"};
    QTest::newRow("xdg-mime fails") << QStringList{"xdg-mime"} << QByteArray() << false
        << QStringList{"/usr/bin/xdg-mime query default text/plain: failed", "xdg-open: not found in PATH"};
    QTest::newRow("no default") << QStringList{"xdg-mime"} << QByteArray("\n") << false
        << QStringList{"/usr/bin/xdg-mime query default text/plain: no application named",
                       "xdg-open: not found in PATH"};
    // The desktop file is missing, so that way fails and xdg-open, being installed, starts. The
    // result is started, with only the failed way in tried.
    QTest::newRow("no desktop file") << QStringList{"xdg-mime", "xdg-open"} << QByteArray("gone.desktop") << true
        << QStringList{"gone.desktop, the default application for text/plain: its desktop file was not found"};
    // The desktop file is found but ed is not installed, and xdg-open then fails to start. DESKTOP
    // is replaced by the file's path before comparing.
    QTest::newRow("program missing, xdg-open does not start") << QStringList{"xdg-mime", "xdg-open"}
        << QByteArray("ed.desktop") << false
        << QStringList{"ed (from DESKTOP): not found in PATH", "/usr/bin/xdg-open: did not start"};
  }
  void namesWhatWasTried() {
    QFETCH(QStringList, installed);
    QFETCH(QByteArray, answer);
    QFETCH(bool, started);
    QFETCH(QStringList, tried);
    QTemporaryDir dir;
    QFile desktop(dir.filePath("ed.desktop"));
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nExec=ed %f\n");
    desktop.close();
    testing::RecordingStarter programs;
    // Every installed name resolves to /usr/bin/<name>.
    for (const QString& name : installed) programs.installed[name] = "/usr/bin/" + name;
    if (!answer.isNull()) programs.outputs["/usr/bin/xdg-mime"] = answer;
    programs.desktop_files["ed.desktop"] = desktop.fileName();
    // Only this row makes xdg-open fail to start.
    if (QTest::currentDataTag() == QByteArray("program missing, xdg-open does not start"))
      programs.failing.insert("/usr/bin/xdg-open");

    const TextEditorStart start = OpenInTextEditor(programs, "/p.cln");
    QCOMPARE(start.started, started);
    tried.replaceInStrings("DESKTOP", desktop.fileName());
    QCOMPARE(start.tried, tried);
    // The failure message opens with a fixed sentence and names every way that was tried.
    if (!started) {
      const QString message = TextEditorFailure(start);
      QVERIFY(message.startsWith("No text editor could be started to view the plug-in."));
      for (const QString& way : tried) QVERIFY(message.contains(way));
    }
  }

  void desktopEntryExec() {
    const QString text = QStringLiteral(
        "[Desktop Action new]\nExec=wrong %U\n\n"
        "[Desktop Entry]\nName=Editor\nExecutable=no\nExec = my\\seditor \\\\x \\\"q\\\" %U\nTryExec=x\n"
        "[Other]\nExec=later\n");
    QCOMPARE(DesktopEntryExec(text), QString("my editor \\x \\\"q\\\" %U"));
    // With no Exec key the result is an empty string.
    QCOMPARE(DesktopEntryExec(QStringLiteral("[Desktop Entry]\nName=x\n")), QString());
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestTextEditor)
#include "test_text_editor.moc"
