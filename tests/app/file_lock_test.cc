// The OS seam's lock files: one holder at a time, the holder's end frees it,
// and a second taker learns that someone else holds it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/platform.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace skinpack {
namespace {

using testing::ScratchFolder;

TEST(FileLock, OneHolderAtATimeAndReleasedWithTheObject) {
  ScratchFolder scratch;
  const Text path = scratch / "pack.zip.lock";
  bool held = true;
  std::unique_ptr<platform::FileLock> first = platform::TryLockFile(path, &held);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(held);

  // A second open of the same file, even in this process, is refused.
  EXPECT_EQ(platform::TryLockFile(path, &held), nullptr);
  EXPECT_TRUE(held);

  first.reset();
  std::unique_ptr<platform::FileLock> again = platform::TryLockFile(path, &held);
  EXPECT_NE(again, nullptr);
  EXPECT_FALSE(held);
}

TEST(FileLock, UnopenableFileIsNotReportedAsHeld) {
  ScratchFolder scratch;
  bool held = true;
  EXPECT_EQ(platform::TryLockFile(scratch / "missing\\pack.zip.lock", &held), nullptr);
  EXPECT_FALSE(held);
  held = true;
  EXPECT_EQ(platform::TryLockFile("", &held), nullptr);
  EXPECT_FALSE(held);
}

#ifndef _WIN32
TEST(FileLock, KilledHolderLeavesTheLockFree) {
  ScratchFolder scratch;
  const Text path = scratch / "work.lock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool held = false;
    std::unique_ptr<platform::FileLock> lock = platform::TryLockFile(path, &held);
    const char status = lock ? 'y' : 'n';
    if (write(ready[1], &status, 1) != 1) _exit(1);
    while (true) pause();
  }
  close(ready[1]);
  char status = 0;
  ASSERT_EQ(read(ready[0], &status, 1), 1);
  close(ready[0]);
  ASSERT_EQ(status, 'y');

  bool held = false;
  EXPECT_EQ(platform::TryLockFile(path, &held), nullptr);
  EXPECT_TRUE(held);

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_NE(platform::TryLockFile(path, &held), nullptr);
}
#endif

}  // namespace
}  // namespace skinpack
