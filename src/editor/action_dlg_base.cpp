/*
 * Runs Opening on the first show only; FillGroups offers the groups of the dialog's kind, and
 * AcceptWithGroup records the chosen group before accepting.
 */
#include "editor/action_dlg_base.h"

#include <QComboBox>

#include "editor/group_choice.h"

namespace kestrel {

CActionDlgBase::CActionDlgBase(EditorServices& services, bool registry, int default_group, QWidget* parent)
    : QDialog(parent), services_(services), registry_(registry), group_id_(default_group) {}

void CActionDlgBase::showEvent(QShowEvent* event) {
  if (!opened_) {
    opened_ = true;
    Opening();
  }
  QDialog::showEvent(event);
}

void CActionDlgBase::FillGroups() { FillGroupChoice(group_choice_, actions_list_, registry_, group_id_); }

void CActionDlgBase::AcceptWithGroup() {
  // With nothing chosen, the preselected group is kept.
  if (group_choice_->currentIndex() >= 0) group_id_ = group_choice_->currentData().toInt();
  accept();
}

}  // namespace kestrel
