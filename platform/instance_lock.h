#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// The per-user folder for the instance lock and the restore socket: $XDG_RUNTIME_DIR, or a private
// folder under /tmp named after the user id when it is unset. Created (mode 0700) when missing.
std::filesystem::path InstanceRuntimeDir();

// Holds flock(LOCK_EX | LOCK_NB) on one file for as long as the object lives. The kernel drops the lock
// when the process ends, so a crashed instance never blocks the next start.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // true when this process now holds the lock; false when another process holds it (or the file
  // cannot be opened, which is reported as held so that a second copy never runs unguarded).
  bool TryAcquire(const std::filesystem::path& file);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// The stand-in for a registered window message: the same name gives the same number in every process
// (in the 0xC000..0xFFFF range that registered messages use).
uint32_t RegisteredMessageId(const std::string& name);
