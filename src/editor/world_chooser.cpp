/*
 * Keeps the test world setting (an optional chosen prefix and a list of registry exports) in step
 * with the editor's services and the stored settings. The constructor reads the stored setting and
 * records a default prefix. Each command changes setting_ and then calls Apply, which recomputes
 * services_.wine_prefix and services_.registry_exports, writes the setting back and emits Changed.
 * When the world is this machine, the prefix is cleared and the prefix commands are left out of
 * the menu. Summary and Details describe what services_ holds after the last Apply.
 */
#include "editor/world_chooser.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>

#include "controls/qt_text.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_services.h"

namespace kestrel {
namespace {

QString Q(const std::filesystem::path& path) { return PathToQString(path); }

}  // namespace

CTestWorldChooser::CTestWorldChooser(QWidget* window, EditorServices& services, EditorDialogs& dialogs)
    : QObject(window),
      window_(window),
      services_(services),
      dialogs_(dialogs),
      setting_(ReadWorldSetting(services.settings)) {
  // Only the first chooser on these services fills default_wine_prefix from the current prefix. A
  // later one takes the recorded default instead, so a prefix set by an earlier Apply does not
  // become the default.
  if (!services_.default_wine_prefix) services_.default_wine_prefix = services_.wine_prefix;
  default_prefix_ = *services_.default_wine_prefix;
  // Applies the remembered setting at once, so the services match it before any command runs.
  Apply();
}

void CTestWorldChooser::AddTo(QMenu* menu) {
  // Each item gets an object name so it can be looked up by name. Its triggered signal is
  // connected with this as context, so the connection ends when the chooser does.
  auto add = [this, menu](const QString& text, const char* name, auto handler) {
    QAction* item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, handler);
    return item;
  };
  // On this machine there is no prefix to choose: only the exports.
  if (!services_.world_is_this_machine) {
    add(QStringLiteral("Choose Wine &Prefix..."), "choosePrefixItem", [this] { ChoosePrefix(); });
    QAction* use_default =
        add(QStringLiteral("Use the &Default Prefix"), "defaultPrefixItem", [this] { UseDefaultPrefix(); });
    menu->addSeparator();
    // The enabled state is refreshed each time the menu opens: going back to the default is
    // offered only while the author's own prefix is set.
    connect(menu, &QMenu::aboutToShow, this,
            [this, use_default] { use_default->setEnabled(setting_.prefix.has_value()); });
  }
  add(QStringLiteral("&Registry Exports..."), "registryExportsItem", [this] { ChooseRegistryExports(); });
}

bool CTestWorldChooser::ChoosePrefix() {
  const std::filesystem::path& now = services_.wine_prefix;
  // Starts the folder dialog at the current prefix, or at the home folder when there is none or it
  // is no longer a folder.
  QString start = now.empty() ? QDir::homePath() : Q(now);
  if (!QFileInfo(start).isDir()) start = QDir::homePath();
  const std::optional<QString> folder =
      services_.choosers.ChooseHiddenFolder(window_, start, QStringLiteral("Choose the Wine Prefix to Test In"));
  // A cancelled dialog and an empty answer both leave the setting unchanged and skip Apply.
  if (!folder || folder->isEmpty()) return false;
  const std::filesystem::path chosen = PathFromQString(*folder);
  if (!IsWinePrefix(chosen)) {
    services_.messages.Warning(QStringLiteral("%1 is not a Wine prefix: it holds neither system.reg nor dosdevices.\n\n"
                                              "Choose the folder Wine was given as WINEPREFIX (for example ~/.wine).")
                                   .arg(*folder)
                                   .toStdU16String());
    return false;
  }
  // Only a folder that passed IsWinePrefix is stored; Apply then writes it into the services and
  // the settings.
  setting_.prefix = chosen;
  Apply();
  return true;
}

void CTestWorldChooser::UseDefaultPrefix() {
  setting_.prefix.reset();
  Apply();
}

bool CTestWorldChooser::ChooseRegistryExports() {
  const std::optional<std::vector<std::filesystem::path>> exports =
      dialogs_.RunRegistryExportsDialog(window_, setting_.registry_exports);
  // Cancelling, or returning the same list, changes nothing, so the settings are not written and
  // Changed is not emitted.
  if (!exports || *exports == setting_.registry_exports) return false;
  setting_.registry_exports = *exports;
  Apply();
  return true;
}

void CTestWorldChooser::Apply() {
  // On this machine there is no prefix, not even one remembered elsewhere.
  if (services_.world_is_this_machine) setting_.prefix.reset();
  // Without a chosen prefix, the services fall back to the default recorded at construction.
  services_.wine_prefix =
      services_.world_is_this_machine ? std::filesystem::path() : setting_.prefix.value_or(default_prefix_);
  services_.registry_exports = setting_.registry_exports;
  WriteWorldSetting(services_.settings, setting_);
  emit Changed();
}

QString CTestWorldChooser::Summary() const {
  QString text;
  QStringList names;
  for (const std::filesystem::path& file : setting_.registry_exports) names << Q(file.filename());
  // With no prefix but some exports, the whole summary is one sentence naming the exports. For
  // example, a.reg, b.reg and c.reg are listed as "a.reg, b.reg and c.reg".
  if (!services_.world_is_this_machine && services_.wine_prefix.empty() && !names.isEmpty()) {
    // One sentence: what the run reads, and that there are no drives.
    const QString listed = names.size() == 1 ? names.front()
                                             : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                                   QStringLiteral(" and ") + names.back();
    return QStringLiteral("No Wine prefix: test runs read the registry from %1 and find no files").arg(listed);
  }
  if (services_.world_is_this_machine) {
    text = QStringLiteral("This machine's registry and drives");
  } else if (services_.wine_prefix.empty()) {
    text = QStringLiteral("No Wine prefix (empty registry, no drives)");
  } else {
    // " (default)" marks a prefix taken from the recorded default rather than one the author
    // chose.
    text = QStringLiteral("Wine prefix: %1%2")
               .arg(Q(services_.wine_prefix), setting_.prefix ? QString() : QStringLiteral(" (default)"));
  }
  if (!names.isEmpty()) text += QStringLiteral("; registry from %1").arg(names.join(QStringLiteral(", ")));
  return text;
}

QString CTestWorldChooser::Details() const {
  // The tool tip repeats the summary, then lists the full path of each export on its own line; the
  // summary shows only file names.
  QStringList lines{Summary()};
  for (const std::filesystem::path& file : setting_.registry_exports) lines << Q(file);
  return lines.join(u'\n');
}

}  // namespace kestrel
