#pragma once
// Where a browse dialog of a path edit control opens: in the folder of the
// path the author has typed, as the Wine prefix shows it on the disk, so
// browsing starts where the author works; never in the process's working
// folder.

#include <QString>
#include <filesystem>

namespace kestrel {

class FileSystem;
class SystemInfo;

// The host folder for the typed Windows path `typed` (its first item when it
// lists several with "|"): the path variables expanded with `system` (null:
// left as typed), the drive mapped through `files`, and from there up to the
// first folder that exists. A typed absolute Linux path is taken as it is.
// Empty when the text names no folder that exists.
QString TypedPathFolder(const QString& typed, const FileSystem& files, const SystemInfo* system);

// The browsed Windows path `chosen` as the author would write it under the
// typed `typed`: the longest start of `typed` that holds path variables and,
// expanded with `system`, is a folder `chosen` lies in, followed by the rest
// of `chosen` ("%APPDATA%\Tool" and "C:\users\ann\AppData\Roaming\Tool\Logs\"
// give "%APPDATA%\Tool\Logs\"). `chosen` itself when no such start exists.
QString KeepTypedVariables(const QString& typed, const QString& chosen, const SystemInfo& system);

// The folder to open for `typed`: TypedPathFolder, else the prefix's drive C:
// (its drive_c when no drive C: is mapped), else `home`.
QString BrowseStartFolder(const QString& typed, const FileSystem& files, const SystemInfo* system,
                          const std::filesystem::path& prefix, const QString& home);

}  // namespace kestrel
