#include "platform/named_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(NamedMutex, RecursiveForItsOwnerTimedForOthersAndReleasedOnlyByItsOwner) {
  NamedMutex a("zv.test.mutex");
  ASSERT_TRUE(a.Wait(0));
  ASSERT_TRUE(a.Wait(10));  // the owner again, at once
  std::atomic<int> step{0};
  std::thread other([&] {
    NamedMutex b("zv.test.mutex");  // the same name: the same mutex
    EXPECT_FALSE(b.Wait(0));
    EXPECT_FALSE(b.Wait(20));
    b.Release();  // not held: changes nothing
    step = 1;
    while (step != 2) std::this_thread::yield();
    EXPECT_FALSE(b.Wait(0));  // still held once by the owner
    step = 3;
    EXPECT_TRUE(b.Wait(5000));  // taken as soon as the owner lets go
    b.Release();
  });
  while (step != 1) std::this_thread::yield();
  a.Release();
  step = 2;
  while (step != 3) std::this_thread::yield();
  a.Release();
  other.join();
  NamedMutexLock scoped("zv.test.mutex", 0);
  EXPECT_TRUE(scoped.Locked());
  NamedMutexLock unrelated("zv.test.other", 0);
  EXPECT_TRUE(unrelated.Locked());
}

}  // namespace
