// The Problems list of the main window, offscreen: hidden while the plug-in
// has no problem, updated after every change, entries with their severity
// icons, a double-click selects the action's row, a suggested text replaces
// the action, and Save still saves a plug-in with warnings.

#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QSplitter>

#include <sstream>

#include "editor/problems_list.h"
#include "lint/lint_report.h"
#include "lint/plugin_lint.h"
#include "platform/text.h"
#include "support/example_plugin.h"
#include "support/window_fixture.h"

namespace kestrel {

using testing::Child;
using testing::WindowFixture;

namespace {

REGACTION Reg(const char16_t* text) {
  REGACTION r;
  ParseRegAction(text, r);
  return r;
}

QStringList Entries(WindowFixture& f) {
  QStringList out;
  for (int i = 0; i < f.window->Problems().Entries()->count(); ++i)
    out << f.window->Problems().Entries()->item(i)->text();
  return out;
}

// Waits for the check that follows a change to be shown.
QStringList SettledEntries(WindowFixture& f) {
  if (!QTest::qWaitFor([&] { return !f.window->ProblemsPending(); }, 10000)) return {"still checking"};
  return Entries(f);
}

// Many actions that each have a problem, to keep the checker busy a while.
std::string ManyProblems(int count, const char* key) {
  std::string text = "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=R<1>";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i);
  text += "\r\n[REGISTRY]\r\n";
  for (int i = 0; i < count; ++i) text += std::to_string(i) + "=DELKEY=HKLM\\Software\\" + key + std::to_string(i) + "\r\n";
  return text;
}

bool SameIcon(const QIcon& icon, QStyle::StandardPixmap standard) {
  const QIcon expected = QApplication::style()->standardIcon(standard);
  return !icon.isNull() && icon.pixmap(16).toImage() == expected.pixmap(16).toImage();
}

int EntryOf(WindowFixture& f, const char* check) {
  const auto& problems = f.window->Problems().Problems();
  for (size_t i = 0; i < problems.size(); ++i)
    if (problems[i].problem.check == check) return int(i);
  return -1;
}

// The problems as the command prints them.
std::string Gcc(const LintProblems& problems) {
  std::ostringstream out;
  WriteGccProblems(out, "p.cln", problems);
  return out.str();
}

std::string Gcc(const std::vector<DocumentProblem>& problems) {
  LintProblems plain;
  for (const DocumentProblem& p : problems) plain.push_back(p.problem);
  return Gcc(plain);
}

const char kHeader[] = "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n";

}  // namespace

class TestProblemsList : public QObject {
  Q_OBJECT

 private slots:
  void hiddenWhileThereIsNothingToSay() {
    WindowFixture f;
    QCOMPARE(SettledEntries(f), QStringList());
    QVERIFY(!f.window->Problems().isVisible());
    // Below the actions list, in a pane of its own.
    auto* panes = Child<QSplitter>(f.window.get(), "actionsAndProblems");
    QCOMPARE(panes->indexOf(&f.window->Problems()), 1);

    f.window->ReadFile(f.Write("p.cln", testing::kExamplePlugin));
    QCOMPARE(SettledEntries(f), QStringList());
    QVERIFY(!f.window->Problems().isVisible());
  }

  void followsEveryChange() {
    WindowFixture f;
    f.dialogs.registry_answers.push_back(RegistryActionChoice{Reg(u"DELKEY=HKCU\\Software\\Example"), 0});
    f.Button("addRegistryButton")->click();
    QCOMPARE(SettledEntries(f),
             QStringList({"Description is empty: the editor refuses the file (\"Error reading file\") [header]",
                          "action \"DELKEY=HKCU\\Software\\Example\" in \"Registry Actions\": \"HKCU\" is not a "
                          "root the test run knows (HKEY_CLASSES_ROOT, "
                          "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS); write HKEY_CURRENT_USER "
                          "[unknown-root]"}));
    QVERIFY(f.window->Problems().isVisible());
    const QListWidget* entries = f.window->Problems().Entries();
    QVERIFY(SameIcon(entries->item(0)->icon(), QStyle::SP_MessageBoxCritical));

    QTest::keyClicks(f.Edit("descriptionEdit"), "Removes the example's traces");
    QCOMPARE(SettledEntries(f).size(), 1);

    // Unticking the row: the group no longer names it, so the run would skip it.
    f.List().SetRowChecked(0, false);
    QVERIFY(SettledEntries(f).join('\n').contains("[ungrouped-action]"));
    const int ungrouped = EntryOf(f, "ungrouped-action");
    QVERIFY(SameIcon(entries->item(ungrouped)->icon(), QStyle::SP_MessageBoxWarning));
    f.List().SetRowChecked(0, true);
    QCOMPARE(SettledEntries(f).size(), 1);
  }

