#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::filesystem::path InstanceRuntimeDir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zarvanevesk-" + std::to_string(getuid()));
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::TryAcquire(const std::filesystem::path& file) {
  if (fd_ >= 0) return true;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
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
  return 0xC000u + h % 0x4000u;
}
