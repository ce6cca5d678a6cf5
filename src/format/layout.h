#pragma once
// The layout of a plug-in file: its sections, the keys of its header, and
// which sections hold the groups and the actions of each kind.

#include <array>
#include <string_view>

namespace kestrel {

constexpr int kRegistryKind = 0;
constexpr int kFileFolderKind = 1;

// The header.
inline constexpr std::u16string_view kSettingsSection = u"Settings";
inline constexpr std::u16string_view kDescriptionKey = u"Description";
inline constexpr std::u16string_view kVersionKey = u"Version";
inline constexpr std::u16string_view kProviderKey = u"Provider";
inline constexpr std::u16string_view kEncryptedKey = u"Encrypted";
inline constexpr std::u16string_view kHideOptionKey = u"HIDEOPTION";
inline constexpr std::u16string_view kNameKey = u"NAME";
inline constexpr std::u16string_view kPathKey = u"PATH";
inline constexpr std::u16string_view kIconKey = u"ICON";
inline constexpr std::u16string_view kPathMustExistKey = u"PATHMUSTEXIST";
inline constexpr std::u16string_view kVerifyKey = u"VERIFY";
inline constexpr std::u16string_view kWarningKey = u"WARNING";

// The three header values the editor needs, in the order it reads them.
inline constexpr std::array<std::u16string_view, 3> kRequiredHeaderKeys = {kDescriptionKey, kVersionKey, kProviderKey};

// What a missing group line or action reads as in the test run, and a group
// line that ends its section when it says so.
inline constexpr std::u16string_view kNullText = u"NULL";

// The two sections of one kind of action.
struct KindSections {
  int kind;
  std::u16string_view groups;   // group lines, keys 0, 1, 2, ...
  std::u16string_view actions;  // action strings, keys 0, 1, 2, ...
  std::u16string_view noun;     // as the test run's error lines name an action of the kind
};

inline constexpr KindSections kRegistrySections{kRegistryKind, u"REG_OPTION", u"REGISTRY", u"registry"};
inline constexpr KindSections kFileFolderSections{kFileFolderKind, u"DISK_OPTION", u"DISK", u"disk"};

constexpr const KindSections& SectionsOf(int kind) {
  return kind == kRegistryKind ? kRegistrySections : kFileFolderSections;
}

}  // namespace kestrel
