// The native back ends on the machine the tests run on (Wine in CI). The
// fixtures are made with the Windows functions directly, in a temporary
// folder and below HKEY_CURRENT_USER\Software\KestrelNativeTest; what is
// tested only reads them.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/file_io.h"
#include "platform/text.h"
#include "platform/win32/machine_world.h"
#include "platform/win32/native_file_system.h"
#include "platform/win32/native_registry.h"
#include "platform/win32/native_system_info.h"
#include "platform/win32/wide_text.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

using win32::NativeFileSystem;
using win32::NativeRegistry;
using win32::NativeSystemInfo;
using win32::Utf16;
using win32::Wide;

// The fixture key below HKEY_CURRENT_USER; SetUp and TearDown delete its whole tree, so each test
// starts from the same values and none are left behind afterwards.
constexpr wchar_t kTestKey[] = L"Software\\KestrelNativeTest";

class NativeRegistryTest : public ::testing::Test {
 protected:
  // Deleting first keeps leftovers of an interrupted run from adding subkeys or values to the
  // exact enumerations checked below; what follows builds two plain values, a 300-character value
  // name, a default value under Zulu and a subkey with a 255-character name.
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    Set(L"", L"Text", REG_SZ, u"caf\u00e9", 0);
    Set(L"", L"Number", REG_DWORD, u"", 7);
    // A value name of 300 characters: EnumValue must answer kMoreData with a buffer of 300 and
    // succeed with 301, so the buffer has to hold one more than the name.
    Set(L"", std::wstring(300, L'v').c_str(), REG_DWORD, u"", 1);
    Set(L"Zulu", L"", REG_SZ, u"default", 0);
    Set(L"alpha", L"x", REG_DWORD, u"", 1);
    // A 255-character subkey name, the same rule for EnumKey: 255 answers kMoreData, 256 succeeds.
    Set(std::wstring(255, L'k').c_str(), L"x", REG_DWORD, u"", 1);
  }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

  // Creates the key and any missing parents, then writes one value. An empty subkey writes into
  // kTestKey itself, and an empty name sets the key's default value. A REG_DWORD stores `number`
  // and ignores `text`; any other type stores `text` with its terminating null counted, so u"café"
  // takes (4 + 1) * 2 = 10 bytes. An ASSERT here returns only from Set, not from the test.
  static void Set(const wchar_t* subkey, const wchar_t* name, DWORD type, std::u16string_view text, DWORD number) {
    std::wstring path = kTestKey;
    if (*subkey) path = path + L"\\" + subkey;
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (type == REG_DWORD)
      ::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(&number), sizeof number);
    else
      ::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(Wide(text).c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }

  NativeRegistry reg_;
};

