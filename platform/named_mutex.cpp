#include "platform/named_mutex.h"

#include <chrono>
#include <map>

namespace {
// The process's table of named mutexes: the stand-in for the kernel's object namespace.
std::mutex& TableLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::weak_ptr<std::recursive_timed_mutex>>& Table() {
  static std::map<std::string, std::weak_ptr<std::recursive_timed_mutex>> t;
  return t;
}
}  // namespace

NamedMutex::NamedMutex(const std::string& name) {
  std::lock_guard<std::mutex> lock(TableLock());
  auto& slot = Table()[name];
  mutex_ = slot.lock();
  if (!mutex_) {
    mutex_ = std::make_shared<std::recursive_timed_mutex>();
    slot = mutex_;
  }
}

NamedMutex::~NamedMutex() {
  while (held_ > 0) Release();
}

bool NamedMutex::Wait(int timeoutMs) {
  bool ok = timeoutMs <= 0 ? mutex_->try_lock()
                           : mutex_->try_lock_for(std::chrono::milliseconds(timeoutMs));
  if (ok) ++held_;
  return ok;
}

void NamedMutex::Release() {
  if (held_ <= 0) return;
  --held_;
  mutex_->unlock();
}
