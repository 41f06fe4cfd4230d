/*
 * Tests the helpers that keep one instance of the program running. They cover the file lock,
 * choosing its folder from XDG_RUNTIME_DIR with a fallback under XDG_CACHE_HOME, taking over a
 * legacy lock file, registered message ids, a thread join with a time limit, and a pipe that turns
 * termination signals into readable data. The tests share no state except environment variables,
 * which ScopedEnv puts back at the end of each scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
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
  // TryAcquire returns false here too, so false alone does not tell a held lock from a file that
  // cannot be opened.
  EXPECT_FALSE(nowhere.TryAcquire("/nonexistent-folder/x.lock"));
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps any earlier value so the destructor can restore it; with none, the destructor unsets the
  // variable rather than leaving it set to the test value.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is stored, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(InstanceLock, LockFolderIsOneTheUserOwnsAndNobodyElseMayWrite) {
  auto root = zvtest::MakeTempDir("runtime");
  // The fallback folder then lands inside the temporary root instead of the user's real cache.
  ScopedEnv cache("XDG_CACHE_HOME", (root / "cache").string());
  const auto fallback = root / "cache" / "zarvanevesk";
  struct Case {
    const char* what;
    std::function<std::filesystem::path()> make;  // the runtime folder to offer
    bool taken;
  } cases[] = {
      {"private runtime folder", [&] { auto d = root / "good"; std::filesystem::create_directory(d); chmod(d.c_str(), 0700); return d; }, true},
      {"missing runtime folder", [&] { return root / "missing"; }, false},
      {"runtime folder others may write", [&] { auto d = root / "open"; std::filesystem::create_directory(d); chmod(d.c_str(), 0777); return d; }, false},
      {"a plain file", [&] { zvtest::WriteFileBytes(root / "file", "x"); return root / "file"; }, false},
  };
  // Only an existing folder private to this user is taken; a missing, world-writable or non-folder
  // path falls back to the cache folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto offered = c.make();
    ScopedEnv runtime("XDG_RUNTIME_DIR", offered.string());
    auto dir = InstanceRuntimeDir();
    EXPECT_EQ(dir, c.taken ? offered : fallback);
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // Whichever folder comes back must exist with no permission bits for group or others, so the
    // fallback is created private as well.
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
  // Giving the folder to another user needs chown, which only root may do, so this part runs only
  // as root.
  if (getuid() == 0) {
    // Another user's folder of the name: never used, and its lock never stops this user's program.
    auto theirs = root / "theirs";
    std::filesystem::create_directory(theirs);
    chmod(theirs.c_str(), 0700);
    InstanceLock theirLock;
    ASSERT_TRUE(theirLock.TryAcquire(theirs / "ZarvaneVeskInstance.lock"));
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    ScopedEnv runtime("XDG_RUNTIME_DIR", theirs.string());
    EXPECT_EQ(InstanceRuntimeDir(), fallback);
    InstanceLock old;
    // Although theirLock still holds the file, TakeExisting reports Acquired without holding
    // anything, so a lock in a foreign-owned folder is ignored.
    EXPECT_EQ(old.TakeExisting(theirs / "ZarvaneVeskInstance.lock"), LockResult::Acquired);
    EXPECT_FALSE(old.Held());
  }
  // Nowhere at all: no folder, and the reason.
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "missing").string());
  // With the cache pointing at a plain file, the fallback cannot be made either, so the result is
  // an empty path plus a reason.
  ScopedEnv noCache("XDG_CACHE_HOME", (root / "file").string());
  std::string why;
  EXPECT_TRUE(InstanceRuntimeDir(&why).empty());
  EXPECT_FALSE(why.empty());
}

TEST(InstanceLock, AnOldVersionsLockIsSeenAndAnUnopenableFileIsAFailureNotAHolder) {
  auto dir = zvtest::MakeTempDir("legacy");
  chmod(dir.c_str(), 0700);
  const auto oldFile = dir / "ZarvaneVeskInstance.lock";
  InstanceLock none;
  EXPECT_EQ(none.TakeExisting(oldFile), LockResult::Acquired);  // no old lock: nothing to take
  EXPECT_FALSE(std::filesystem::exists(oldFile));               // and nothing created
  InstanceLock oldCopy;
  ASSERT_TRUE(oldCopy.TryAcquire(oldFile));
  InstanceLock newCopy;
  // A live holder is HeldElsewhere, while an unopenable path is Failed, so callers can tell the
  // two apart.
  EXPECT_EQ(newCopy.TakeExisting(oldFile), LockResult::HeldElsewhere);
  EXPECT_EQ(newCopy.Take("/nonexistent-folder/x.lock"), LockResult::Failed);
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "new").string());
    // A lock file inside the current XDG_RUNTIME_DIR has no separate legacy file, so the result is
    // an empty path.
    EXPECT_EQ(LegacyInstanceLockFile(dir / "new" / "ZarvaneVeskInstance.lock"), std::filesystem::path());
  }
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
  // The body blocks until go is set, so the thread is certain to be running when JoinFor(0) is
  // tried.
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
  // The long limit only bounds a hung test; once notified, the body returns and the join succeeds
  // well within it.
  EXPECT_TRUE(t.JoinFor(60000));
  EXPECT_TRUE(t.Finished());
}

TEST(TerminationPipe, ASignalBecomesReadableInsteadOfEndingTheProcess) {
  int fd = InstallTerminationPipe();
  ASSERT_GE(fd, 0);
  // A second install returns the same descriptor instead of making a new pipe.
  EXPECT_EQ(InstallTerminationPipe(), fd);
  EXPECT_EQ(DrainTerminationPipe(fd), 0);
  // The handler runs before raise returns, so the signal number is already in the pipe; without
  // the pipe, SIGTERM would end the test process here.
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(DrainTerminationPipe(fd), SIGTERM);
  ASSERT_EQ(raise(SIGINT), 0);
  // The earlier drain emptied the pipe, so this read reports SIGINT alone.
  EXPECT_EQ(DrainTerminationPipe(fd), SIGINT);
}

}  // namespace
