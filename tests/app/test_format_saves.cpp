// Where `kestrel-cli format` may write and what a save keeps: only a regular
// file is ever replaced (never a pipe, a device or a socket, nor one behind a
// link), the owner, group and extended attributes of the old file survive
// where the saver may keep them, the temporary file fits wherever the target's
// name fits, and file names are the system's bytes, UTF-8 or not.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_plugin.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::RunProgram;

const std::string kCli = std::string(KESTREL_BIN_DIR) + "/kestrel-cli";

class FormatSaves : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  // The names in the folder, so that a test sees a temporary file left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::TempDir dir;
};

// --- Only a regular file is replaced ---

enum class Node { kFifo, kDevice, kSocket, kLinkToFifo, kLinkToDevice };

struct TargetCase {
  const char* name;
  Node node;
  const char* kind;  // as the message names it
};

class NotARegularFile : public FormatSaves, public ::testing::WithParamInterface<TargetCase> {
 protected:
  void TearDown() override {
    if (socket_ >= 0) close(socket_);
  }
  // Makes the node at `path`; false when this user may not (a device needs root).
  bool Make(Node node, const std::string& path) {
    switch (node) {
      case Node::kFifo:
        return mkfifo(path.c_str(), 0666) == 0;
      case Node::kDevice:  // the null device's numbers, in the test's own folder
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
      case Node::kSocket: {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket_ < 0 || path.size() >= sizeof address.sun_path) return false;
        path.copy(address.sun_path, path.size());
        return bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      }
      case Node::kLinkToFifo:
        return Make(Node::kFifo, path + ".node") && symlink((path + ".node").c_str(), path.c_str()) == 0;
      case Node::kLinkToDevice:
        return Make(Node::kDevice, path + ".node") && symlink((path + ".node").c_str(), path.c_str()) == 0;
    }
    return false;
  }
  int socket_ = -1;
};

TEST_P(NotARegularFile, IsNeverReplaced) {
  dir.Write("in.cln", testing::kExamplePlugin);
  const std::string target = Path("out.cln");
  if (!Make(GetParam().node, target)) GTEST_SKIP() << "cannot make the node here: " << std::strerror(errno);
  struct stat before {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  const std::vector<std::string> names = Names();

  const auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", target});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kestrel-cli: " + target + ": Unable to save the plug-in file.\n\nCannot replace \"" + target +
                         "\": it is " + GetParam().kind + ", and only a regular file is replaced\n");

  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  EXPECT_EQ(Names(), names);  // nothing added, nothing left behind
}