  void doubleClickSelectsTheActionAndTheSuggestionReplacesIt() {
    WindowFixture f;
    f.window->ReadFile(f.Write(
        "p.cln",
        "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[REG_OPTION]\r\n0=R<1>0,1\r\n[REGISTRY]\r\n"
        "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n1=DELKEY=HKLM\\Software\\Example\r\n"));
    QCOMPARE(SettledEntries(f).size(), 1);
    QListWidget* entries = f.window->Problems().Entries();
    auto* use = Child<QPushButton>(&f.window->Problems(), "useReplacementButton");
    QVERIFY(!use->isVisible());

    f.List().SelectRow(-1);
    const QRect place = entries->visualItemRect(entries->item(0));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(f.List().SelectedRow(), f.List().FindItemData(1));
    QVERIFY(use->isVisible());
    QCOMPARE(use->text(), QString("Use DELKEY=HKEY_LOCAL_MACHINE\\Software\\Example"));

    f.window->Document().modified = false;
    use->click();
    QCOMPARE(f.window->Document().actions[1].text, std::u16string(u"DELKEY=HKEY_LOCAL_MACHINE\\Software\\Example"));
    QVERIFY(f.window->Document().modified);
    QCOMPARE(SettledEntries(f), QStringList());
    QVERIFY(!f.window->Problems().isVisible());
  }

  void aSuggestionForAnEarlierTextIsNotPutIn() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", ManyProblems(2, "A")));
    QCOMPARE(SettledEntries(f).size(), 2);
    auto* use = Child<QPushButton>(&f.window->Problems(), "useReplacementButton");
    f.window->Problems().Entries()->setCurrentRow(1);
    QCOMPARE(use->text(), QString("Use DELKEY=HKEY_LOCAL_MACHINE\\Software\\A1"));

    // The action changes; the list still shows what was checked before.
    f.List().SelectRow(f.List().FindItemData(1));
    const std::optional<EditRequest> request = f.window->Actions().BeginEdit();
    QVERIFY(request);
    QVERIFY(f.window->Actions().EditAction(*request, Reg(u"DELKEY=HKLM\\Software\\B"), request->group_id));
    QVERIFY(f.window->ProblemsPending());
    use->click();
    QCOMPARE(f.window->Document().actions[1].text, std::u16string(u"DELKEY=HKLM\\Software\\B"));

