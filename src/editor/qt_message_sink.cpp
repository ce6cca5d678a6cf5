#include "editor/qt_message_sink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace kestrel {
namespace {

int Run(QWidget* owner, std::u16string_view text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button, QMessageBox::StandardButton escape_button = QMessageBox::NoButton) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kProgramName),
                  QString::fromUtf16(text.data(), qsizetype(text.size())), buttons, owner);
  box.setDefaultButton(default_button);
  if (escape_button != QMessageBox::NoButton) box.setEscapeButton(escape_button);
  // Each answer by a letter of its own (Save, Don't Save, Cancel; Yes, No; OK),
  // where the style has not given the buttons mnemonics of its own.
  // Discard keeps the file on disk as it is, which is what "Don't Save" says.
  if (QAbstractButton* discard = box.button(QMessageBox::Discard)) discard->setText(QStringLiteral("Do&n't Save"));
  for (QAbstractButton* button : box.buttons())
    if (!button->text().contains(u'&')) button->setText(u'&' + button->text());
  // A message during a long step shows the usual cursor over its box.
  const bool busy = QGuiApplication::overrideCursor() != nullptr;
  if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  if (busy) QGuiApplication::restoreOverrideCursor();
  return answer;
}

}  // namespace

QWidget* QtMessageSink::Owner() const { return owner_ ? owner_.data() : QApplication::activeWindow(); }

void QtMessageSink::Warning(std::u16string_view text) {
  Run(Owner(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageSink::AskYesNo(std::u16string_view text) {
  return Run(Owner(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtMessageSink::AskSaveCancel(std::u16string_view text) {
  return Run(Owner(), text, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save, QMessageBox::Cancel) ==
         QMessageBox::Save;
}

SaveChoice QtMessageSink::AskSaveDiscardCancel(std::u16string_view text) {
  switch (Run(Owner(), text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
              QMessageBox::Cancel)) {
    case QMessageBox::Save:
      return SaveChoice::kSave;
    case QMessageBox::Discard:
      return SaveChoice::kDiscard;
    default:
      return SaveChoice::kCancel;
  }
}

}  // namespace kestrel
