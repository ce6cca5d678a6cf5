#pragma once
// The changes an author makes to the document, as commands of the main
// window's undo stack. Each is pushed once its change has been made (the
// first redo does nothing) and holds what it takes to go back and forth.

#include <QLineEdit>
#include <QPointer>
#include <QUndoCommand>
#include <functional>

#include "document/actions_list.h"

namespace kestrel {

// Called after an undo or redo with the row to select, or -1.
using ShowRow = std::function<void(int row)>;

// Adding an action (put on redo) or removing one (taken on redo).
class ActionEntryCommand : public QUndoCommand {
 public:
  ActionEntryCommand(const QString& text, ActionsList& actions, ActionEntry entry, bool added, ShowRow show);
  void undo() override;
  void redo() override;

 private:
  void Apply(bool put);

  ActionsList& actions_;
  ActionEntry entry_;
  bool added_;
  ShowRow show_;
  bool done_ = true;
};

// An action changed in place: edited, or its row ticked or unticked.
class ActionChangeCommand : public QUndoCommand {
 public:
  ActionChangeCommand(const QString& text, ActionsList& actions, ActionChange change, ShowRow show);
  void undo() override;
  void redo() override;

 private:
  ActionsList& actions_;
  ActionChange change_;
  ShowRow show_;
  bool done_ = true;
};

// Typing in one of the window's text fields. Typing on in the same field
// joins the command, until the field loses the focus (a new `session`).
class FieldCommand : public QUndoCommand {
 public:
  using SetText = std::function<void(QLineEdit*, const QString&)>;
  FieldCommand(const QString& text, int field_id, QLineEdit* edit, QString before, QString after, int session,
               SetText set_text);
  int id() const override { return id_; }
  bool mergeWith(const QUndoCommand* other) override;
  void undo() override;
  void redo() override;

 private:
  int id_;
  QPointer<QLineEdit> edit_;
  QString before_;
  QString after_;
  int session_;
  SetText set_text_;
  bool done_ = true;
};

// One run of the Groups dialog: the groups, their checked flags and the
// show-groups setting before and after it.
class GroupsCommand : public QUndoCommand {
 public:
  struct State {
    GroupsState groups;
    bool show_groups = false;
  };
  using Restore = std::function<void(const State&)>;
  GroupsCommand(const QString& text, State before, State after, Restore restore);
  void undo() override;
  void redo() override;

 private:
  State before_;
  State after_;
  Restore restore_;
  bool done_ = true;
};

}  // namespace kestrel
