/*
 * Gives a recursive, time-limited mutex shared by name within the process. A process-wide table
 * maps each name to a weak pointer, so every NamedMutex of one name shares one RecursiveTimedLock
 * while any of them lives; each NamedMutex counts its own takes and undoes them when destroyed.
 */
#include "platform/named_mutex.h"

#include <chrono>
#include <map>

namespace {
// The process's table of named mutexes: the stand-in for the kernel's object namespace.
std::mutex& TableLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::weak_ptr<RecursiveTimedLock>>& Table() {
  static std::map<std::string, std::weak_ptr<RecursiveTimedLock>> t;
  return t;
}
}  // namespace

NamedMutex::NamedMutex(const std::string& name) {
  std::lock_guard<std::mutex> lock(TableLock());
  // Creates the slot on first use; an expired slot gets a new lock, so a name reopened after all
  // its holders are gone starts unlocked.
  auto& slot = Table()[name];
  mutex_ = slot.lock();
  if (!mutex_) {
    mutex_ = std::make_shared<RecursiveTimedLock>();
    slot = mutex_;
  }
}

NamedMutex::~NamedMutex() {
  while (held_ > 0) Release();
}

bool RecursiveTimedLock::TryLockFor(int timeoutMs) {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return true;
  }
  // A negative time-out means try once; the predicate guards against spurious wake-ups, and false
  // leaves the lock untouched.
  if (!freed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs), [this] { return depth_ == 0; }))
    return false;
  owner_ = me;
  depth_ = 1;
  return true;
}

void RecursiveTimedLock::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    // Only the last release of the owner wakes a waiter.
    freed_.notify_one();
  }
}

bool NamedMutex::Wait(int timeoutMs) {
  bool ok = mutex_->TryLockFor(timeoutMs);
  if (ok) ++held_;
  return ok;
}

void NamedMutex::Release() {
  // Extra releases beyond this object's own takes are ignored, so they cannot free a take made
  // through another NamedMutex of the same name.
  if (held_ <= 0) return;
  --held_;
  mutex_->Unlock();
}