    // Once checked again, the suggestion is for the new text.
    QCOMPARE(SettledEntries(f).size(), 2);
    f.window->Problems().Entries()->setCurrentRow(1);
    QCOMPARE(use->text(), QString("Use DELKEY=HKEY_LOCAL_MACHINE\\Software\\B"));
  }

  void onlyTheNewestStateIsShown() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", ManyProblems(3000, "A")));
    // Changes in a burst, each before the last one's check is done.
    for (const char* text : {"x", "y", ""}) {
      f.Edit("descriptionEdit")->setText(text);
      QTest::qWait(1);
    }
    // The empty description of the last change is an error again.
    const QStringList shown = SettledEntries(f);
    QVERIFY(shown.size() > 3000);
    QVERIFY(shown.join('\n').contains("[header]"));
    // What the window checks at once, here, agrees with what came back.
    f.window->UpdateProblems();
    QCOMPARE(Entries(f), shown);

    // A document read while the last one is being checked shows nothing of it.
    f.Edit("descriptionEdit")->setText("x");
    f.window->ReadFile(f.Write("q.cln", ManyProblems(1, "B")));
    QCOMPARE(SettledEntries(f).size(), 1);
    QCOMPARE(f.window->Problems().Problems()[0].action_text, std::u16string(u"DELKEY=HKLM\\Software\\B0"));
  }

  // For a file as opened, the list says what `kestrel-cli lint` says of it:
  // the same checks, texts and lines, each tied to the action of its key.
  void listAndCommandAgree_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("sound") << QByteArray(testing::kExamplePlugin);
    QTest::newRow("mistyped verb") << QByteArray(kHeader) +
                                          "[REG_OPTION]\r\n0=R<1>0,1\r\n[REGISTRY]\r\n"
                                          "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n"
                                          "1=REMOVEKEY=HKEY_CURRENT_USER\\Software\\ExampleEditor\r\n";
    QTest::newRow("saving puts it right") << QByteArray(kHeader) +
                                                 "[REG_OPTION]\r\n0=R<1>0,02\r\n[REGISTRY]\r\n"
                                                 "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n"
                                                 "1=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n"
                                                 "1=DELKEY=HKEY_CURRENT_USER\\Software\\B\r\n"
                                                 "3=DELKEY=HKEY_CURRENT_USER\\Software\\C\r\n";
    QTest::newRow("header and misfiled") << QByteArray(
        "[Settings]\r\nDescription=\"d\"\r\nProvider=p\r\nVersion=1\r\nHIDEOPTION=1x\r\n[DISK_OPTION]\r\n"
        "0=F<1>0,1\r\n[DISK]\r\n0=DELKEY=HKLM\\Software\\A\r\n1=C:\\Users\\bob\\AppData\\Local\\X\\*.log\r\n"
        "[DISK]\r\n2=C:\\Temp\\*.tmp\r\n");
  }

  void listAndCommandAgree() {
    QFETCH(QByteArray, text);
    WindowFixture f;
    const QString path = f.Write("p.cln", text.toStdString());
    QVERIFY(f.window->ReadFile(path));
    SettledEntries(f);
    const std::vector<DocumentProblem>& shown = f.window->Problems().Problems();
    QCOMPARE(Gcc(shown), Gcc(LintFile(path.toStdString()).problems));
    // A problem of an action the editor read is tied to it (one after a key
    // gap stands on no action).
    for (const DocumentProblem& p : shown) {
      if (p.action_index < 0) continue;
      const ACTION& action = f.window->Document().actions[size_t(p.action_index)];
      QCOMPARE(std::u16string(p.problem.section), std::u16string(action.kind == kRegistryKind ? u"REGISTRY" : u"DISK"));
      QCOMPARE(p.problem.key, FormatDecimal(action.number));
    }
    // What the window checks at once agrees with what came back.
    f.window->UpdateProblems();
    QCOMPARE(Gcc(f.window->Problems().Problems()), Gcc(LintFile(path.toStdString()).problems));
  }

  // A mistyped verb, which the editor reads as a file/folder action: its
  // suggestion makes it the registry action meant.
  void aMistypedVerbIsShownAndItsSuggestionPutIn() {
    WindowFixture f;
    f.window->ReadFile(f.Write("p.cln", std::string(kHeader) +
                                            "[REG_OPTION]\r\n0=R<1>0,1\r\n[REGISTRY]\r\n"
                                            "0=DELKEY=HKEY_CURRENT_USER\\Software\\A\r\n"
                                            "1=DELKY=HKEY_CURRENT_USER\\Software\\ExampleEditor\r\n"));
    QCOMPARE(SettledEntries(f),
             QStringList({"action \"DELKY=HKEY_CURRENT_USER\\Software\\ExampleEditor\" in \"File/Folder Actions\" "
                          "(line 9): DELKY is not a registry verb (DELVAL, DELKEY, DELLIST, DELKLIST, "
                          "EMPTYKEY); write DELKEY [unknown-verb]"}));
    const int index = f.window->Problems().Problems()[0].action_index;
    QCOMPARE(f.window->Document().actions[size_t(index)].text,
             std::u16string(u"DELKY=HKEY_CURRENT_USER\\Software\\ExampleEditor"));
    auto* use = Child<QPushButton>(&f.window->Problems(), "useReplacementButton");
    f.window->Problems().Entries()->setCurrentRow(0);
    QCOMPARE(use->text(), QString("Use DELKEY=HKEY_CURRENT_USER\\Software\\ExampleEditor"));
    use->click();
    QCOMPARE(f.window->Document().actions[size_t(index)].text,
             std::u16string(u"DELKEY=HKEY_CURRENT_USER\\Software\\ExampleEditor"));
    QCOMPARE(f.window->Document().actions[size_t(index)].kind, kRegistryKind);
    const int row = f.List().FindItemData(index);
    QCOMPARE(f.List().GetItemGroup(row), kDefaultRegistryGroup);
    // Now the plug-in as a save would write it: the action is a registry
    // action in the registry default group, where no group line names it.
    QCOMPARE(SettledEntries(f), QStringList());
    // Undone, it is the line read again.
    f.window->UndoStack().undo();
    QCOMPARE(f.window->Document().actions[size_t(index)].text,
             std::u16string(u"DELKY=HKEY_CURRENT_USER\\Software\\ExampleEditor"));
  }

  void closingWhileCheckingIsSafe() {
    auto f = std::make_unique<WindowFixture>();
    f->window->ReadFile(f->Write("p.cln", ManyProblems(5000, "A")));
    QVERIFY(f->window->ProblemsPending());
    QTest::qWait(1);  // the check under way
    const PluginDocument read = f->window->Document();
    f->window.reset();  // waits for the checker, drops its answer
    QCOMPARE(read.actions.size(), size_t(5000));
  }

  void saveDoesNotRefuseWarnings() {
    WindowFixture f;
    f.window->ReadFile(f.Write(
        "p.cln",
        "[Settings]\r\nDescription=d\r\nProvider=p\r\nVersion=1\r\n[DISK_OPTION]\r\n0=F<1>0\r\n[DISK]\r\n"
        "0=C:\\Users\\bob\\AppData\\Roaming\\Example\\*.log\r\n"));
    QCOMPARE(SettledEntries(f).size(), 1);
    QCOMPARE(f.window->Problems().Problems()[0].problem.check, std::string("user-specific-path"));
    f.choosers.answers.push_back(f.Path("saved.cln"));
    f.window->SaveAs();
    QVERIFY(f.Read("saved.cln").find("C:\\Users\\bob") != std::string::npos);
    QVERIFY(f.messages.warnings.empty());
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestProblemsList)
#include "test_problems_list.moc"
