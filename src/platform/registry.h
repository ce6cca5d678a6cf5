#pragma once
// A read-only registry in the shape of the Windows one: keys are opened with
// access rights, values and subkeys are enumerated by index, and every answer
// carries the Windows error code. Nothing here can write.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The registry's answers, with the codes Windows gives them. These and the
// names below are the Windows ones made safe to use next to <windows.h>,
// where the Windows names are macros.
enum class RegError : long {
  kSuccess = 0,
  kFileNotFound = 2,
  kAccessDenied = 5,
  kInvalidHandle = 6,  // a closed key, a key of another registry
  kBadPathname = 161,  // a path with a leading "\"
  kMoreData = 234,
  kOperationAborted = 995,
  kNoMoreItems = 259,
  kBadKey = 1010,
  kCantOpen = 1011,
};

// The four predefined roots (HKEY_CLASSES_ROOT ... HKEY_USERS).
enum class RegRoot : uint32_t {
  kClassesRoot = 0x80000000u,
  kCurrentUser = 0x80000001u,
  kLocalMachine = 0x80000002u,
  kUsers = 0x80000003u,
};

// 0 for HKEY_CLASSES_ROOT ... 3 for HKEY_USERS, for tables of the roots; -1
// for any other number.
constexpr int RootIndex(RegRoot root) {
  return root < RegRoot::kClassesRoot || root > RegRoot::kUsers
             ? -1
             : int(static_cast<uint32_t>(root) - static_cast<uint32_t>(RegRoot::kClassesRoot));
}

// A name a root goes by in exports, in registry editors and in what authors
// write: the full names (HKEY_LOCAL_MACHINE) and the short ones (HKLM), also
// of the roots a test run never looks at (HKEY_CURRENT_CONFIG ...).
struct RegRootName {
  std::u16string_view name;
  RegRoot root;  // RegRoot{} for a root other than the four
};
// The entry whose name matches `name` without regard to case (a-z); null
// when it names no root.
const RegRootName* FindRegRootName(std::u16string_view name);
// "HKEY_CLASSES_ROOT" ... "HKEY_USERS" for the four roots; empty otherwise.
std::u16string_view RegRootFullName(RegRoot root);

// Access rights. Opening with any right that could change the key needs a key
// the running user could delete.
namespace reg_access {
inline constexpr uint32_t kQueryValue = 0x0001;
inline constexpr uint32_t kSetValue = 0x0002;
inline constexpr uint32_t kCreateSubKey = 0x0004;
inline constexpr uint32_t kEnumerateSubKeys = 0x0008;
inline constexpr uint32_t kNotify = 0x0010;
inline constexpr uint32_t kCreateLink = 0x0020;
inline constexpr uint32_t kDelete = 0x00010000;
inline constexpr uint32_t kReadControl = 0x00020000;
inline constexpr uint32_t kWriteDac = 0x00040000;
inline constexpr uint32_t kWriteOwner = 0x00080000;
inline constexpr uint32_t kRead = 0x00020019;
inline constexpr uint32_t kAllAccess = 0x000F003F;
inline constexpr uint32_t kWritingRights = kSetValue | kCreateSubKey | kCreateLink | kDelete | kWriteDac | kWriteOwner;
}  // namespace reg_access

// Value types (REG_NONE, REG_SZ ...). A stored value may carry any other
// number too; it is kept as read.
enum class RegType : uint32_t {
  kNone = 0,
  kSz = 1,
  kExpandSz = 2,
  kBinary = 3,
  kDword = 4,
  kLink = 6,
  kMultiSz = 7,
  kQword = 11,
};

// A value as stored: string types hold UTF-16 LE bytes with their terminator.
struct RegValue {
  std::u16string name;  // empty for the default value
  RegType type = RegType::kNone;
  std::vector<uint8_t> data;
};

// The text of string data: up to the first terminator.
std::u16string RegValueText(const std::vector<uint8_t>& data);
std::u16string RegValueText(const uint8_t* data, size_t size);
// String data for a text, terminator included.
std::vector<uint8_t> RegTextData(std::u16string_view text);

// Back-end state of an open key.
struct RegKeyState {
  virtual ~RegKeyState() = default;
};

// A predefined root or an open key; closing is the destructor. Move-only.
class RegKey {
 public:
  RegKey() = default;
  static RegKey Root(RegRoot root) {
    RegKey k;
    k.root_ = root;
    return k;
  }
  explicit RegKey(std::unique_ptr<RegKeyState> state) : state_(std::move(state)) {}
  RegKey(RegKey&&) = default;
  RegKey& operator=(RegKey&&) = default;

  bool IsRoot() const { return root_ != RegRoot{}; }
  RegRoot RootValue() const { return root_; }  // RegRoot{} (0) for an opened key
  bool IsOpen() const { return IsRoot() || state_ != nullptr; }
  RegKeyState* State() const { return state_.get(); }
  void Close() {
    state_.reset();
    root_ = RegRoot{};
  }

 private:
  RegRoot root_{};
  std::unique_ptr<RegKeyState> state_;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens `path` (components separated by "\", matched without regard to case)
  // below `parent`, which is a root or an open key. An empty path opens the
  // parent itself again. kFileNotFound when missing, kAccessDenied
  // when `access` holds writing rights the user does not have.
  virtual RegError OpenKey(const RegKey& parent, std::u16string_view path, uint32_t access, RegKey& out) const = 0;

  // Reads one value (empty name: the default value). `value` may be null to ask
  // only whether it exists. kMoreData when the data exceed `max_bytes`.
  virtual RegError QueryValue(const RegKey& key, std::u16string_view name, RegValue* value,
                              size_t max_bytes = SIZE_MAX) const = 0;

  // Enumerates by index: values in stored order, subkeys in case-insensitive
  // sorted order. kNoMoreItems past the end; kMoreData when the
  // name needs `name_buffer_chars` or more characters (terminator included).
  virtual RegError EnumValue(const RegKey& key, uint32_t index, size_t name_buffer_chars,
                             std::u16string& name) const = 0;
  virtual RegError EnumKey(const RegKey& key, uint32_t index, size_t name_buffer_chars, std::u16string& name) const = 0;

  // Convenience for callers that open below a root.
  RegError OpenKey(RegRoot root, std::u16string_view path, uint32_t access, RegKey& out) const {
    return OpenKey(RegKey::Root(root), path, access, out);
  }
};

}  // namespace kestrel
