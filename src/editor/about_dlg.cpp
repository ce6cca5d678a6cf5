/*
 * Builds the About box: the application icon, the name and version, a one-line description and an
 * OK button that accepts the dialog, laid out in a grid.
 */
#include "editor/about_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/dialog_units.h"
#include "kestrel_version.h"

namespace kestrel {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Kestrel"));
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  // The icon is sized 20 dialog units on each side.
  const int icon_size = DialogUnitsY(this, 20);
  icon->setPixmap(QApplication::windowIcon().pixmap(icon_size, icon_size));
  icon->setFixedSize(icon_size, icon_size);
  auto* name = new QLabel(QStringLiteral("Kestrel, Version " KESTREL_VERSION), this);
  name->setObjectName(QStringLiteral("aboutVersion"));
  auto* line = new QLabel(QStringLiteral("Writes cleaner plug-ins and shows what they would delete."), this);
  line->setObjectName(QStringLiteral("aboutLine"));
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  ok->setMinimumWidth(DialogUnitsX(this, 50));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  // The icon spans the name and description rows and is aligned to the top.
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(name, 0, 1);
  layout->addWidget(line, 1, 1);
  layout->addWidget(ok, 2, 1, Qt::AlignRight);
  layout->setColumnStretch(1, 1);
  // The fixed-size constraint gives the dialog its layout's size and keeps it from being resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kestrel
