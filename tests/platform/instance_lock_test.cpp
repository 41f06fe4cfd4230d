#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <unistd.h>

#include "platform/bounded_thread.h"
#include "platform/instance_lock.h"
#include "platform/termination_signals.h"
#include "tests/support/test_env.h"

namespace {

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainOnRelease) {
  auto file = zvtest::MakeTempDir("lock") / "ZarvaneVeskInstance.lock";
  InstanceLock first;
  InstanceLock second;
  ASSERT_TRUE(first.TryAcquire(file));
  EXPECT_FALSE(second.TryAcquire(file));  // flock locks belong to the open file, so this holds in one process too
  first.Release();
  EXPECT_TRUE(second.TryAcquire(file));
  InstanceLock nowhere;
  EXPECT_FALSE(nowhere.TryAcquire("/nonexistent-folder/x.lock"));
}

TEST(InstanceLock, RegisteredMessageIsTheSameForTheSameName) {
  uint32_t id = RegisteredMessageId("ZVRestoreMessage");
  EXPECT_EQ(id, RegisteredMessageId("ZVRestoreMessage"));
  EXPECT_NE(id, RegisteredMessageId("ZVRestoreMessagf"));
  EXPECT_GE(id, 0xC000u);
  EXPECT_LE(id, 0xFFFFu);
}

TEST(BoundedThread, JoinGivesUpOnAStuckBodyAndSucceedsOnceItEnds) {
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  BoundedThread t([&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return go; });
  });
  EXPECT_FALSE(t.JoinFor(0));
  EXPECT_FALSE(t.Finished());
  {
    std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  cv.notify_all();
  EXPECT_TRUE(t.JoinFor(60000));
  EXPECT_TRUE(t.Finished());
}

TEST(TerminationPipe, ASignalBecomesReadableInsteadOfEndingTheProcess) {
  int fd = InstallTerminationPipe();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(InstallTerminationPipe(), fd);
  EXPECT_EQ(DrainTerminationPipe(fd), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(DrainTerminationPipe(fd), SIGTERM);
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(DrainTerminationPipe(fd), SIGINT);
}

}  // namespace
