#include "platform/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool FileHandle::OpenReadWrite(const std::filesystem::path& path) {
  Close();
  do {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

bool FileHandle::OpenRead(const std::filesystem::path& path) {
  Close();
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

FileHandle::Create FileHandle::CreateExclusive(const std::filesystem::path& path) {
  Close();
  do {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ >= 0) return Create::Created;
  return errno == EEXIST ? Create::Exists : Create::Failed;
}

int64_t FileHandle::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t FileHandle::ReadAt(int64_t offset, void* data, size_t size) const {
  if (fd_ < 0 || offset < 0) return -1;
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool FileHandle::WriteAt(int64_t offset, const void* data, size_t size) {
  if (fd_ < 0 || offset < 0) return false;
  const auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FileHandle::Truncate(int64_t size) {
  if (fd_ < 0 || size < 0) return false;
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool FileHandle::Sync() {
  if (fd_ < 0) return false;
  int rc;
  do {
    rc = ::fsync(fd_);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 || errno == EINTR;
}

bool PathIsFile(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PathIsDirectory(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  return errno == EEXIST && PathIsDirectory(path);
}

bool RemoveFile(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // A folder that does not exist yet can still name the same place as the other one.
  std::error_code ec1, ec2;
  auto ca = std::filesystem::weakly_canonical(a, ec1);
  auto cb = std::filesystem::weakly_canonical(b, ec2);
  if (ec1 || ec2) return false;
  auto strip = [](std::filesystem::path p) {
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return strip(ca) == strip(cb);
}

MoveResult CopyFileVerified(const std::filesystem::path& from, const std::filesystem::path& to) {
  FileHandle src;
  if (!src.OpenRead(from)) return MoveResult::Failed;
  FileHandle dst;
  switch (dst.CreateExclusive(to)) {
    case FileHandle::Create::Exists:
      return MoveResult::TargetExists;
    case FileHandle::Create::Failed:
      return MoveResult::Failed;
    case FileHandle::Create::Created:
      break;
  }
  std::vector<char> buf(1 << 16), check(1 << 16);
  int64_t offset = 0;
  bool ok = true;
  for (;;) {
    int64_t n = src.ReadAt(offset, buf.data(), buf.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!dst.WriteAt(offset, buf.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
    offset += n;
  }
  ok = ok && dst.Sync() && dst.Size() == src.Size();
  // Read the copy back: only a copy known to be whole may replace the original.
  for (int64_t at = 0; ok && at < offset;) {
    int64_t a = src.ReadAt(at, buf.data(), buf.size());
    int64_t b = dst.ReadAt(at, check.data(), check.size());
    if (a <= 0 || a != b || std::memcmp(buf.data(), check.data(), static_cast<size_t>(a)) != 0) ok = false;
    at += a > 0 ? a : 1;
  }
  ok = dst.Close() && ok;
  if (!ok) {
    ::unlink(to.c_str());
    return MoveResult::Failed;
  }
  return MoveResult::Moved;
}

MoveResult DuplicateFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
  if (errno == EEXIST) return MoveResult::TargetExists;
  if (errno == ENOENT) return MoveResult::Failed;
  return CopyFileVerified(from, to);
}

MoveResult MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return MoveResult::Moved;
  int err = errno;
  if (err == EEXIST) return MoveResult::TargetExists;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    // A filesystem without the no-replace rename: a link cannot replace either.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return MoveResult::Moved;
    }
    err = errno;
    if (err == EEXIST) return MoveResult::TargetExists;
  }
  if (err != EXDEV && err != EPERM && err != EINVAL && err != ENOSYS && err != ENOTSUP) return MoveResult::Failed;
  MoveResult copied = CopyFileVerified(from, to);
  // The verified copy is whole; a source that cannot be deleted only stays behind as a second copy.
  if (copied == MoveResult::Moved) RemoveFile(from);
  return copied;
}
