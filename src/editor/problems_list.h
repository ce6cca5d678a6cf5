#pragma once
// The Problems list below the actions list: what the checker finds in the
// plug-in a save would write, one entry per problem with its severity icon.
// Double-clicking an entry asks for its action's row; an entry with a
// suggested text for its action offers it ("Use ..."). Hidden while empty.

#include <QWidget>
#include <vector>

#include "lint/document_lint.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kestrel {

class CProblemsList : public QWidget {
  Q_OBJECT

 public:
  explicit CProblemsList(QWidget* parent = nullptr);

  void SetProblems(std::vector<DocumentProblem> problems);
  const std::vector<DocumentProblem>& Problems() const { return problems_; }
  QListWidget* Entries() const { return entries_; }

 signals:
  // The author wants to see the action at this index of the document.
  void ActionChosen(int action_index);
  // The author takes the suggested text for the action at this index, which
  // had the text `checked` when the suggestion was made.
  void ReplacementChosen(int action_index, const QString& checked, const QString& text);

 private:
  void CurrentChanged();
  void UseReplacement();
  const DocumentProblem* Current() const;

  std::vector<DocumentProblem> problems_;
  QListWidget* entries_ = nullptr;
  QPushButton* use_button_ = nullptr;
  QAction* use_item_ = nullptr;  // the same in the context menu
};

}  // namespace kestrel
