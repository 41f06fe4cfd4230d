#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// The per-user folder for the instance lock and the restore socket. $XDG_RUNTIME_DIR when it is a
// folder this user owns and nobody else may write; else "zarvanevesk" (mode 0700, created when
// missing) in the user's own cache folder ($XDG_CACHE_HOME, or ~/.cache). Empty when neither is
// usable; why then says what was wrong.
std::filesystem::path InstanceRuntimeDir(std::string* why = nullptr);

// Where an earlier version kept its lock: beside the new one when $XDG_RUNTIME_DIR is set, else in a
// folder under /tmp named after the user id. Empty when it is the same file as the new lock.
std::filesystem::path LegacyInstanceLockFile(const std::filesystem::path& newLock);

enum class LockResult { Acquired, HeldElsewhere, Failed };

// Holds flock(LOCK_EX | LOCK_NB) on one file for as long as the object lives. The kernel drops the lock
// when the process ends, so a crashed instance never blocks the next start.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Creates the file when missing. Failed: the file cannot be opened or locked for another reason
  // than a holder (never mistaken for a running copy).
  LockResult Take(const std::filesystem::path& file);
  // Locks a file only where it already exists in a folder this user owns (an older version's lock);
  // anything else there is ignored and gives Acquired.
  LockResult TakeExisting(const std::filesystem::path& file);
  bool TryAcquire(const std::filesystem::path& file) { return Take(file) == LockResult::Acquired; }
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// The stand-in for a registered window message: the same name gives the same number in every process
// (in the 0xC000..0xFFFF range that registered messages use).
uint32_t RegisteredMessageId(const std::string& name);
