// Every window's mnemonics: each button, check box, labelled field, group box
// and menu has one, no two share a letter within a window (or within one
// menu), and Alt with a letter never types into a field, whether a mnemonic
// takes it or not.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <map>

#include "editor/about_dlg.h"
#include "editor/add_disk_action_dlg.h"
#include "editor/add_reg_action_dlg.h"
#include "editor/groups_dlg.h"
#include "editor/help_dlg.h"
#include "editor/registry_exports_dlg.h"
#include "support/dialog_fixture.h"
#include "support/window_fixture.h"
#include "testdialog/run_dialog.h"

namespace kestrel {

namespace {

// The letter after a single "&", lower case; null when there is none.
QChar Mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// Problems with the mnemonics of `window` and of its menus, one per line;
// empty when every part has its own letter.
QStringList MnemonicProblems(QWidget* window) {
  QStringList problems;
  std::map<QChar, QString> taken;
  const auto take = [&](const QString& text, const QString& what) {
    const QChar letter = Mnemonic(text);
    if (letter.isNull()) {
      problems << what + " \"" + text + "\" has no mnemonic";
    } else if (auto [at, fresh] = taken.emplace(letter, text); !fresh) {
      problems << QString("\"%1\" and \"%2\" share %3").arg(at->second, text, letter);
    }
  };
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty() || button->objectName().startsWith("qt_")) continue;
    take(button->text(), "button");
  }
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->buddy()) take(label->text(), "label");
  for (QGroupBox* box : window->findChildren<QGroupBox*>())
    if (!box->title().isEmpty() && box->title().contains(u'&')) take(box->title(), "group box");
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    for (QAction* menu_item : bar->actions()) {
      take(menu_item->text(), "menu");
      std::map<QChar, QString> in_menu;
      for (QAction* item : menu_item->menu()->actions()) {
        if (item->isSeparator()) continue;
        const QChar letter = Mnemonic(item->text());
        if (letter.isNull()) {
          problems << "menu entry \"" + item->text() + "\" has no mnemonic";
        } else if (auto [at, fresh] = in_menu.emplace(letter, item->text()); !fresh) {
          problems << QString("menu entries \"%1\" and \"%2\" share %3").arg(at->second, item->text(), letter);
        }
      }
    }
  }
  return problems;
}

}  // namespace

class TestMnemonics : public QObject {
  Q_OBJECT

 private slots:
  void everyWindowHasItsOwnLetters() {
    testing::WindowFixture f;
    QCOMPARE(MnemonicProblems(f.window.get()), QStringList());

    testing::DialogFixture d;
    CAddRegActionDlg registry(d.services);
    QCOMPARE(MnemonicProblems(&registry), QStringList());
    CAddDiskActionDlg disk(d.services);
    QCOMPARE(MnemonicProblems(&disk), QStringList());
    CGroupsDlg groups(d.messages);
    QCOMPARE(MnemonicProblems(&groups), QStringList());
    CAboutDlg about;
    QCOMPARE(MnemonicProblems(&about), QStringList());
    CRegistryExportsDlg exports(d.services, {});
    QCOMPARE(MnemonicProblems(&exports), QStringList());
    CTestResults results;
    CTestDlg test(nullptr, d.choosers, d.messages, results, "/p.cln", QString(), {});
    QCOMPARE(MnemonicProblems(&test), QStringList());
    CHelpDlg help;
    QCOMPARE(MnemonicProblems(&help), QStringList());
  }

  // Every push button of every window says what it does.
  void everyButtonHasATooltip() {
    testing::WindowFixture f;
    testing::DialogFixture d;
    CAddRegActionDlg registry(d.services);
    CAddDiskActionDlg disk(d.services);
    CGroupsDlg groups(d.messages);
    CRegistryExportsDlg exports(d.services, {});
    CTestResults results;
    CTestDlg test(nullptr, d.choosers, d.messages, results, "/p.cln", QString(), {});
    CHelpDlg help;
    QStringList bare;
    for (QWidget* window : std::initializer_list<QWidget*>{f.window.get(), &registry, &disk, &groups, &exports, &test, &help})
      for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->toolTip().isEmpty()) bare << window->metaObject()->className() + QString(": ") + button->text();
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(" | ")));
  }

  // The registry dialog opens on the key path; Tab goes from it to the
  // action; Alt+K is the key path, Alt+R the root, Alt+G the group. In the
  // file/folder dialog Alt+M chooses matching files and goes into the pattern.
  void actionDialogsKeyboard() {
    testing::DialogFixture d;
    CAddRegActionDlg registry(d.services);
    registry.show();
    QVERIFY(QTest::qWaitForWindowActive(&registry));
    auto* key = testing::Child<QLineEdit>(&registry, "keyEdit");
    QCOMPARE(QApplication::focusWidget(), key);
    QTest::keyClicks(key, "Software\\Example");  // the action's options open with a key
    QTest::keyClick(key, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("deleteKeyRadio"));
    const std::pair<Qt::Key, const char*> letters[] = {
        {Qt::Key_R, "rootChoice"}, {Qt::Key_K, "keyEdit"}, {Qt::Key_G, "groupChoice"}};
    for (const auto& [letter, name] : letters) {
      QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
    }
    registry.reject();

    CAddDiskActionDlg disk(d.services);
    disk.show();
    QVERIFY(QTest::qWaitForWindowActive(&disk));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("patternEdit"));
    QVERIFY(testing::Child<QRadioButton>(&disk, "matchingFilesRadio")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("groupChoice"));
  }

  // Alt+letter goes to the mnemonic, or nowhere: the field keeps its text.
  void altLettersNeverType() {
    testing::WindowFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QLineEdit* provider = f.Edit("providerEdit");
    provider->setText("Ann");
    provider->setFocus();
    QTest::keyClick(provider, Qt::Key_Q, Qt::AltModifier);  // no mnemonic takes Q
    QCOMPARE(provider->text(), QString("Ann"));
    QTest::keyClick(provider, Qt::Key_R, Qt::AltModifier);  // "Ve&rsion": the focus moves on
    QCOMPARE(provider->text(), QString("Ann"));
    QCOMPARE(QApplication::focusWidget(), f.Edit("versionEdit"));
    QTest::keyClick(f.Edit("versionEdit"), Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(f.Edit("versionEdit"), Qt::Key_X);  // plain letters still type
    QVERIFY(f.Edit("versionEdit")->text().endsWith("x"));
    QVERIFY(!f.Edit("versionEdit")->text().contains("q"));

    testing::DialogFixture d;
    CAddRegActionDlg registry(d.services);
    registry.show();
    QVERIFY(QTest::qWaitForWindowActive(&registry));
    auto* key = testing::Child<QLineEdit>(&registry, "keyEdit");
    key->setFocus();
    QTest::keyClick(key, Qt::Key_J, Qt::AltModifier);
    QCOMPARE(key->text(), QString());
  }
};

}  // namespace kestrel

QTEST_MAIN(kestrel::TestMnemonics)
#include "test_mnemonics.moc"
