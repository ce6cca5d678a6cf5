/*
 * Installs one AltKeyFilter on the window and on every widget below it, and adds widgets as they
 * become children. The filter is parented to the window and so deleted with it. Only key presses
 * that reach a text field are examined: line edits, text edits, spin boxes and combo boxes. Of
 * those, a press with Alt, without Ctrl or Meta, whose text starts with a printable character is
 * eaten.
 */
#include "controls/alt_keys.h"

#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kestrel {
namespace {

bool IsTextField(const QObject* object) {
  return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object) ||
         qobject_cast<const QTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
         qobject_cast<const QComboBox*>(object);
}

class AltKeyFilter : public QObject {
 public:
  explicit AltKeyFilter(QWidget* window) : QObject(window) { Watch(window); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      // Fields made later (and the line edit inside a combo box) are watched too.
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
        Watch(child);
    } else if (event->type() == QEvent::KeyPress && IsTextField(watched)) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const Qt::KeyboardModifiers mods = key->modifiers();
      // Returning true ends the event, so the field never inserts the character. Keys with no
      // text, such as Alt with an arrow, go on to the field.
      if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) && !key->text().isEmpty() &&
          key->text().at(0).isPrint())
        return true;
    }
    // Every other event, on any watched widget, passes on unchanged.
    return false;
  }

 private:
  // Watches the object and, recursively, each widget child it already has; later children arrive
  // through ChildAdded.
  void Watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
      if (child->isWidgetType()) Watch(child);
  }
};

}  // namespace

void KeepAltKeysOutOfFields(QWidget* window) { new AltKeyFilter(window); }

}  // namespace kestrel