// The key path and the value name are given in other cases than they were made with, so both
// lookups must ignore case.
TEST_F(NativeRegistryTest, ReadsValuesAndEnumeratesAsTheInterfaceSays) {
  RegKey key;
  ASSERT_EQ(reg_.OpenKey(RegRoot::kCurrentUser, u"SOFTWARE\\kestrelnativetest", reg_access::kRead, key),
            RegError::kSuccess);
  RegValue value;
  ASSERT_EQ(reg_.QueryValue(key, u"TEXT", &value), RegError::kSuccess);
  EXPECT_EQ(value.type, RegType::kSz);
  EXPECT_EQ(RegValueText(value.data), u"caf\u00e9");
  // A limit of 4 is too small for the stored text, so filling a value answers kMoreData; with no
  // value to fill, the same limit only asks whether the value exists and succeeds.
  EXPECT_EQ(reg_.QueryValue(key, u"Text", &value, 4), RegError::kMoreData);
  EXPECT_EQ(reg_.QueryValue(key, u"Text", nullptr, 4), RegError::kSuccess);
  EXPECT_EQ(reg_.QueryValue(key, u"Missing", nullptr), RegError::kFileNotFound);

  // Subkeys sorted without regard to case; a name that needs the whole buffer
  // answers kMoreData.
  std::u16string name;
  // Compared without case, "alpha" < "kkk…" < "Zulu"; an order that respected case would put
  // "Zulu" first.
  EXPECT_EQ(reg_.EnumKey(key, 0, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, u"alpha");
  EXPECT_EQ(reg_.EnumKey(key, 1, 255, name), RegError::kMoreData);
  EXPECT_EQ(reg_.EnumKey(key, 1, 256, name), RegError::kSuccess);
  EXPECT_EQ(name, std::u16string(255, u'k'));
  EXPECT_EQ(reg_.EnumKey(key, 2, 260, name), RegError::kSuccess);
  EXPECT_EQ(name, u"Zulu");
  EXPECT_EQ(reg_.EnumKey(key, 3, 260, name), RegError::kNoMoreItems);

  std::vector<std::u16string> values;
  // Collects every value name with an unlimited buffer, stopping at the first answer other than
  // kSuccess.
  for (uint32_t i = 0; reg_.EnumValue(key, i, SIZE_MAX, name) == RegError::kSuccess; ++i) values.push_back(name);
  // Windows keeps values in the order they were made, Wine sorts them by name.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::u16string>{u"Number", u"Text", std::u16string(300, u'v')}));
  const auto long_name = std::find(values.begin(), values.end(), std::u16string(300, u'v'));
  // The loop condition uses a buffer of 300, so at the long name's index it gets kMoreData rather
  // than kNoMoreItems and keeps going; this finds that index whatever order the system lists
  // values in.
  for (uint32_t i = 0; reg_.EnumValue(key, i, 300, name) != RegError::kNoMoreItems; ++i) {
    if (reg_.EnumValue(key, i, SIZE_MAX, name) == RegError::kSuccess && name == *long_name) {
      EXPECT_EQ(reg_.EnumValue(key, i, 300, name), RegError::kMoreData);
      EXPECT_EQ(reg_.EnumValue(key, i, 301, name), RegError::kSuccess);
    }
  }

  // A key opened relative to an open key, again without regard to case; an empty value name reads
  // the default value that SetUp gave Zulu.
  RegKey zulu;
  ASSERT_EQ(reg_.OpenKey(key, u"zulu", reg_access::kRead, zulu), RegError::kSuccess);
  ASSERT_EQ(reg_.QueryValue(zulu, u"", &value), RegError::kSuccess);
  EXPECT_EQ(RegValueText(value.data), u"default");
}

TEST_F(NativeRegistryTest, OpeningForDeletionWritesNothingAndBadHandlesAreRefused) {
  RegKey key;
  // Delete, set and query rights together; the opened key must still read its default value.
  const uint32_t delete_rights = reg_access::kDelete | reg_access::kSetValue | reg_access::kQueryValue;
  ASSERT_EQ(reg_.OpenKey(RegRoot::kCurrentUser, u"Software\\KestrelNativeTest\\Zulu", delete_rights, key),
            RegError::kSuccess);
  RegValue value;
  EXPECT_EQ(reg_.QueryValue(key, u"", &value), RegError::kSuccess);
  // The same `key` that was just opened is reused; after kFileNotFound, IsOpen shows a failed open
  // leaves it closed rather than holding the earlier handle.
  EXPECT_EQ(reg_.OpenKey(RegRoot::kCurrentUser, u"Software\\KestrelNativeTest\\Missing", delete_rights, key),
            RegError::kFileNotFound);
  EXPECT_FALSE(key.IsOpen());

  RegKey root;
  // An empty subpath opens the root itself, and RootValue reports which root it is.
  ASSERT_EQ(reg_.OpenKey(RegRoot::kCurrentUser, u"", reg_access::kRead, root), RegError::kSuccess);
  EXPECT_EQ(root.RootValue(), RegRoot::kCurrentUser);
  // Default-constructed keys are closed: used as a parent or queried, they answer kInvalidHandle.
  RegKey closed, out;
  EXPECT_EQ(reg_.OpenKey(closed, u"Software", reg_access::kRead, out), RegError::kInvalidHandle);
  EXPECT_EQ(reg_.QueryValue(closed, u"", nullptr), RegError::kInvalidHandle);
  // A RegRoot made from a raw number outside the named roots is refused the same way.
  EXPECT_EQ(reg_.OpenKey(RegRoot{0x80000005u}, u"", reg_access::kRead, out), RegError::kInvalidHandle);

  // HKEY_CLASSES_ROOT is the merged view, and the 64-bit one.
  RegKey classes;
  EXPECT_EQ(reg_.OpenKey(RegRoot::kClassesRoot, u"", reg_access::kRead, classes), RegError::kSuccess);
  std::u16string name;
  EXPECT_EQ(reg_.EnumKey(classes, 0, 260, name), RegError::kSuccess);
}

// Writes a file of `bytes` through the Windows functions, at any length of path.
void WriteFile(const std::wstring& path, std::string_view bytes) {
  // LongPath lets the file be made beyond MAX_PATH, and CREATE_ALWAYS truncates an existing file.
  // The ASSERT returns from this helper only, and the count of bytes written is not checked.
  HANDLE file = ::CreateFileW(win32::LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written;
  ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

class NativeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own temporary folder holding Sub with a 1-byte inner.tmp, a folder with a
    // non-ASCII name and the 5-byte a.log.
    root_ = dir_.path().native();
    ::CreateDirectoryW((root_ + L"\\Sub").c_str(), nullptr);
    ::CreateDirectoryW((root_ + L"\\\u00dcn\u00ef").c_str(), nullptr);
    WriteFile(root_ + L"\\a.log", "12345");
    WriteFile(root_ + L"\\Sub\\inner.tmp", "x");
    // A symbolic link to a folder, where the system lets us make one (Wine 8
    // answers that it did and makes none).
    links_ = ::CreateSymbolicLinkW((root_ + L"\\ToSub").c_str(), (root_ + L"\\Sub").c_str(),
                                   SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
             IsReparsePoint(root_ + L"\\ToSub");
  }
  static bool IsReparsePoint(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a reparse point.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  std::u16string Root() const { return Utf16(root_); }

  testing::TempDir dir_;
  std::wstring root_;
  bool links_ = false;
  NativeFileSystem files_;
};

TEST_F(NativeFiles, ListsEntriesWithTheirAttributesAndSizes) {
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files_.ListFolder(Root(), entries));
  // Kept by name so the checks do not depend on the order of the listing, which includes "." and
  // "..".
  std::map<std::u16string, FolderEntry> by_name;
  for (const FolderEntry& entry : entries) by_name[entry.name] = entry;
  EXPECT_TRUE(by_name.count(u"."));
  EXPECT_TRUE(by_name.count(u".."));
  EXPECT_FALSE(by_name[u"a.log"].is_folder);
  EXPECT_EQ(by_name[u"a.log"].size, 5u);
  EXPECT_TRUE(by_name[u"Sub"].is_folder);
  EXPECT_FALSE(by_name[u"Sub"].is_link);
  EXPECT_TRUE(by_name.count(u"\u00dcn\u00ef"));
  if (links_) {
    EXPECT_TRUE(by_name[u"ToSub"].is_folder);
    EXPECT_TRUE(by_name[u"ToSub"].is_link);
  }

  // Paths are looked up without regard to case; "/" and "." as Windows takes them.
  auto attributes = files_.Attributes(Root() + u"\\SUB/./INNER.TMP");
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->size, 1u);
  EXPECT_FALSE(files_.Attributes(Root() + u"\\missing"));
  // Listing a file or a missing folder fails, as do a device name and an empty path for
  // Attributes.
  EXPECT_FALSE(files_.ListFolder(Root() + u"\\a.log", entries));
  EXPECT_FALSE(files_.ListFolder(Root() + u"\\missing", entries));
  EXPECT_FALSE(files_.Attributes(u"CON"));
  EXPECT_FALSE(files_.Attributes(u""));
}

// A folder is listed as "folder\*.*", the string the cleaner hands to
// Windows: Windows' rules apply to that string, not to the folder alone.
TEST_F(NativeFiles, FoldersAreListedByTheCleanersString) {
  // The "\\?\" prefix turns off Windows' name rules, so "CON" and "sp " (with its trailing space)
  // are made as real folders.
  const std::wstring verbatim = L"\\\\?\\" + root_;
  // Removed by their verbatim names: the temporary folder's own removal
  // would take "CON" for the console and never end.
  struct RemoveAtEnd {
    std::wstring verbatim;
    // Runs even when an ASSERT below returns from the test early.
    ~RemoveAtEnd() {
      ::DeleteFileW((verbatim + L"\\CON\\in-con.log").c_str());
      ::DeleteFileW((verbatim + L"\\sp \\in-sp.log").c_str());
      ::RemoveDirectoryW((verbatim + L"\\CON").c_str());
      ::RemoveDirectoryW((verbatim + L"\\sp ").c_str());
    }
  } remove_at_end{verbatim};
  ASSERT_TRUE(::CreateDirectoryW((verbatim + L"\\CON").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((verbatim + L"\\sp ").c_str(), nullptr));
  WriteFile(verbatim + L"\\CON\\in-con.log", "1");
  WriteFile(verbatim + L"\\sp \\in-sp.log", "22");
  // Each case gives the folder as passed and the file expected last in its listing. "CON" and the
  // trailing space are not in the last part of "folder\*.*", so they stay, while "Sub." loses its
  // dot and lists Sub.
  struct Case {
    std::u16string folder;
    std::u16string last;
  } cases[] = {
      {Root() + u"\\CON", u"in-con.log"},
      {Root() + u"\\sp ", u"in-sp.log"},
      {Root() + u"\\Sub.", u"inner.tmp"},  // one trailing dot of a folder goes
  };
  std::vector<FolderEntry> entries;
  for (const Case& c : cases) {
    ASSERT_TRUE(files_.ListFolder(c.folder, entries)) << ToUtf8(c.folder);
    // The single file is expected last, after "." and "..".
    EXPECT_EQ(entries.back().name, c.last) << ToUtf8(c.folder);
  }

  // "C:" is the drive's root, not the current folder on that drive.
  wchar_t earlier[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, earlier);
  // With the current folder at root_, a bare "C:" taken as the current folder on that drive would
  // list a.log. "C:" and "C:\" must give the same number of entries.
  ASSERT_TRUE(::SetCurrentDirectoryW(root_.c_str()));
  std::vector<FolderEntry> root_entries;
  // The current folder is restored before the ASSERT, so a failure cannot skip the restore.
  const bool listed = files_.ListFolder(Root().substr(0, 2), entries) && files_.ListFolder(Root().substr(0, 3), root_entries);
  ::SetCurrentDirectoryW(earlier);
  ASSERT_TRUE(listed);
  EXPECT_EQ(entries.size(), root_entries.size());
  for (const FolderEntry& entry : entries) EXPECT_NE(entry.name, u"a.log");

  // A device name is no file; written verbatim or on a drive in the device
  // namespace, a path is a path.
  EXPECT_FALSE(files_.Attributes(Root() + u"\\CON"));
  // With an extension, "con" is still the device.
  EXPECT_FALSE(files_.Attributes(Root() + u"\\con.ini"));
  // Written verbatim or through "\\.\", the same names reach the real folder and file; ". " at the
  // end of a plain path is stripped, as Windows does.
  EXPECT_TRUE(files_.Attributes(u"\\\\?\\" + Root() + u"\\CON"));
  EXPECT_TRUE(files_.Attributes(u"\\\\.\\" + Root() + u"\\a.log"));
  EXPECT_TRUE(files_.Attributes(Root() + u"\\a.log. "));
}

TEST_F(NativeFiles, PathsLongerThanMaxPathAreListedAndRead) {
  std::wstring deep = root_;
  // Adds 61 characters at a time until the path reaches 400; from a root of 30 characters that is
  // 7 levels, 457 characters. Past MAX_PATH each folder can only be made through LongPath.
  while (deep.size() < 400) {
    deep += L"\\" + std::wstring(60, L'd');
    ASSERT_TRUE(::CreateDirectoryW(win32::LongPath(deep).c_str(), nullptr));
  }
  WriteFile(deep + L"\\deep.txt", "deep");
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files_.ListFolder(Utf16(deep), entries));
  EXPECT_EQ(entries.back().name, u"deep.txt");
  FileBytes bytes;
  std::string reason;
  // Reads the deep file through a std::filesystem path with a limit of 100 bytes.
  ASSERT_EQ(ReadWholeFile(std::filesystem::path(deep + L"\\deep.txt"), 100, bytes, reason), ReadResult::kRead)
      << reason;
  EXPECT_EQ(bytes.View(), "deep");
  // A walk goes down by locations made from the listed names.
  std::string location = files_.Locate(Root());
  FolderEntry sub;
  sub.name = u"Sub";
  files_.AppendChild(location, sub);
  ASSERT_TRUE(files_.ListLocation(location, entries));
  EXPECT_EQ(entries.back().name, u"inner.tmp");
}

TEST_F(NativeFiles, OnlyRegularFilesAreOpened) {
  struct Case {
    std::wstring path;
    LastLink last;
    ReadResult result;
    const char* reason_ends;
  };
  // An empty reason_ends passes for any reason, since every string ends with "".
  std::vector<Case> cases = {
      {root_ + L"\\a.log", LastLink::kFollow, ReadResult::kRead, ""},
      {root_ + L"\\missing.txt", LastLink::kFollow, ReadResult::kMissing, ""},
      {root_ + L"\\missing\\x.txt", LastLink::kFollow, ReadResult::kMissing, ""},
      {root_ + L"\\Sub", LastLink::kFollow, ReadResult::kFailed, "is a folder"},
      {L"NUL", LastLink::kFollow, ReadResult::kFailed, "is not a regular file"},
      {L"\\\\.\\pipe\\kestrel-no-such-pipe", LastLink::kFollow, ReadResult::kFailed, "is not a regular file"},
  };
  // Added only where a real link exists: kFollow reads the 5 bytes of a.log through it, and
  // kRefuse fails with "is a link".
  if (::CreateSymbolicLinkW((root_ + L"\\link.log").c_str(), (root_ + L"\\a.log").c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsReparsePoint(root_ + L"\\link.log")) {
    cases.push_back({root_ + L"\\link.log", LastLink::kFollow, ReadResult::kRead, ""});
    cases.push_back({root_ + L"\\link.log", LastLink::kRefuse, ReadResult::kFailed, "is a link"});
  }
  for (const Case& c : cases) {
    FileBytes bytes;
    std::string reason;
    const std::string shown = ToUtf8(Utf16(c.path));
    EXPECT_EQ(ReadWholeFile(std::filesystem::path(c.path), 100, bytes, reason, c.last), c.result) << shown;
    EXPECT_TRUE(reason.ends_with(c.reason_ends)) << shown << ": " << reason;
    if (c.result == ReadResult::kRead) {
      EXPECT_EQ(bytes.View(), "12345") << shown;
    }
  }
  EXPECT_EQ(FileReadable(std::filesystem::path(root_ + L"\\Sub")).Why(), "is a folder");
  EXPECT_EQ(FileReadable(std::filesystem::path(L"CON")).Why(), "is not a regular file");
  // With a limit of 4, the 5-byte file is refused; the limit in MiB shows as 0.
  EXPECT_EQ(FileReadable(std::filesystem::path(root_ + L"\\a.log"), 4).Why(), "is too large (5 bytes; the limit is 0 MiB)");
  // Returns only the first 3 bytes.
  EXPECT_EQ(ReadFileStart(std::filesystem::path(root_ + L"\\a.log"), 3), "123");
}

TEST_F(NativeFiles, AtomicWritesReplaceOnlyWritableRegularFiles) {
  const std::filesystem::path target(root_ + L"\\saved.cln");
  // The second write must replace the first; a folder target and a read-only target are refused,
  // and the refused write leaves "second" in place.
  const Result<void> first = WriteFileAtomically(target, "first");
  ASSERT_TRUE(first) << first.Why();
  const Result<void> second = WriteFileAtomically(target, "second");
  ASSERT_TRUE(second) << second.Why();
  EXPECT_EQ(ReadFileStart(target, 100), "second");
  const Result<void> folder = WriteFileAtomically(std::filesystem::path(root_ + L"\\Sub"), "x");
  EXPECT_FALSE(folder);
  EXPECT_NE(folder.Why().find("a folder"), std::string::npos) << folder.Why();
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WriteFileAtomically(target, "third"));
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileStart(target, 100), "second");
  // No temporary file is left behind.
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files_.ListFolder(Root(), entries));
  // A write leaves no file whose name starts with ".saved".
  for (const FolderEntry& entry : entries) EXPECT_FALSE(entry.name.starts_with(u".saved")) << ToUtf8(entry.name);
}

