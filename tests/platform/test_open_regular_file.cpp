// Only a regular file is ever opened for reading, even when a FIFO takes its
// place between the look at the name and the open.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/file_io.h"
#include "support/temp_dir.h"

namespace kestrel {
namespace {

TEST(OpenRegularFile, AFifoSwappedInIsNeverOpened) {
  testing::TempDir dir;
  const std::string content = "[Recent]\r\nFile1=a\r\n";
  const auto ini = dir.Write("settings.ini", content);
  const auto fifo = dir.path() / "swap";
  const auto watch = dir.path() / "watch";  // a second name of the FIFO, which stays put
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  ASSERT_EQ(link(fifo.c_str(), watch.c_str()), 0) << std::strerror(errno);

  std::atomic<bool> stop{false};
  std::atomic<int> released{0};
  // A writer waits on the FIFO: any open of it for reading lets it through.
  std::thread writer([&] {
    while (true) {
      const int fd = ::open(watch.c_str(), O_WRONLY | O_CLOEXEC);
      if (stop.load()) {
        if (fd >= 0) ::close(fd);
        return;
      }
      if (fd >= 0) {
        released.fetch_add(1);
        ::close(fd);
      }
    }
  });
  // The file and the FIFO change places over and over.
  std::thread swapper([&] {
    while (!stop.load())
      if (::renameat2(AT_FDCWD, ini.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE) != 0) return;
  });

  int read = 0, refused = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int i = 0; i < 200000 && released.load() == 0 && std::chrono::steady_clock::now() < until; ++i) {
    FileBytes bytes;
    std::string reason;
    const ReadResult result = ReadWholeFile(ini, 1 << 20, bytes, reason);
    if (result == ReadResult::kRead) {
      EXPECT_EQ(bytes.View(), content);
      ++read;
    } else {
      EXPECT_EQ(result, ReadResult::kFailed);
      EXPECT_NE(reason.find("is not a regular file"), std::string::npos) << reason;
      ++refused;
    }
  }
  stop.store(true);
  swapper.join();
  // Lets the writer go, whatever it waits on.
  const int last = ::open(watch.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (last >= 0) ::close(last);

  EXPECT_EQ(released.load(), 0) << "the FIFO was opened; " << read << " reads, " << refused << " refusals";
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kestrel
