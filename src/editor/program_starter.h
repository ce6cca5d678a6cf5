#pragma once
// Other programs: found in PATH, started without waiting for them (the
// registry editor, a text editor), or run to read what they answer (xdg-mime).
// Always a program and an argument list, never a shell command line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrel {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Full path of the program found in PATH; empty when there is none.
  virtual QString FindProgram(const QString& name) const = 0;
  // Starts the program detached, its environment this process's plus
  // `environment` ("NAME=value" entries). True when it started.
  virtual bool StartDetached(const QString& program, const QStringList& arguments,
                             const QStringList& environment) = 0;
  // Runs the program to its end and returns its standard output; nullopt when
  // it cannot start, fails, or takes longer than `timeout_ms`.
  virtual std::optional<QByteArray> RunAndCapture(const QString& program, const QStringList& arguments,
                                                  int timeout_ms) = 0;
  // The desktop file of an application ("org.gnome.TextEditor.desktop") in
  // the desktop's application folders; empty when there is none.
  virtual QString LocateApplication(const QString& desktop_id) const = 0;
};

class QtProgramStarter : public ProgramStarter {
 public:
  QString FindProgram(const QString& name) const override;
  bool StartDetached(const QString& program, const QStringList& arguments,
                     const QStringList& environment) override;
  std::optional<QByteArray> RunAndCapture(const QString& program, const QStringList& arguments,
                                          int timeout_ms) override;
  QString LocateApplication(const QString& desktop_id) const override;
};

}  // namespace kestrel
