/*
 * Qt implementation of ProgramStarter. Lookups go through QStandardPaths: PATH for programs, the
 * application folders for desktop files. Detached starts extend this process's environment and
 * discard the program's output. Captured runs block until the program ends and hand back standard
 * output only after a normal exit with code 0 within the timeout.
 */
#include "editor/program_starter.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace kestrel {

QString QtProgramStarter::FindProgram(const QString& name) const {
  return QStandardPaths::findExecutable(name);
}

bool QtProgramStarter::StartDetached(const QString& program, const QStringList& arguments,
                                     const QStringList& environment) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // Entries with no '=' or starting with '=' are skipped. The value is everything after the first
  // '=', so "A=b=c" sets A to "b=c".
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& entry : environment) {
    const qsizetype equals = entry.indexOf(u'=');
    if (equals > 0) env.insert(entry.left(equals), entry.mid(equals + 1));
  }
  process.setProcessEnvironment(env);
  // The started program's chatter does not belong in our terminal.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // The non-static startDetached uses the program, arguments, environment and output files set
  // above. The started program outlives this local QProcess.
  return process.startDetached();
}

std::optional<QByteArray> QtProgramStarter::RunAndCapture(const QString& program, const QStringList& arguments,
                                                          int timeout_ms) {
  QProcess process;
  // Input from the null device means a program that reads input sees end of file at once rather
  // than waiting out the timeout.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(program, arguments);
  // waitForFinished is false for a program that never started as well as for one still running, so
  // both end up here, as do a crash and a nonzero exit code.
  if (!process.waitForFinished(timeout_ms) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    // Stops a program still running past the timeout, then waits up to a second for it to end
    // before giving up on it.
    process.kill();
    process.waitForFinished(1000);
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

QString QtProgramStarter::LocateApplication(const QString& desktop_id) const {
  return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktop_id);
}

}  // namespace kestrel
