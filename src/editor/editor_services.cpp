#include "editor/editor_services.h"

#include <QStandardPaths>

#include "platform/user_name.h"
#include "platform/world.h"

namespace kestrel {

QtEditorServices::QtEditorServices()
    : settings_(QStringLiteral("Kestrel"), QStringLiteral("Kestrel")),
      services_{messages_,
                choosers_,
                programs_,
                DefaultWorldPrefix().value_or(std::filesystem::path()),
                CurrentUserName(),
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                [](const std::filesystem::path& plugin, const TestWorldChoice& world) {
                  return MakeTestRunJob(plugin, world);
                },
                {},
                &settings_,
                std::nullopt,
                WorldIsThisMachine()} {}

}  // namespace kestrel
