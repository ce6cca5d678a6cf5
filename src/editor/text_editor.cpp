/*
 * Opens a file in a text editor in two ways. First, xdg-mime names the text/plain default's
 * desktop id, its desktop file is located, and the Exec value of its [Desktop Entry] group becomes
 * a program and arguments with the file put in. That program is started detached. If any step
 * fails, xdg-open is started on the file instead. Each failure adds a line to `tried`, which
 * TextEditorFailure turns into the message. All program lookups and starts go through
 * ProgramStarter.
 */
#include "editor/text_editor.h"

#include <QFile>

#include "editor/program_starter.h"

namespace kestrel {
namespace {

// Splits an Exec value into arguments: blanks separate them, double quotes
// group them, and inside quotes a backslash escapes " ` $ and \.
std::optional<QStringList> SplitExec(const QString& exec) {
  QStringList args;
  QString current;
  bool in_arg = false;
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      // Inside quotes a backslash takes whatever character follows, not only the four listed:
      // `"a\"b"` gives a"b.
      if (c == u'\\' && i + 1 < exec.size()) {
        current += exec[++i];
      } else if (c == u'"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == u'"') {
      // Setting in_arg here makes `""` an empty argument of its own.
      quoted = true;
      in_arg = true;
    } else if (c == u' ' || c == u'\t') {
      // Runs of blanks add no empty arguments, since in_arg is false after the first.
      if (in_arg) args << current;
      current.clear();
      in_arg = false;
    } else {
      current += c;
      in_arg = true;
    }
  }
  // A quote left open makes the whole value unusable.
  if (quoted) return std::nullopt;
  if (in_arg) args << current;
  return args;
}

// How long xdg-mime may take to answer before it counts as no answer.
constexpr int kQueryTimeoutMs = 3000;

// The text/plain handler's desktop file id, as xdg-mime reports it; empty
// when there is none, with what happened added to `tried`.
QString DefaultTextApplication(ProgramStarter& programs, QStringList& tried) {
  const QString xdg_mime = programs.FindProgram(QStringLiteral("xdg-mime"));
  if (xdg_mime.isEmpty()) {
    tried << QStringLiteral("xdg-mime, to find the default application for text/plain: not found in PATH");
    return {};
  }
  const std::optional<QByteArray> answer = programs.RunAndCapture(
      xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")}, kQueryTimeoutMs);
  // Only the first line of the answer counts, trimmed: "x.desktop\n" gives "x.desktop".
  const QString id = answer ? QString::fromUtf8(*answer).split(u'\n').value(0).trimmed() : QString();
  // A failed run and an empty answer both return an empty id, but each leaves its own line in
  // `tried`.
  if (!answer) {
    tried << QStringLiteral("%1 query default text/plain: failed").arg(xdg_mime);
  } else if (id.isEmpty()) {
    tried << QStringLiteral("%1 query default text/plain: no application named").arg(xdg_mime);
  }
  return id;
}

// Starts the application of desktop file `id` on `file`.
bool StartDesktopApplication(ProgramStarter& programs, const QString& id, const QString& file, QStringList& tried) {
  const QString desktop_path = programs.LocateApplication(id);
  QFile desktop(desktop_path);
  // The empty path is checked as well as the open, so a missing desktop file gives this line in
  // `tried`.
  if (desktop_path.isEmpty() || !desktop.open(QIODevice::ReadOnly)) {
    tried << QStringLiteral("%1, the default application for text/plain: its desktop file was not found").arg(id);
    return false;
  }
  const std::optional<ProgramLaunch> launch =
      LaunchFromExec(DesktopEntryExec(QString::fromUtf8(desktop.readAll())), file);
  if (!launch) {
    tried << QStringLiteral("%1: its desktop file names no program to start").arg(desktop_path);
    return false;
  }
  // A program containing '/' is used as a path as it stands. A bare name is looked up in PATH.
  const QString program = launch->program.contains(u'/') ? launch->program : programs.FindProgram(launch->program);
  if (program.isEmpty()) {
    tried << QStringLiteral("%1 (from %2): not found in PATH").arg(launch->program, desktop_path);
    return false;
  }
  // An empty environment list starts the program with this process's environment alone.
  if (!programs.StartDetached(program, launch->arguments, {})) {
    tried << QStringLiteral("%1 (from %2): did not start").arg(program, desktop_path);
    return false;
  }
  return true;
}

}  // namespace

std::optional<ProgramLaunch> LaunchFromExec(const QString& exec, const QString& file) {
  const std::optional<QStringList> split = SplitExec(exec);
  if (!split || split->isEmpty()) return std::nullopt;
  QStringList args;
  bool file_given = false;
  for (const QString& arg : *split) {
    // A field code standing alone: replaced by the file or dropped.
    if (arg.size() == 2 && arg[0] == u'%' && arg[1] != u'%') {
      if (QStringLiteral("fFuU").contains(arg[1]) && !file_given) {
        args << file;
        file_given = true;
      }
      continue;
    }
    QString out;
    for (qsizetype i = 0; i < arg.size(); ++i) {
      // A '%' that ends the argument is kept as it is.
      if (arg[i] != u'%' || i + 1 >= arg.size()) {
        out += arg[i];
        continue;
      }
      // A code inside an argument that is neither "%%" nor the first file code is dropped:
      // "--x=%c" becomes "--x=".
      const QChar code = arg[++i];
      if (code == u'%') {
        out += u'%';
      } else if (QStringLiteral("fFuU").contains(code) && !file_given) {
        out += file;
        file_given = true;
      }
    }
    args << out;
  }
  // An Exec value with no file code gets the file as its last argument: "gedit" gives program
  // gedit with the file as its only argument.
  if (!file_given) args << file;
  ProgramLaunch launch{args.takeFirst(), args};
  // An empty first word, as from `"" x`, names no program.
  if (launch.program.isEmpty()) return std::nullopt;
  return launch;
}

QString DesktopEntryExec(const QString& desktop_file_text) {
  bool in_entry = false;
  for (const QString& raw : desktop_file_text.split(u'\n')) {
    const QString line = raw.trimmed();
    // Any line opening with '[' starts a group; only lines inside [Desktop Entry] are read.
    if (line.startsWith(u'[')) {
      in_entry = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    if (!in_entry || !line.startsWith(QStringLiteral("Exec"))) continue;
    const qsizetype equals = line.indexOf(u'=');
    // The key before '=' must be exactly Exec, so "Exec[de]=" and "ExecX=" are passed over.
    if (equals < 0 || line.left(equals).trimmed() != QStringLiteral("Exec")) continue;
    const QString value = line.mid(equals + 1).trimmed();
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
      // A backslash that ends the value is kept as it is.
      if (value[i] != u'\\' || i + 1 >= value.size()) {
        out += value[i];
        continue;
      }
      const QChar c = value[++i];
      if (c == u's') {
        out += u' ';
      } else if (c == u'n') {
        out += u'\n';
      } else if (c == u't') {
        out += u'\t';
      } else if (c == u'r') {
        out += u'\r';
      } else if (c == u'\\') {
        out += u'\\';
      } else {
        out += u'\\';  // not a value escape: left for the Exec quoting
        out += c;
      }
    }
    // The first matching Exec line of the group wins.
    return out;
  }
  // With no Exec, the empty result makes LaunchFromExec return nullopt, since splitting it yields
  // no words.
  return {};
}

TextEditorStart OpenInTextEditor(ProgramStarter& programs, const QString& file) {
  TextEditorStart start;
  const QString id = DefaultTextApplication(programs, start.tried);
  // Both an empty id and a failed start fall through to xdg-open, and the lines already in `tried`
  // stay.
  if (!id.isEmpty() && StartDesktopApplication(programs, id, file, start.tried)) {
    start.started = true;
    return start;
  }
  const QString xdg_open = programs.FindProgram(QStringLiteral("xdg-open"));
  if (xdg_open.isEmpty()) {
    start.tried << QStringLiteral("xdg-open: not found in PATH");
  } else if (programs.StartDetached(xdg_open, {file}, {})) {
    start.started = true;
  } else {
    start.tried << QStringLiteral("%1: did not start").arg(xdg_open);
  }
  return start;
}

QString TextEditorFailure(const TextEditorStart& start) {
  // Every line gathered in `tried` is listed, one per line, after the heading.
  return QStringLiteral("No text editor could be started to view the plug-in.\n\nTried:\n") +
         start.tried.join(u'\n');
}

}  // namespace kestrel
