/*
 * Implements the undo stack commands for actions, text fields and groups. Each command starts with
 * done_ set, so the redo that QUndoStack::push makes is skipped once, since the change is already
 * in place; later redos and undos apply it. Entry and change commands call their ShowRow callback
 * after each step with the row to select. Field commands merge while their session matches.
 */
#include "editor/document_commands.h"

#include <utility>

namespace kestrel {

// --- Adding and removing ---

ActionEntryCommand::ActionEntryCommand(const QString& text, ActionsList& actions, ActionEntry entry, bool added,
                                       ShowRow show)
    : QUndoCommand(text), actions_(actions), entry_(std::move(entry)), added_(added), show_(std::move(show)) {}

// Putting the entry selects its row; taking it out passes -1, as there is no row left to select.
void ActionEntryCommand::Apply(bool put) {
  if (put) {
    actions_.PutEntry(entry_);
    show_(entry_.row);
  } else {
    actions_.TakeEntry(entry_);
    show_(-1);
  }
}

// Undoing an add takes the entry out; undoing a removal puts it back.
void ActionEntryCommand::undo() { Apply(!added_); }

void ActionEntryCommand::redo() {
  // std::exchange yields true only on the first call and clears done_, so only the push-time redo
  // is skipped.
  if (std::exchange(done_, false)) return;
  Apply(added_);
}

// --- Changes in place ---

ActionChangeCommand::ActionChangeCommand(const QString& text, ActionsList& actions, ActionChange change, ShowRow show)
    : QUndoCommand(text), actions_(actions), change_(std::move(change)), show_(std::move(show)) {}

void ActionChangeCommand::undo() {
  actions_.SetEntry(change_.before);
  show_(change_.before.row);
}

void ActionChangeCommand::redo() {
  if (std::exchange(done_, false)) return;
  actions_.SetEntry(change_.after);
  show_(change_.after.row);
}

// --- Fields ---

FieldCommand::FieldCommand(const QString& text, int field_id, QLineEdit* edit, QString before, QString after,
                           int session, SetText set_text)
    : QUndoCommand(text),
      id_(field_id),
      edit_(edit),
      before_(std::move(before)),
      after_(std::move(after)),
      session_(session),
      set_text_(std::move(set_text)) {}

// QUndoStack merges only commands with equal ids other than -1, and only FieldCommand sets an id,
// so the cast meets only another FieldCommand.
bool FieldCommand::mergeWith(const QUndoCommand* other) {
  const auto* next = static_cast<const FieldCommand*>(other);
  // A new session, after the field lost the focus, starts a separate undo step.
  if (next->session_ != session_) return false;
  after_ = next->after_;
  // Typed back to where it started: no change is left.
  setObsolete(after_ == before_);
  return true;
}

void FieldCommand::undo() {
  // edit_ is a QPointer, so once the edit has been destroyed, undo and redo do nothing.
  if (edit_) set_text_(edit_, before_);
}

void FieldCommand::redo() {
  if (std::exchange(done_, false)) return;
  if (edit_) set_text_(edit_, after_);
}

// --- Groups ---

GroupsCommand::GroupsCommand(const QString& text, State before, State after, Restore restore)
    : QUndoCommand(text), before_(std::move(before)), after_(std::move(after)), restore_(std::move(restore)) {}

// The whole state before the Groups dialog run goes back through the restore callback in one step.
void GroupsCommand::undo() { restore_(before_); }

void GroupsCommand::redo() {
  if (std::exchange(done_, false)) return;
  restore_(after_);
}

}  // namespace kestrel
