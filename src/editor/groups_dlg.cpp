/*
 * Edits the groups of a CGroupedList in two lists, registry groups with even ids and file/folder
 * groups with odd ids, filled once from the list on first show. Add inserts an empty editable row
 * and opens its in-place editor. GroupNameDelegate keeps the typed text and passes it, after the
 * editor has closed, to EndEditing. EndEditing checks the name and at once renames the group or
 * adds one with an id from NewGroupId. Remove also changes the list at once, so OK only copies the
 * check boxes and the "Show groups" box. SetGroupedList and SetShowGroups must be called before
 * the dialog shows, because Opening reads them once.
 */
#include "editor/groups_dlg.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/alt_keys.h"
#include "controls/dialog_units.h"
#include "document/grouped_list.h"
#include "document/input_check.h"
#include "platform/message_sink.h"
#include "platform/text.h"

namespace kestrel {
namespace {

// Holds a row's group id. A row without it is a new group not yet added to the list.
constexpr int kGroupIdRole = Qt::UserRole;

// In-place naming of a group: the typed text is not written into the row by
// the view; when the editor closes, the dialog hears the text (or that the
// edit was cancelled) and decides.
class GroupNameDelegate : public QStyledItemDelegate {
 public:
  using Ended = std::function<void(const QPersistentModelIndex&, const std::optional<QString>&)>;
  GroupNameDelegate(QObject* parent, Ended ended) : QStyledItemDelegate(parent), ended_(std::move(ended)) {
    // closeEditor fires both when an edit is committed and when it is cancelled, so Closed hears
    // every end.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) { Closed(editor); });
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The text stays unset until setModelData runs. An editor closed without committing (Escape)
    // therefore reports nullopt. The map is mutable because createEditor is const.
    editing_[editor] = Edit{QPersistentModelIndex(index), std::nullopt};
    return editor;
  }

  // Overridden so that nothing is written to the model. The row keeps its old text until
  // EndEditing decides.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    auto it = editing_.find(editor);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && it != editing_.end()) it->second.text = line->text();
  }

 private:
  struct Edit {
    QPersistentModelIndex index;
    std::optional<QString> text;
  };

  // Handled once the view is done with the editor, so a message box shown
  // then does not meet a half-closed editor.
  void Closed(QWidget* editor) {
    auto it = editing_.find(editor);
    if (it == editing_.end()) return;
    // The entry is copied out before it is erased, as the deferred call needs it afterwards.
    const Edit edit = it->second;
    editing_.erase(it);
    // The zero timer has the delegate as context, so the call is dropped if the delegate is gone
    // first. The persistent index follows its row or becomes invalid if the row is removed
    // meanwhile.
    QTimer::singleShot(0, this, [this, edit] { ended_(edit.index, edit.text); });
  }

