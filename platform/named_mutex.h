#pragma once
#include <memory>
#include <mutex>
#include <string>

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
  std::shared_ptr<std::recursive_timed_mutex> mutex_;
  int held_ = 0;
};

// Takes a named mutex for one scope; Locked() says whether the wait succeeded.
class NamedMutexLock {
 public:
  NamedMutexLock(const std::string& name, int timeoutMs) : mutex_(name), locked_(mutex_.Wait(timeoutMs)) {}
  ~NamedMutexLock() {
    if (locked_) mutex_.Release();
  }
  bool Locked() const { return locked_; }

 private:
  NamedMutex mutex_;
  bool locked_;
};
