#pragma once
// System facts of the machine the program runs on: the Windows and system
// folders, the special folders as the shell knows them (never created), the
// user's name, and the environment of the process, taken once when
// constructed.

#include <string>
#include <utility>
#include <vector>

#include "platform/system_info.h"

namespace kestrel::win32 {

class NativeSystemInfo final : public SystemInfo {
 public:
  NativeSystemInfo();

  std::u16string WindowsDirectory() const override { return windows_directory_; }
  std::u16string SystemDirectory() const override { return system_directory_; }
  bool SpecialFolderPath(SpecialFolder folder_id, std::u16string& out) const override;
  bool UserName(std::u16string& out) const override;
  bool Environment(std::u16string_view name, std::u16string& value) const override;

 private:
  std::u16string windows_directory_;
  std::u16string system_directory_;
  std::vector<std::pair<std::u16string, std::u16string>> variables_;
};

// The variables of an environment block as GetEnvironmentStringsW gives it
// ("NAME=value" strings, each ended by a NUL, the block by another). The
// hidden entries whose names start with "=" (the current folder of each
// drive) are left out.
std::vector<std::pair<std::u16string, std::u16string>> ParseEnvironmentBlock(const char16_t* block);

}  // namespace kestrel::win32
