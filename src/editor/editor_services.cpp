#include "editor/editor_services.h"

#include <QStandardPaths>

#include "editor/editor_settings.h"
#include "platform/user_name.h"
#include "platform/world.h"

namespace kestrel {

QtEditorServices::QtEditorServices()
    : services_{messages_,
                choosers_,
                programs_,
                DefaultWorldPrefix().value_or(std::filesystem::path()),
                CurrentUserName(),
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                [this](const std::filesystem::path& plugin, const TestWorldChoice& world) {
                  return MakeTestRunJob(plugin, world, world_);
                },
                {},
                nullptr,
                std::nullopt,
                WorldIsThisMachine(),
                QString(),
                &world_} {
  // QSettings would open whatever stands there and wait on a FIFO before any
  // window shows: the file is looked at first, as every other input is.
  const QString organization = QStringLiteral("Kestrel");
  const QString application = QStringLiteral("Kestrel");
  if (const Result<void> readable = SettingsFileReadable(SettingsFilePath(organization, application)); !readable) {
    services_.settings_problem = QString::fromStdString(readable.Why());
    return;
  }
  settings_.emplace(organization, application);
  services_.settings = &*settings_;
}

}  // namespace kestrel
