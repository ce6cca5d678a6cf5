#include "editor/kestrel_app.h"

#include <filesystem>
#include <system_error>
#include <QIcon>
#include <QStringList>

#include "editor/editor_dialogs.h"
#include "editor/editor_services.h"
#include "editor/kestrel_dlg.h"
#include "kestrel_version.h"

namespace kestrel {
namespace {

// The icon sizes built into the program (resources/kestrel.qrc).
QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/kestrel/icons/kestrel-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace

CKestrelApp::CKestrelApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Kestrel"));
  setApplicationVersion(QStringLiteral(KESTREL_VERSION));
  setDesktopFileName(QStringLiteral("kestrel"));
  setWindowIcon(ApplicationIcon());
  // Qt has taken its own options out of argv by now.
  if (argc > 1 && argv[1] != nullptr) file_argument_ = argv[1];
}

int CKestrelApp::Run() {
  QtEditorServices services;
  QtEditorDialogs dialogs(services.Services());
  CKestrelDlg window(services.Services(), dialogs);

  // The file as its bytes, as the command line gave it: a name that is not
  // UTF-8 would not survive a QString.
  if (!file_argument_.empty()) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file_argument_, error);
    window.OpenHostFile(error ? std::filesystem::path(file_argument_) : absolute);
  }
  window.exec();
  return 0;
}

}  // namespace kestrel
