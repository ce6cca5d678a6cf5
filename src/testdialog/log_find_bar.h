#pragma once
// The Find bar below the test log: a text to look for, Next and Previous, and
// a note when the text is not in the log. Searches ignore case and go round
// the end of the log; what is found is selected in the view and scrolled to.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel {

class CLogView;

class CLogFindBar : public QWidget {
  Q_OBJECT

 public:
  CLogFindBar(CLogView* view, QWidget* parent);

  // Shows the bar and puts the focus into its text, all of it selected.
  void Open();
  // Searches from the view's selection; false when the text is not there
  // (the note says so) or nothing is to be found.
  bool FindNext();
  bool FindPrevious();

  QLineEdit* FindEdit() const { return edit_; }
  QLabel* Note() const { return note_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Find(bool backward);

  CLogView* view_;
  QLineEdit* edit_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* previous_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace kestrel