INSTANTIATE_TEST_SUITE_P(Targets, NotARegularFile,
                         ::testing::Values(TargetCase{"Fifo", Node::kFifo, "a pipe"},
                                           TargetCase{"Device", Node::kDevice, "a device"},
                                           TargetCase{"Socket", Node::kSocket, "a socket"},
                                           TargetCase{"LinkToFifo", Node::kLinkToFifo, "a pipe"},
                                           TargetCase{"LinkToDevice", Node::kLinkToDevice, "a device"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatSaves, ALinkToARegularFileReplacesTheFileItPointsTo) {
  dir.Write("in.cln", testing::kExamplePlugin);
  dir.Write("real.cln", "old");
  fs::create_symlink("real.cln", dir.path() / "link.cln");
  const auto run = RunProgram(kCli, {"format", Path("in.cln"), "-o", Path("link.cln")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.cln"));
  EXPECT_EQ(dir.Read("real.cln"), testing::kExamplePluginSaved);
}

// --- Long names ---

class LongName : public FormatSaves, public ::testing::WithParamInterface<std::string> {};

TEST_P(LongName, SavesWhereverTheNameFits) {
  const std::string name = GetParam();
  dir.Write(name, testing::kExamplePlugin);
  const auto run = RunProgram(kCli, {"format", Path(name)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read(name), testing::kExamplePluginSaved);
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

std::string Utf8Name(size_t bytes) {  // "é" (two bytes) repeated, ".cln" last
  std::string name;
  while (name.size() + 2 + 4 <= bytes) name += "\xc3\xa9";
  if (name.size() + 4 < bytes) name += 'x';
  return name + ".cln";
}

INSTANTIATE_TEST_SUITE_P(Names, LongName,
                         ::testing::Values(std::string(247, 'n') + ".cln", std::string(251, 'n') + ".cln",
                                           Utf8Name(255)),
                         [](const auto& info) {
                           const bool ascii = info.param.find('\xc3') == std::string::npos;
                           return (ascii ? "Ascii" : "Utf8") + std::to_string(info.param.size()) + "Bytes";
                         });

// A path past the system's 4,096 bytes, or one name past 255, is named as too long.
TEST_F(FormatSaves, NamesTooLongForTheSystemSaySo) {
  dir.Write("in.cln", testing::kExamplePlugin);
  std::string long_path = dir.path().string();
  while (long_path.size() <= 4096) long_path += "/" + std::string(250, 'd');
  long_path += "/p.cln";
  const std::string long_name = Path(std::string(300, 'n') + ".cln");
  for (const std::string& path : {long_path, long_name}) {
    auto run = RunProgram(kCli, {"format", path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kestrel-cli: " + path + ": the name is too long\n");
    run = RunProgram(kCli, {"format", Path("in.cln"), "-o", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kestrel-cli: " + path + ": Unable to save the plug-in file.\n\n\"" + path + "\": the name is too long\n");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"in.cln"});
}

// --- Owner, group, extended attributes ---

TEST_F(FormatSaves, OwnerGroupModeAndAttributesSurvive) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file that another user owns";
  const fs::path file = dir.Write("p.cln", testing::kExamplePlugin);
  ASSERT_EQ(chown(file.c_str(), testing::kNobodyId, testing::kNobodyId), 0);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const bool attributes = setxattr(file.c_str(), "user.kestrel", "kept", 4, 0) == 0;
  fs::create_hard_link(file, dir.path() / "other-name.cln");

  const auto run = RunProgram(kCli, {"format", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read("p.cln"), testing::kExamplePluginSaved);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, testing::kNobodyId);
  EXPECT_EQ(st.st_gid, testing::kNobodyId);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (attributes) {
    char value[16] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.kestrel", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
  // The replace is a new file: the other name of a hard link keeps the old one.
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(dir.Read("other-name.cln"), testing::kExamplePlugin);
}

TEST_F(FormatSaves, AnOwnerThatCannotBeKeptStillSaves) {
  // The saver is a plain user who may replace root's file in a folder open to
  // all, but not give the new file to root: it becomes the saver's.
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file that another user owns";
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path file = dir.Write("p.cln", testing::kExamplePlugin);
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  ProgramOptions as_nobody;
  as_nobody.as_nobody_when_root = true;
  const auto run = RunProgram(kCli, {"format", file.string()}, as_nobody);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("p.cln"), testing::kExamplePluginSaved);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, testing::kNobodyId);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// --- Names are bytes ---

TEST_F(FormatSaves, NamesThatAreNotUtf8AreUsedAsGiven) {
  const std::string latin1_in = "lat\xe9.cln", raw_out = "\xfe.cln", lookalike = "\xef\xbf\xbd.cln";  // U+FFFD
  dir.Write(latin1_in, testing::kExamplePlugin);
  dir.Write(lookalike, "unrelated");
  const auto run = RunProgram(kCli, {"format", Path(latin1_in), "-o", Path(raw_out)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read(raw_out), testing::kExamplePluginSaved);
  EXPECT_EQ(dir.Read(lookalike), "unrelated");
  EXPECT_EQ(dir.Read(latin1_in), testing::kExamplePlugin);
}

}  // namespace
}  // namespace kestrel
