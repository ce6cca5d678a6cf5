#pragma once
// ProgramStarter for widget tests: knows the programs and desktop files it is
// told about, answers runs from a script, and records what would have been
// started and run.

#include <QMap>
#include <QSet>
#include <vector>

#include "editor/program_starter.h"

namespace kestrel::testing {

class RecordingStarter : public ProgramStarter {
 public:
  struct Start {
    QString program;
    QStringList arguments;
    QStringList environment;
  };

  QString FindProgram(const QString& name) const override { return installed.value(name); }
  bool StartDetached(const QString& program, const QStringList& arguments,
                     const QStringList& environment) override {
    started.push_back({program, arguments, environment});
    return !failing.contains(program);
  }
  std::optional<QByteArray> RunAndCapture(const QString& program, const QStringList& arguments, int) override {
    runs.push_back({program, arguments, {}});
    if (!outputs.contains(program)) return std::nullopt;
    return outputs.value(program);
  }
  QString LocateApplication(const QString& desktop_id) const override { return desktop_files.value(desktop_id); }

  QMap<QString, QString> installed;        // name -> full path
  QSet<QString> failing;                   // programs that do not start
  QMap<QString, QByteArray> outputs;       // program -> what a run prints; missing: the run fails
  QMap<QString, QString> desktop_files;    // desktop id -> path of its file
  std::vector<Start> started;
  std::vector<Start> runs;
};

}  // namespace kestrel::testing
