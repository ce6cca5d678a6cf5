/*
 * Builds the row that ends an action dialog (a Group combo box, OK and Cancel) and fills the combo
 * with the groups of one kind. The widgets are parented to `dialog`, but the returned layout has
 * no parent, so the caller must place it in the dialog's layout. FillGroupChoice clears the combo
 * first, so it can be called again on the same combo.
 */
#include "editor/group_choice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/dialog_units.h"

#include "controls/qt_text.h"
#include "document/grouped_list.h"

namespace kestrel {

GroupChoiceRow MakeGroupChoiceRow(QWidget* dialog, int choice_width_dialog_units) {
  GroupChoiceRow row{};
  row.choice = new QComboBox(dialog);
  row.choice->setObjectName(QStringLiteral("groupChoice"));
  // Widths are given in dialog units, so they grow with the dialog's font.
  row.choice->setMinimumWidth(DialogUnitsX(dialog, choice_width_dialog_units));
  row.ok = new QPushButton(QStringLiteral("&OK"), dialog);
  row.ok->setObjectName(QStringLiteral("okButton"));
  // OK is the default button, so Enter accepts. Cancel is kept from becoming the default when it
  // takes focus.
  row.ok->setDefault(true);
  row.cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
  row.cancel->setObjectName(QStringLiteral("cancelButton"));
  row.cancel->setAutoDefault(false);
  for (QPushButton* button : {row.ok, row.cancel}) button->setMinimumWidth(DialogUnitsX(dialog, 50));
  auto* label = new QLabel(QStringLiteral("&Group"), dialog);
  // With the label as buddy, Alt+G moves focus to the combo.
  label->setBuddy(row.choice);
  row.ok->setToolTip(QStringLiteral("Takes the action into the plug-in, in the chosen group"));
  row.cancel->setToolTip(QStringLiteral("Closes the dialog without changing the plug-in"));
  // A layout without a parent: it is owned only once the caller adds it to another layout.
  row.layout = new QHBoxLayout;
  row.layout->addWidget(label);
  row.layout->addWidget(row.choice);
  row.layout->addStretch(1);
  row.layout->addWidget(row.ok);
  row.layout->addWidget(row.cancel);
  return row;
}

void FillGroupChoice(QComboBox* choice, const CGroupedList* list, bool registry, int group_id) {
  choice->clear();
  if (!list) return;
  // The count is asked anew on every turn, as the list answers it.
  for (int position = 0; position < list->GroupCount(); ++position) {
    const int id = list->GroupIdAt(position);
    // -1 is no group: the list could not tell one at this position.
    if (id < 0 || IsRegistryGroup(id) != registry) continue;
    // The id is stored as the item's data, which is what findData looks up below.
    choice->addItem(ToQString(list->GroupTitle(id)), id);
  }
  const int selected = choice->findData(group_id);
  // Example: ids 0, 2, 4 are listed and group_id is 6, so the first item is chosen. With no items
  // the index is -1, meaning no selection.
  choice->setCurrentIndex(selected >= 0 ? selected : (choice->count() > 0 ? 0 : -1));
}

}  // namespace kestrel
