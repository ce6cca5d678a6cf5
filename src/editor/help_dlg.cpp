/*
 * Shows a guide to the editor, kept in the program as one HTML string, in a read-only text browser
 * with a single Close button. HelpGuideHtml is a free function, so the guide's text can be had
 * without building the dialog. The constructor builds the whole dialog, and CHelpDlg keeps no
 * state of its own.
 */
#include "editor/help_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "controls/dialog_units.h"

namespace kestrel {

// The menu names and keys in the guide are plain text, and nothing here ties them to the real
// menus and shortcuts. Characters such as '>' must be written as HTML entities like &gt;.
QString HelpGuideHtml() {
  return QStringLiteral(
      "<h2>Kestrel</h2>"
      "<p>Kestrel writes cleaner plug-ins (<code>.cln</code> files) and shows what a plug-in would delete, "
      "without deleting anything.</p>"
      "<h3>A plug-in</h3>"
      "<p>Fill in <b>Description</b>, <b>Provider</b> and <b>Version</b>, then add actions with "
      "<b>Add Registry Action...</b> and <b>Add File/Folder Action...</b>. Actions belong to groups "
      "(<b>Action &gt; Groups...</b>); a group that is switched off is shown greyed, and its actions are not "
      "used. Untick an action to keep it in the file without using it.</p>"
      "<p>In paths, variables such as <code>%APPDATA%</code> or <code>%LOCALAPPDATA%</code> stand for each "
      "user's own folders; browsing below such a path keeps them. The <b>Problems</b> list below the actions "
      "says where a plug-in would not do what it seems to; double-click a problem to go to its action.</p>"
      "<h3>Saving</h3>"
      "<p><b>Ctrl+S</b> saves the plug-in in its file; <b>Ctrl+Shift+S</b> (<b>File &gt; Save As...</b>) "
      "saves it under another name. When another program changes or removes the open file, a bar above the "
      "list offers to reload it or to keep the window's version.</p>"
      "<h3>Testing</h3>"
      "<p><b>Test</b> (<b>Ctrl+T</b> or <b>F5</b>) runs the saved file against a Wine prefix, read-only, and "
      "lists what would be deleted; the <b>Test</b> menu chooses the prefix and registry exports to test "
      "against. With unsaved changes you are asked first: <b>Save</b>, <b>Don't Save</b> (the file as last "
      "saved is tested, and the log says so) or <b>Cancel</b>. In the log, <b>Ctrl+F</b> finds, <b>Copy All</b> "
      "and <b>Save Log...</b> take the whole log.</p>"
      "<h3>Keys</h3>"
      "<p>Every field is reached with Alt and its underlined letter. <b>Delete</b> removes the selected action, "
      "<b>Enter</b> edits it, <b>Ctrl+Z</b> and <b>Ctrl+Y</b> undo and redo. <b>Escape</b> closes dialogs; it "
      "never closes the main window (use <b>File &gt; Exit</b> or <b>Ctrl+Q</b>).</p>"
      "<p>The same checks and test runs are available from the command line: <code>kestrel-cli --help</code>.</p>");
}

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Kestrel Help"));
  auto* text = new QTextBrowser(this);
  text->setObjectName(QStringLiteral("helpText"));
  text->setAccessibleName(QStringLiteral("Guide"));
  // Clicking a link would otherwise make the browser leave the guide for the link's target.
  text->setOpenLinks(false);
  text->setHtml(HelpGuideHtml());
  // The Close button has the reject role. Through the connection below it ends exec as Rejected,
  // the same as Escape.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("closeButton"));
  // The text is replaced to give the button an Alt+C mnemonic.
  close->setText(QStringLiteral("&Close"));
  close->setToolTip(QStringLiteral("Closes the guide"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text, 1);
  layout->addWidget(buttons);
  // The size is in dialog units, so the guide's window grows with its font.
  resize(DialogUnitsX(this, 300), DialogUnitsY(this, 260));
  // With focus on the text, the arrow and page keys scroll the guide at once.
  text->setFocus();
}

}  // namespace kestrel
