/*
 * Implements a line edit for a Windows path with a browse button drawn inside its right edge. The
 * control itself handles the mouse over the button, and the Button widget only paints from
 * button_state_. Browsing starts on a release over the button, or on Ctrl with the period key or
 * the keypad's decimal key. Browsing and dropping turn host paths into the Windows form of the
 * chosen world and report through Notify to an optional handler, which can veto both the start and
 * the result. The WindowsWorld is loaded only when typed text holds variables, and it is dropped
 * when the prefix or registry exports change.
 */
#include "controls/file_edit_ctrl.h"

#include <QDir>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include "controls/action_images.h"
#include "controls/browse_start.h"
#include "controls/busy_cursor.h"
#include "controls/path_choosers.h"
#include "controls/qt_text.h"
#include "platform/world.h"

namespace kestrel {

// The browse button's face. Mouse input goes to the control, which decides.
class CFileEditCtrl::Button : public QWidget {
 public:
  explicit Button(CFileEditCtrl* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("browseButton"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::ArrowCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(247, 247, 247));
    // Read at each paint, so the control only has to call update after it changes button_state_.
    const int state = owner_->button_state_;
    if (state == kButtonPressed) {
      p.setPen(Qt::black);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QIcon& icon = ActionIcon(kFolderImage);
    // The icon is drawn in a fixed 16 by 16 square at (1, 1), whatever the button's size.
    icon.paint(&p, QRect(1, 1, 16, 16), Qt::AlignCenter,
               state == kButtonDisabled ? QIcon::Disabled : QIcon::Normal);
  }

 private:
  CFileEditCtrl* owner_;
};

CFileEditCtrl::CFileEditCtrl(PathChoosers& choosers, QWidget* parent)
    : QLineEdit(parent), choosers_(choosers), button_(new Button(this)) {
  setAcceptDrops(true);
  setMouseTracking(true);  // the tool tips follow the mouse
  // The button's place depends on the style's content rect, so it is laid out here and again on
  // resize, font change or style change.
  LayOutButton();
}

CFileEditCtrl::~CFileEditCtrl() = default;

// Exactly one of kFolderMode and kFileMode must be set; both or neither leave the mode unchanged
// and return false. Other bits, such as kSeveralDrops, are stored along with it.
bool CFileEditCtrl::SetMode(unsigned flags) {
  if (flags & kFolderMode) {
    if (flags & kFileMode) return false;
  } else if (!(flags & kFileMode)) {
    return false;
  }
  mode_ = flags;
  LayOutButton();
  return true;
}

// The button takes a strip at the right of the text area, 8/10 of its height
// wide, over its full height.
void CFileEditCtrl::LayOutButton() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect client = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // A content rect 20 high gives a button 16 wide at its right, and a right text margin of 16
  // keeps typed text from running under it.
  const int width = client.height() * 8 / 10;
  button_rect_ = QRect(client.right() + 1 - width, client.top(), width, client.height()).normalized();
  setTextMargins(0, 0, width, 0);
  button_->setGeometry(button_rect_);
  // A disabled state is reset to normal here, so PaintButton decides anew from isEnabled.
  PaintButton(button_state_ == kButtonDisabled ? kButtonNormal : button_state_);
}

void CFileEditCtrl::PaintButton(int state) {
  // A button under 3 pixels in either direction is hidden rather than drawn, and the stored state
  // is left as it was.
  if (button_rect_.width() < 3 || button_rect_.height() < 3) {
    button_->hide();
    return;
  }
  // A disabled control shows the disabled button, whatever state was asked for.
  if (!isEnabled()) state = kButtonDisabled;
  button_state_ = state;
  button_->show();
  button_->update();
}

bool CFileEditCtrl::IsOverButton(QPoint global) const { return button_rect_.contains(mapFromGlobal(global)); }

// The wording depends only on the mode and on whether the point is over the button; any mode
// without kFileMode gets the folder wording.
QString CFileEditCtrl::ToolTipAt(QPoint local) const {
  const bool file = mode_ & kFileMode;
  if (button_rect_.contains(local))
    return file ? QStringLiteral("Click to browse for file") : QStringLiteral("Click to browse for folder");
  return file ? QStringLiteral("Click icon to browse for file") : QStringLiteral("Click icon to browse for folder");
}

// Shown at once (no delay) and kept while the mouse stays over its part.
void CFileEditCtrl::ShowToolTip(QPoint local) {
  // mouseMoveEvent calls this on every move, so crossing onto the button or off it swaps the tip
  // at once.
  const QRect area = button_rect_.contains(local) ? button_rect_ : rect();
  QToolTip::showText(mapToGlobal(local), ToolTipAt(local), this, area);
}

QString CFileEditCtrl::WindowsForm(const QString& host_path) const {
  // Falls back to the host path itself when the world has no Windows path for it.
  const auto windows = WorldPathOf(world_choice_, PathFromQString(host_path));
  return windows ? ToQString(*windows) : host_path;
}

QString CFileEditCtrl::KeepVariables(const QString& chosen) const {
  // The world was loaded to open the browser where the typed variables point.
  return world_ ? KeepTypedVariables(text(), chosen, world_->system()) : chosen;
}

// A new prefix drops both the loaded world and the loaded files, so the next browse reads them
// again; an empty prefix means no prefix.
void CFileEditCtrl::SetWinePrefix(std::filesystem::path prefix) {
  world_choice_.prefix.reset();
  if (!prefix.empty()) world_choice_.prefix = std::move(prefix);
  world_.reset();
  files_.reset();
}

// The exports affect only the world, so the loaded files_ are kept.
void CFileEditCtrl::SetRegistryExports(std::vector<std::filesystem::path> exports) {
  world_choice_.registry_exports = std::move(exports);
  world_.reset();
}

// Returns the folder the dialog opens in and loads as little as it needs: the whole world only
// when the typed text has a '%', otherwise just the files.
QString CFileEditCtrl::BrowseFolder() {
  const QString typed = text();
  const bool variables = typed.contains(u'%');
  const std::filesystem::path prefix = world_choice_.prefix.value_or(std::filesystem::path());
  if (variables && !world_) {
    // Reading a registry takes a moment; only paths with variables need it.
    SharedWorld::Use use = [this] {
      BusyCursor busy;
      // A shared cache, when one is set, may hand back a world loaded earlier; the fresh flag
      // tells whether this call loaded it.
      if (shared_world_) return shared_world_->Get(world_choice_);
      return SharedWorld::Use{std::make_shared<const Loaded<WindowsWorld>>(LoadWorld(world_choice_)), true};
    }();
    // The aliasing constructor points at the value inside Loaded while keeping the whole Loaded
    // alive.
    world_ = std::shared_ptr<const WindowsWorld>(use.world, &use.world->value);
    // A broken export leaves the variables unset: the author is told why,
    // when the world is read and not at each use of it.
    if (use.fresh && !use.world->problems.empty()) {
      const QString problems = QString::fromStdString(JoinProblems(use.world->problems)).trimmed();
      Notify(kWorldProblems, &problems);
    }
  }
  // Once a world is loaded, every later browse uses it and its system for expanding variables,
  // even when the text no longer has any.
  if (world_) return BrowseStartFolder(typed, world_->files(), &world_->system(), prefix, QDir::homePath());
  if (!files_) files_ = LoadWorldFiles(world_choice_);
  // Without a world, the variables stay as typed.
  return BrowseStartFolder(typed, *files_, nullptr, prefix, QDir::homePath());
}

// With no handler every notification is accepted. With one, only a return of 0 accepts, so the
// handler can veto the browse request, its result or a drop.
bool CFileEditCtrl::Notify(int code, const QString* path) {
  if (!handler_) return true;
  return handler_(PathNotification{this, code, path}) == 0;
}

// --- Browsing ---

void CFileEditCtrl::StartBrowse() {
  // A refused kBrowseRequest ends here, with no dialog shown.
  if (!Notify(kBrowseRequest, nullptr)) return;
  if (mode_ & kFolderMode)
    BrowseForFolder();
  else
    BrowseForFile();
}

bool CFileEditCtrl::BrowseForFolder() {
  bool set = false;
  // A folder source set on the control replaces the computed start folder.
  if (std::optional<QString> folder =
          choosers_.ChooseFolder(this, folder_source_ ? folder_source_() : BrowseFolder())) {
    // A folder without a path on disk gives nothing to show.
    if (!folder->isEmpty()) {
      QString path = WindowsForm(*folder);
      // The separator follows the path's form: '/' for a host path the world could not map, '\\'
      // for a Windows path. Either way the result ends with one.
      const QChar separator = path.startsWith(u'/') ? u'/' : u'\\';
      if (!path.endsWith(separator)) path += separator;
      // Variables are restored after the separator is added, so the typed start is matched against
      // the full folder path.
      path = KeepVariables(path);
      if (Notify(kBrowseResult, &path)) {
        setText(path);
        set = true;
      }
    }
  } else {
    // A cancelled dialog is reported as kBrowseResult with a null path.
    Notify(kBrowseResult, nullptr);
  }
  // Focus returns to the control whether or not the text changed.
  setFocus();
  return set;
}

void CFileEditCtrl::BrowseForFile() {
  FileDialogRequest request;
  request.folder = folder_source_ ? folder_source_() : BrowseFolder();
  if (std::optional<QString> file = choosers_.ChooseOpenFile(this, request)) {
    const QString path = KeepVariables(WindowsForm(*file));
    if (Notify(kBrowseResult, &path)) setText(path);
  } else {
    Notify(kBrowseResult, nullptr);
  }
  setFocus();
}

// --- Dropping ---

void CFileEditCtrl::DropPaths(const QStringList& host_paths) {
  if (host_paths.isEmpty()) return;
  qsizetype count = host_paths.size();
  // Only the first item is taken in folder mode or when kSeveralDrops is not set; the rest are
  // ignored.
  if ((mode_ & kFolderMode) || !(mode_ & kSeveralDrops)) count = 1;

  const QString first = WindowsForm(host_paths[0]);
  QString text = first;
  // The further items drop the folder they share with the first one.
  const qsizetype folder_length = std::max(first.lastIndexOf(u'\\'), first.lastIndexOf(u'/')) + 1;
  const QStringView folder = QStringView(first).left(folder_length);
  for (qsizetype i = 1; i < count; ++i) {
    const QString item = WindowsForm(host_paths[i]);
    text += u'|';
    text += (folder_length > 0 && item.startsWith(folder)) ? item.mid(folder_length) : item;
  }
  // The joined text goes to the handler first; a veto leaves the text as it was.
  if (Notify(kFilesDropped, &text)) setText(text);
}

void CFileEditCtrl::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted here; non-local URLs are filtered out only at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFileEditCtrl::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFileEditCtrl::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // A drop with no local file is not accepted and changes nothing.
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  DropPaths(paths);
}

