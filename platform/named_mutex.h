#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A recursive mutex that can be waited on with a time-out, built on a plain mutex and a condition
// variable: the library's timed mutexes wait through calls that thread checkers cannot follow.
class RecursiveTimedLock {
 public:
  // true when taken within timeoutMs (0 = try once); the owner takes it again at once.
  bool TryLockFor(int timeoutMs);
  // Only the owner releases; a release by any other thread changes nothing.
  void Unlock();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::thread::id owner_;
  int depth_ = 0;
};

// A mutex known by name inside the process: opening the same name gives the same mutex.
// Recursive, like the named kernel mutexes it stands in for, and waited on with a time-out.
class NamedMutex {
 public:
  explicit NamedMutex(const std::string& name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // true when the mutex was taken within timeoutMs (0 = try once).
  bool Wait(int timeoutMs);
  void Release();

 private:
  std::shared_ptr<RecursiveTimedLock> mutex_;
  int held_ = 0;
};

// Takes a named mutex for one scope, opened by name or kept open by the caller; Locked() says whether
// the wait succeeded.
class NamedMutexLock {
 public:
  NamedMutexLock(const std::string& name, int timeoutMs)
      : opened_(std::in_place, name), mutex_(*opened_), locked_(mutex_.Wait(timeoutMs)) {}
  NamedMutexLock(NamedMutex& open, int timeoutMs) : mutex_(open), locked_(mutex_.Wait(timeoutMs)) {}
  ~NamedMutexLock() {
    if (locked_) mutex_.Release();
  }
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  std::optional<NamedMutex> opened_;
  NamedMutex& mutex_;
  bool locked_;
};
