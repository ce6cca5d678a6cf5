#pragma once
// F1: a short guide to the editor, shipped inside the program, so that it
// is there without a network or an installed manual.

#include <QDialog>
#include <QString>

namespace kestrel {

// The guide as HTML.
QString HelpGuideHtml();

class CHelpDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CHelpDlg(QWidget* parent = nullptr);
};

}  // namespace kestrel