  Ended ended_;
  mutable std::map<QWidget*, Edit> editing_;
};

QString Title(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

}  // namespace

CGroupsDlg::CGroupsDlg(MessageSink& messages, QWidget* parent) : QDialog(parent), messages_(messages) {
  setWindowTitle(QStringLiteral("Groups"));
  BuildControls();
  KeepAltKeysOutOfFields(this);
}

void CGroupsDlg::BuildControls() {
  // Index 0 is the registry box and 1 the file/folder box. The two Add and two Remove texts
  // underline different letters, so their Alt keys do not clash.
  const char* titles[2] = {"Re&gistry Groups", "&File/Folder Groups"};
  const char* add_texts[2] = {"&Add", "A&dd"};
  const char* remove_texts[2] = {"&Remove", "R&emove"};
  const char* names[2] = {"registry", "fileFolder"};
  auto* layout = new QVBoxLayout(this);
  for (int which = 0; which < 2; ++which) {
    auto* box = new QGroupBox(QString::fromLatin1(titles[which]), this);
    auto* list = new QListWidget(box);
    list->setObjectName(QString::fromLatin1(names[which]) + QStringLiteral("List"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only by clicking an already selected row or pressing the platform's edit key,
    // not by a double-click.
    list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    list->setMinimumSize(DialogUnitsX(this, 146), DialogUnitsY(this, 68));
    // The delegate is parented to its list and dies with it. The captured `which` tells EndEditing
    // which list the edit belongs to.
    list->setItemDelegate(new GroupNameDelegate(
        list, [this, which](const QPersistentModelIndex& index, const std::optional<QString>& text) {
          EndEditing(which, index, text);
        }));
    lists_[which] = list;

    add_[which] = new QPushButton(QString::fromLatin1(add_texts[which]), box);
    add_[which]->setObjectName(QString::fromLatin1(names[which]) + QStringLiteral("Add"));
    remove_[which] = new QPushButton(QString::fromLatin1(remove_texts[which]), box);
    remove_[which]->setObjectName(QString::fromLatin1(names[which]) + QStringLiteral("Remove"));
    // Off until UpdateRemoveButton finds a removable selection.
    remove_[which]->setEnabled(false);
    add_[which]->setToolTip(QStringLiteral("Adds a group and lets you name it"));
    remove_[which]->setToolTip(QStringLiteral("Removes the selected group"));
    for (QPushButton* button : {add_[which], remove_[which]}) {
      button->setAutoDefault(false);
      button->setMinimumWidth(DialogUnitsX(this, 43));
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_[which]);
    buttons->addWidget(remove_[which]);
    buttons->addStretch();
    auto* row = new QHBoxLayout(box);
    row->addWidget(list, 1);
    row->addLayout(buttons);
    layout->addWidget(box, 1);

    connect(add_[which], &QPushButton::clicked, this, [this, which] { Add(which); });
    connect(remove_[which], &QPushButton::clicked, this, [this, which] { Remove(which); });
    connect(list, &QListWidget::itemSelectionChanged, this, [this, which] { UpdateRemoveButton(which); });
  }

  show_groups_box_ = new QCheckBox(QStringLiteral("&Show groups"), this);
  show_groups_box_->setObjectName(QStringLiteral("showGroups"));
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  cancel_->setAutoDefault(false);
  for (QPushButton* button : {ok_, cancel_}) button->setMinimumWidth(DialogUnitsX(this, 50));
  ok_->setToolTip(QStringLiteral("Keeps the groups as they are now"));
  cancel_->setToolTip(QStringLiteral("Closes the dialog; groups added or removed stay"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(show_groups_box_);
  bottom->addStretch();
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  layout->addLayout(bottom);

  connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CGroupsDlg::showEvent(QShowEvent* event) {
  // Opening runs on the first show only, so showing the dialog again does not add every row twice.
  if (!opened_) {
    opened_ = true;
    Opening();
  }
  QDialog::showEvent(event);
}

void CGroupsDlg::Opening() {
  if (grouped_list_) {
    for (int p = 0; p < grouped_list_->GroupCount(); ++p) {
      const int id = grouped_list_->GroupIdAt(p);
      // The parity of the id decides the list: even goes to registry and odd to file/folder, the
      // same rule NewGroupId keeps.
      QListWidget* list = lists_[id % 2 == 0 ? 0 : 1];
      auto* item = new QListWidgetItem(Title(grouped_list_->GroupTitle(id)), list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      item->setData(kGroupIdRole, id);
      item->setCheckState(grouped_list_->GroupChecked(id) ? Qt::Checked : Qt::Unchecked);
    }
  }
  // The box starts from the value given by SetShowGroups.
  show_groups_box_->setChecked(show_groups_);
}

void CGroupsDlg::Add(int which) {
  QListWidget* list = lists_[which];
  list->setFocus();
  // The row starts empty. If its edit ends without an accepted name, EndEditing deletes it.
  auto* item = new QListWidgetItem(QString(), list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  item->setCheckState(Qt::Unchecked);
  list->scrollToItem(item);
  list->editItem(item);
}

int CGroupsDlg::NewGroupId(int which, int row) const {
  const int parity = which;  // 0: registry (even), 1: file/folder (odd)
  const QListWidget* list = lists_[which];
  // The first row has no row above it, so 0 stands in for its neighbour and 2 is tried first.
  const int previous = row > 0 ? list->item(row - 1)->data(kGroupIdRole).toInt() : 0;
  auto usable = [&](int id) {
    // The double modulo keeps the parity test right for negative ids. Requiring no items under the
    // id keeps an id from being reused while actions of a removed group still carry it.
    return ((id % 2) + 2) % 2 == parity && !grouped_list_->HasGroup(id) && grouped_list_->CountGroupItems(id) == 0;
  };
  // Example: the row above holds 4, so 6 is taken if it is free. Otherwise the scan tries 0, 2, 4…
  // for registry, or 1, 3, 5… for file/folder.
  if (usable(previous + 2)) return previous + 2;
  int id = parity;
  while (!usable(id)) id += 2;
  return id;
}

void CGroupsDlg::EndEditing(int which, const QPersistentModelIndex& index, const std::optional<QString>& text) {
  QListWidget* list = lists_[which];
  // An invalid index means the row went away while the call waited. Then only the cleanup below
  // runs.
  const int row = index.isValid() ? index.row() : -1;
  QListWidgetItem* item = row >= 0 ? list->item(row) : nullptr;
  // A cancelled edit gives an empty name and changes no group. The checks use the trimmed name,
  // but the stored title is the text as typed.
  const std::u16string name = Trim(text.value_or(QString()).toStdU16String());
  if (item && !name.empty() && grouped_list_) {
    bool duplicate = false;
    for (int r = 0; r < list->count() && !duplicate; ++r)
      duplicate = r != row && EqualsNoCase(Trim(list->item(r)->text().toStdU16String()), name);
    if (duplicate) {
      messages_.Warning(u"String already exists in the list");
    } else if (const Result<void> fits = GroupNameFits(text->toStdU16String()); !fits) {
      messages_.Warning(FromUtf8(fits.Why()));
    } else if (item->data(kGroupIdRole).isValid()) {
      // An existing row: the group takes the new name and keeps its id.
      item->setText(*text);
      grouped_list_->SetGroupTitle(item->data(kGroupIdRole).toInt(), text->toStdU16String());
    } else {
      item->setText(*text);
      list->setCurrentItem(item);
      item->setCheckState(Qt::Checked);
      // The id comes from the row above the new one, so groups added in order get neighbouring ids
      // when those are free.
      const int id = NewGroupId(which, row);
      item->setData(kGroupIdRole, id);
      // The new group is placed last in the grouped list, at position GroupCount.
      grouped_list_->AddGroup(id, grouped_list_->GroupCount(), text->toStdU16String());
      grouped_list_->SetGroupChecked(id, true);
    }
  }
  // Rows are walked from the end so that takeItem does not move rows still to be checked. This
  // removes new rows left unnamed after a cancel, a duplicate or a refused name.
  for (int r = list->count() - 1; r >= 0; --r)
    if (list->item(r)->text().isEmpty()) delete list->takeItem(r);
  list->viewport()->update();
  list->setFocus();
  // Deleted rows may have changed the selection, so the button is checked again.
  UpdateRemoveButton(which);
}

void CGroupsDlg::Remove(int which) {
  QListWidget* list = lists_[which];
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty() || !grouped_list_) return;
  // The list allows a single selection, so the first selected item is the only one.
  QListWidgetItem* item = selected.first();
  const int id = item->data(kGroupIdRole).toInt();
  // A group that still holds actions stays, in the dialog and in the list alike.
  if (grouped_list_->CountGroupItems(id) > 0) {
    messages_.Warning(
        u"Cannot remove a group which has actions associated with it.\n\nEdit/remove all actions within the "
        u"group first, and then delete the empty group.");
    return;
  }
  // The group is removed from the row and from the grouped list together, so a later Cancel does
  // not bring it back.
  delete list->takeItem(list->row(item));
  grouped_list_->RemoveGroup(id);
}

void CGroupsDlg::UpdateRemoveButton(int which) {
  const QList<QListWidgetItem*> selected = lists_[which]->selectedItems();
  // Only a single selected row other than the first can be removed. The first group of each list
  // stays.
  remove_[which]->setEnabled(selected.size() == 1 && lists_[which]->row(selected.first()) != 0);
}

void CGroupsDlg::Ok() {
  show_groups_ = show_groups_box_->isChecked();
  if (grouped_list_) {
    // Only check states are written on OK; a Cancel leaves them as they were. Rows without an id
    // are skipped, although new groups were already added as checked in EndEditing.
    for (QListWidget* list : lists_)
      for (int r = 0; r < list->count(); ++r) {
        const QVariant id = list->item(r)->data(kGroupIdRole);
        if (id.isValid()) grouped_list_->SetGroupChecked(id.toInt(), list->item(r)->checkState() == Qt::Checked);
      }
  }
  accept();
}

}  // namespace kestrel