// --- Mouse, keyboard, focus ---

void CFileEditCtrl::mousePressEvent(QMouseEvent* event) {
  // A left press on the button takes focus and sets button_held_. The browse itself happens only
  // on a release over the button.
  if (event->button() == Qt::LeftButton && button_rect_.contains(event->position().toPoint())) {
    if (button_state_ != kButtonDisabled) {
      setFocus(Qt::MouseFocusReason);
      button_held_ = true;
      PaintButton(kButtonPressed);
    }
    return;  // a press on the button never reaches the text
  }
  QLineEdit::mousePressEvent(event);
}

void CFileEditCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && button_rect_.contains(event->position().toPoint())) {
    // A double click on the button is treated as another press, so the release after it browses
    // like a single click.
    mousePressEvent(event);
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

void CFileEditCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint local = event->position().toPoint();
  ShowToolTip(local);
  // While the button is held, the pressed look follows the mouse on and off the button, and the
  // line edit gets no move events, so no text selection is dragged.
  if (button_held_) {
    const bool over = button_rect_.contains(local);
    if (over && button_state_ != kButtonPressed) PaintButton(kButtonPressed);
    if (!over && button_state_ != kButtonNormal) PaintButton(kButtonNormal);
    return;
  }
  // The cursor is an arrow over the button and the text cursor elsewhere.
  setCursor(button_rect_.contains(local) ? Qt::ArrowCursor : Qt::IBeamCursor);
  QLineEdit::mouseMoveEvent(event);
}

void CFileEditCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (!button_held_) {
    QLineEdit::mouseReleaseEvent(event);
    return;
  }
  button_held_ = false;
  if (button_state_ != kButtonNormal) PaintButton(kButtonNormal);
  // Browsing starts only when the release is over the button, so dragging off it cancels the
  // click.
  if (button_rect_.contains(event->position().toPoint())) StartBrowse();
}

void CFileEditCtrl::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // All text is selected on focus, also when the focus comes from a press on the button.
  selectAll();
}

void CFileEditCtrl::focusOutEvent(QFocusEvent* event) {
  // Losing focus while the button is held cancels the press, and the following release goes to the
  // line edit.
  if (button_held_) {
    button_held_ = false;
    if (button_state_ != kButtonNormal) PaintButton(kButtonNormal);
  }
  QLineEdit::focusOutEvent(event);
}

void CFileEditCtrl::keyPressEvent(QKeyEvent* event) {
  // Ctrl with the period key, or with the keypad's decimal key.
  const bool period = event->key() == Qt::Key_Period ||
                      (event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier));
  // The shortcut is eaten even when the handler vetoes the browse.
  if (period && (event->modifiers() & Qt::ControlModifier)) {
    StartBrowse();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

bool CFileEditCtrl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Tool tip events are answered here, so the tip's text and area come from ShowToolTip.
    ShowToolTip(static_cast<QHelpEvent*>(event)->pos());
    return true;
  }
  return QLineEdit::event(event);
}

void CFileEditCtrl::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // Laid out after the base class has resized, since the content rect depends on the new size.
  LayOutButton();
}

void CFileEditCtrl::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // On an enable change, PaintButton picks the normal or disabled look from isEnabled.
  if (event->type() == QEvent::EnabledChange) PaintButton(kButtonNormal);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) LayOutButton();
}

}  // namespace kestrel
