#pragma once
// Between the program's UTF-16 strings and QString.

#include <QFile>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace kestrel {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

// A path as the window shows it and back, in the system's own form of names:
// wide where paths are wide (Windows), the file name encoding elsewhere.
// Never through a narrow string in the middle.
namespace qt_text_detail {
inline QString NativeToQString(const std::wstring& wide) { return QString::fromStdWString(wide); }
inline QString NativeToQString(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
}  // namespace qt_text_detail

inline QString PathToQString(const std::filesystem::path& path) {
  return qt_text_detail::NativeToQString(path.native());
}

inline std::filesystem::path PathFromQString(const QString& text) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>)
    return std::filesystem::path(text.toStdWString());
  else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

}  // namespace kestrel
