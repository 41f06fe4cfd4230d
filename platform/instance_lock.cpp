/*
 * Finds a private per-user runtime folder and holds an exclusive flock on a lock file in it so one
 * running instance can be detected. InstanceRuntimeDir prefers XDG_RUNTIME_DIR and falls back to a
 * 0700 folder in the cache folder, rejecting any folder that is a link, belongs to another user or
 * is group- or world-writable. InstanceLock takes a new lock file with Take and an older one with
 * TakeExisting, where only a lock held by someone else counts. RegisteredMessageId hashes a name
 * into a number that is the same in every process.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder this user owns, that is no link, and that nobody else may write into.
bool PrivateFolder(const std::filesystem::path& dir, std::string& why) {
  struct stat st {};
  // lstat does not follow links, so a link to a folder fails the S_ISDIR test below.
  if (::lstat(dir.c_str(), &st) != 0) {
    why = dir.string() + " does not exist";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = dir.string() + " is not a folder";
    return false;
  }
  if (st.st_uid != ::getuid()) {
    why = dir.string() + " belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    why = dir.string() + " may be written by other users";
    return false;
  }
  return true;
}

std::filesystem::path CacheBase() {
  // A relative XDG_CACHE_HOME is ignored and the HOME fallback is used.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache";
  return {};
}

LockResult Lock(int fd, int& out) {
  int rc;
  do {
    // Retried on EINTR so a signal is not taken for a lock held elsewhere.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // errno is saved before close can change it; the fd is closed on any failure, so the caller
    // never keeps an unlocked descriptor.
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Failed;
  }
  out = fd;
  return LockResult::Acquired;
}
}  // namespace

std::filesystem::path InstanceRuntimeDir(std::string* why) {
  std::string reason, runtimeReason;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    // A rejected runtime folder's reason is kept so that why can report both folders when the
    // cache fallback fails too.
    if (PrivateFolder(xdg, runtimeReason)) return xdg;
  }
  std::filesystem::path base = CacheBase();
  if (base.empty()) {
    reason = "no cache folder (HOME is not set)";
  } else {
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::filesystem::path dir = base / "zarvanevesk";
    // EEXIST is accepted because the existing folder is then checked by PrivateFolder for owner,
    // type and mode.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot create " + dir.string();
    } else if (PrivateFolder(dir, reason)) {
      return dir;
    }
  }
  if (why) *why = runtimeReason.empty() ? reason : runtimeReason + "; " + reason;
  return {};
}

std::filesystem::path LegacyInstanceLockFile(const std::filesystem::path& newLock) {
  std::filesystem::path old;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    old = std::filesystem::path(xdg) / newLock.filename();
  } else {
    old = std::filesystem::path("/tmp") / ("zarvanevesk-" + std::to_string(::getuid())) / newLock.filename();
  }
  // Empty when both paths name the same file, so the caller does not lock one file twice.
  return old == newLock ? std::filesystem::path() : old;
}

InstanceLock::~InstanceLock() { Release(); }

LockResult InstanceLock::Take(const std::filesystem::path& file) {
  // Repeated calls while held do nothing and report Acquired.
  if (fd_ >= 0) return LockResult::Acquired;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A read-only folder or file: an existing lock file still locks when opened for reading.
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LockResult::Failed;
  return Lock(fd, fd_);
}

LockResult InstanceLock::TakeExisting(const std::filesystem::path& file) {
  if (fd_ >= 0) return LockResult::Acquired;
  std::string why;
  // Another user's folder of that name could hold a lock only to keep this user's program from starting.
  if (!PrivateFolder(file.parent_path(), why)) return LockResult::Acquired;
  int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  // A missing file, or one this user cannot open, has no holder to respect and counts as Acquired.
  if (fd < 0) return LockResult::Acquired;
  LockResult r = Lock(fd, fd_);
  // Only a real holder is reported; an error while locking is treated like no lock.
  return r == LockResult::HeldElsewhere ? r : LockResult::Acquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

uint32_t RegisteredMessageId(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a: stable across processes and builds
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // Example: any hash modulo 0x4000 lies in 0..0x3FFF, so the result lies in 0xC000..0xFFFF.
  return 0xC000u + h % 0x4000u;
}
