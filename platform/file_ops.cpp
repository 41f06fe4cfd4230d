#include "platform/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <dirent.h>
#include <random>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

int FileOps::Open(const char* path, int flags, unsigned mode) { return ::open(path, flags, static_cast<mode_t>(mode)); }
long FileOps::PRead(int fd, void* data, size_t size, int64_t offset) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}
long FileOps::PWrite(int fd, const void* data, size_t size, int64_t offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Ftruncate(int fd, int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to, bool noReplace) {
  if (!noReplace) return ::rename(from, to);
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int FileOps::Link(const char* from, const char* to) { return ::link(from, to); }
int FileOps::Unlink(const char* path) { return ::unlink(path); }

namespace {
FileOps g_systemOps;
// Replaced only by tests, before the saves they check.
FileOps* g_activeOps = &g_systemOps;
}  // namespace

FileOps& ActiveFileOps() { return *g_activeOps; }

ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(g_activeOps) { g_activeOps = &ops; }
ScopedFileOps::~ScopedFileOps() { g_activeOps = previous_; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool FileHandle::OpenExisting(const std::filesystem::path& path, int flags) {
  Close();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever. It changes
  // nothing for a regular file.
  do {
    fd_ = ActiveFileOps().Open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    ActiveFileOps().Close(fd_);
    fd_ = -1;
    errno = err;
    return false;
  }
  return true;
}

bool FileHandle::OpenReadWrite(const std::filesystem::path& path) { return OpenExisting(path, O_RDWR); }

bool FileHandle::OpenRead(const std::filesystem::path& path) { return OpenExisting(path, O_RDONLY); }

std::string OpenFailureText(int error) {
  if (error == ENODEV || error == EISDIR) return "not a regular file";
  return std::strerror(error);
}

FileHandle::Create FileHandle::CreateExclusive(const std::filesystem::path& path) {
  Close();
  do {
    fd_ = ActiveFileOps().Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
    long n = ActiveFileOps().PRead(fd_, p + done, size - done, offset + static_cast<int64_t>(done));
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
    // A short write goes on from where it stopped; no progress at all is a failure.
    long n = ActiveFileOps().PWrite(fd_, p + done, size - done, offset + static_cast<int64_t>(done));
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
    rc = ActiveFileOps().Ftruncate(fd_, size);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool FileHandle::Sync() {
  if (fd_ < 0) return false;
  int rc;
  do {
    rc = ActiveFileOps().Fsync(fd_);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool FileHandle::SetMode(unsigned mode) { return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) == 0; }

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  int rc = ActiveFileOps().Close(fd_);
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

bool RemoveFile(const std::filesystem::path& path) { return ActiveFileOps().Unlink(path.c_str()) == 0; }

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
    ActiveFileOps().Unlink(to.c_str());
    return MoveResult::Failed;
  }
  return MoveResult::Moved;
}

MoveResult DuplicateFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (ActiveFileOps().Link(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
  if (errno == EEXIST) return MoveResult::TargetExists;
  if (errno == ENOENT || errno == ENOSPC || errno == EIO) return MoveResult::Failed;
  return CopyFileVerified(from, to);
}

MoveResult MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (ActiveFileOps().Rename(from.c_str(), to.c_str(), true) == 0) return MoveResult::Moved;
  int err = errno;
  if (err == EEXIST) return MoveResult::TargetExists;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    // A filesystem without the no-replace rename: a link cannot replace either.
    if (ActiveFileOps().Link(from.c_str(), to.c_str()) == 0) {
      ActiveFileOps().Unlink(from.c_str());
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

namespace {
// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

std::string RandomTail() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  std::string tail(8, 'x');
  for (char& c : tail) c = kChars[rng() % (sizeof kChars - 1)];
  return tail;
}

void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done either way
  ::close(fd);
}

bool ReplaceFile(const std::filesystem::path& path, const void* data, size_t size) {
  const std::filesystem::path folder = path.parent_path();
  // The file we replace keeps its mode (a user may have made the settings private).
  struct stat old {};
  mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
  FileHandle tmp;
  std::filesystem::path tmpPath;
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmpPath = folder / (std::string(kOwnTempPrefix) + path.filename().string() + "-" + RandomTail());
    FileHandle::Create c = tmp.CreateExclusive(tmpPath);
    if (c == FileHandle::Create::Created) break;
    if (c == FileHandle::Create::Failed) return false;
  }
  if (!tmp.IsOpen()) return false;
  bool ok = tmp.SetMode(mode) && tmp.WriteAt(0, data, size) && tmp.Sync();
  ok = tmp.Close() && ok;
  if (ok) ok = ActiveFileOps().Rename(tmpPath.c_str(), path.c_str(), false) == 0;
  if (!ok) {
    const int why = errno;  // the failure's, not the clean-up's
    ActiveFileOps().Unlink(tmpPath.c_str());
    errno = why;
    return false;
  }
  SyncFolder(folder);
  return true;
}

// The file a path leads to through any chain of symbolic links, relative ones read from the folder of
// their link. A name that is not there yet (a dangling link's end included) is where the file will be
// made. False for a loop or a chain too long to follow (ELOOP), or a link that cannot be read.
bool ResolveLinkTarget(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // not there yet: made where it is named
    if (!S_ISLNK(st.st_mode)) return true;
    if (hops == kMaxLinkHops) {
      errno = ELOOP;
      return false;
    }
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      errno = ec.value();
      return false;
    }
    // A relative target is read from the folder that holds the link.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size) {
  // A symbolic link stays: the file it leads to is the one replaced, with its temporary beside it, so
  // that the rename stays within one folder (one filesystem).
  std::filesystem::path target;
  if (!ResolveLinkTarget(path, target)) return false;
  return ReplaceFile(target, data, size);
}

int RemoveOwnTemporaries(const std::filesystem::path& folder) {
  int removed = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const size_t prefixLen = std::strlen(kOwnTempPrefix);
  while (dirent* e = ::readdir(dir)) {
    if (std::strncmp(e->d_name, kOwnTempPrefix, prefixLen) != 0) continue;
    std::filesystem::path p = folder / e->d_name;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(p.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace {
ReadResult ReadLimited(const std::filesystem::path& path, std::string& out, uint64_t maxBytes, bool wholeOnly,
                       int64_t* fileSize, std::string* why) {
  out.clear();
  FileHandle file;
  if (!file.OpenRead(path)) {
    const int err = errno;
    if (why) *why = OpenFailureText(err);
    return err == ENOENT || err == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  }
  const int64_t size = file.Size();
  if (fileSize) *fileSize = size;
  if (size < 0) {
    if (why) *why = std::strerror(errno);
    return ReadResult::Failed;
  }
  if (wholeOnly && static_cast<uint64_t>(size) > maxBytes) {
    if (why) *why = "larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(size) + " bytes)";
    return ReadResult::Failed;
  }
  std::string data;
  char buf[1 << 16];
  // A file that grows while it is read still stops at the cap.
  for (uint64_t at = 0; at < maxBytes + (wholeOnly ? 1 : 0);) {
    const uint64_t want = std::min<uint64_t>(sizeof buf, maxBytes + (wholeOnly ? 1 : 0) - at);
    int64_t n = file.ReadAt(static_cast<int64_t>(at), buf, static_cast<size_t>(want));
    if (n < 0) {
      if (why) *why = std::strerror(errno);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
  if (wholeOnly && data.size() > maxBytes) {
    if (why) *why = "larger than " + std::to_string(maxBytes) + " bytes";
    return ReadResult::Failed;
  }
  out = std::move(data);
  return ReadResult::Ok;
}
}  // namespace

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& out, uint64_t maxBytes, std::string* why) {
  return ReadLimited(path, out, maxBytes, true, nullptr, why);
}

ReadResult ReadFileHead(const std::filesystem::path& path, std::string& out, uint64_t maxBytes, int64_t* fileSize,
                        std::string* why) {
  return ReadLimited(path, out, maxBytes, false, fileSize, why);
}

namespace {
// The first free "<name>.<n>.bad" that place() fills; empty when none can be.
std::filesystem::path PutAsideAsBad(const std::filesystem::path& named,
                                    MoveResult (*place)(const std::filesystem::path&, const std::filesystem::path&)) {
  // Through a symbolic link the file it leads to is kept, beside itself: a second link to it would
  // show the next save's bytes, not these, and the link itself stays for that save.
  std::filesystem::path path;
  if (!ResolveLinkTarget(named, path)) return {};
  for (int n = 1; n < 10000; ++n) {
    std::filesystem::path target = path;
    target += "." + std::to_string(n) + ".bad";
    MoveResult r = place(path, target);
    if (r == MoveResult::Moved) return target;
    if (r == MoveResult::Failed) return {};
  }
  return {};
}
}  // namespace

std::filesystem::path MoveAsideAsBad(const std::filesystem::path& path) { return PutAsideAsBad(path, MoveFileNoReplace); }

std::filesystem::path CopyAsideAsBad(const std::filesystem::path& path) { return PutAsideAsBad(path, DuplicateFileNoReplace); }

bool FolderMode(const std::filesystem::path& path, unsigned& mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  mode = static_cast<unsigned>(st.st_mode & 07777);
  return true;
}

bool MakeFolderPath(const std::filesystem::path& path, unsigned mode) {
  if (PathIsDirectory(path)) return true;
  if (!path.has_filename()) return MakeFolderPath(path.parent_path(), mode);  // a trailing slash
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty() && parent != path && !MakeFolderPath(parent, 0)) return false;
  if (::mkdir(path.c_str(), 0755) != 0) return errno == EEXIST && PathIsDirectory(path);
  return mode == 0 || ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}