TEST(NativeSystem, EnvironmentBlockLeavesOutTheHiddenDriveFolders) {
  // Entries are separated by nulls and the block ends with an empty one. The "=C:" entry starts
  // with "=" and is left out; "Odd" splits at its first "=", so the value keeps "x=y"; "Empty"
  // keeps an empty value.
  const char16_t block[] = u"=C:=C:\\work\0Path=C:\\a;C:\\b\0Odd=x=y\0Empty=\0\0";
  const auto variables = win32::ParseEnvironmentBlock(block);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"Path", u"C:\\a;C:\\b"}, {u"Odd", u"x=y"}, {u"Empty", u""}};
  EXPECT_EQ(variables, expected);
  // A null block gives no variables.
  EXPECT_TRUE(win32::ParseEnvironmentBlock(nullptr).empty());
}

TEST(NativeSystem, FactsComeFromTheRunningSystem) {
  ::SetEnvironmentVariableW(L"KestrelNativeVar", L"v\u00e4lue");
  NativeSystemInfo system;
  std::u16string value;
  // The variable is set in this process and looked up in other case.
  ASSERT_TRUE(system.Environment(u"KESTRELNATIVEVAR", value));
  EXPECT_EQ(value, u"v\u00e4lue");
  EXPECT_FALSE(system.Environment(u"KestrelNoSuchVariable", value));
  // The two folders are compared without regard to case.
  EXPECT_TRUE(EqualsNoCase(system.SystemDirectory(), system.WindowsDirectory() + u"\\system32"));
  for (SpecialFolder folder : {SpecialFolder::kPersonal, SpecialFolder::kAppData, SpecialFolder::kLocalAppData,
                               SpecialFolder::kInternetCache, SpecialFolder::kCommonAppData}) {
    std::u16string path;
    EXPECT_TRUE(system.SpecialFolderPath(folder, path)) << int(folder);
    // Each folder must start with a drive, as in "C:\".
    EXPECT_EQ(path.substr(1, 2), u":\\") << ToUtf8(path);
  }
  // A number outside the listed folders fails.
  EXPECT_FALSE(system.SpecialFolderPath(SpecialFolder(999), value));
  std::u16string user;
  EXPECT_TRUE(system.UserName(user));
  EXPECT_FALSE(user.empty());
  std::u16string expanded;
  // The limit is 1000; an unknown variable is left as written, percent signs included.
  system.ExpandEnvironment(u"%kestrelnativevar%\\%NoSuchVariable%", 1000, expanded);
  EXPECT_EQ(expanded, u"v\u00e4lue\\%NoSuchVariable%");
}

}  // namespace
}  // namespace kestrel
