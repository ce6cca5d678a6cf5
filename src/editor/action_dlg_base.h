#pragma once
// What the registry and file/folder action dialogs share: the group choice
// with its preselected and chosen group, the actions list it is filled from,
// and filling the controls from the action once, when first shown.

#include <QDialog>

class QComboBox;
class QShowEvent;

namespace kestrel {

class CGroupedList;
struct EditorServices;

class CActionDlgBase : public QDialog {
  Q_OBJECT

 public:
  // The group to preselect (`default_group` unless set); after OK, the group chosen.
  void SetGroupId(int group_id) { group_id_ = group_id; }
  int GroupId() const { return group_id_; }
  // Source of the group choice; not owned.
  void SetActionsList(const CGroupedList* list) { actions_list_ = list; }

 protected:
  // `registry` picks the groups offered: registry groups, or file/folder groups.
  CActionDlgBase(EditorServices& services, bool registry, int default_group, QWidget* parent);

  void showEvent(QShowEvent* event) override;
  // Fills the controls from the action, the first time the dialog is shown.
  virtual void Opening() = 0;
  // Offers the groups of the dialog's kind, the set group preselected.
  void FillGroups();
  // After the checks of OK: takes the chosen group and closes with Accepted.
  void AcceptWithGroup();

  EditorServices& services_;
  QComboBox* group_choice_ = nullptr;

 private:
  const bool registry_;
  int group_id_;
  const CGroupedList* actions_list_ = nullptr;
  bool opened_ = false;
};

}  // namespace kestrel
