/*
 * Wraps the base FileOps so that each call passes through unless its chosen fault applies. Open
 * remembers each returned descriptor's path and Close forgets it; calls that take a descriptor
 * test that remembered path against pathPart, while Rename and Link test their own path arguments.
 * A failed call sets errno and returns -1. The public counters let a test check how far a save
 * got. Only Fsync and Ftruncate also honour the second fault.
 */
#pragma once
// File operations that fail on demand, for the saves' fault-injection tests: installed with
// ScopedFileOps, they fail the chosen call for paths containing `pathPart` (all paths when empty).
#include <cerrno>
#include <map>
#include <string>

#include "platform/file_ops.h"

namespace zvtest {

enum class Fault { None, FailWrite, ShortWrite, NoSpace, FailRename, FailTruncate, FailFsync, FailRead, FailLink, PartialThenFail };

// Gives each fault a readable name for test output; "?" is returned only for a value outside the
// enum.
inline const char* FaultName(Fault f) {
  switch (f) {
    case Fault::None: return "none";
    case Fault::FailWrite: return "failing write";
    case Fault::ShortWrite: return "short write";
    case Fault::NoSpace: return "full disk";
    case Fault::FailRename: return "failing rename";
    case Fault::FailTruncate: return "failing truncate";
    case Fault::FailFsync: return "failing fsync";
    case Fault::FailRead: return "failing read";
    case Fault::FailLink: return "failing link";
    case Fault::PartialThenFail: return "write that stops half way";
  }
  return "?";
}

class FaultFileOps : public FileOps {
 public:
  explicit FaultFileOps(Fault fault, std::string pathPart = {}, Fault second = Fault::None)
      : fault_(fault), second_(second), pathPart_(std::move(pathPart)) {}
  int hits = 0;         // how often a fault struck
  int writeCalls = 0;   // pwrite calls on matching files
  int syncCalls = 0;    // fsync calls on matching files

  int Open(const char* path, int flags, unsigned mode) override {
    int fd = FileOps::Open(path, flags, mode);
    if (fd >= 0) paths_[fd] = path;
    return fd;
  }
  long PRead(int fd, void* data, size_t size, int64_t offset) override {
    if (fault_ == Fault::FailRead && Matches(fd)) return Fail(EIO);
    return FileOps::PRead(fd, data, size, offset);
  }
  // Every pwrite on a matching file counts in writeCalls before any fault is chosen, so failed
  // calls count too. ShortWrite writes half: 10 bytes asked gives 5 written and returned, while a
  // 1-byte write passes whole. PartialThenFail writes half only on the first matching call of 2 or
  // more bytes; any other matching call fails with EIO.
  long PWrite(int fd, const void* data, size_t size, int64_t offset) override {
    if (Matches(fd)) {
      ++writeCalls;
      if (fault_ == Fault::FailWrite) return Fail(EIO);
      if (fault_ == Fault::NoSpace) return Fail(ENOSPC);
      if (fault_ == Fault::ShortWrite && size > 1) {
        ++hits;
        return FileOps::PWrite(fd, data, size / 2, offset);
      }
      if (fault_ == Fault::PartialThenFail) {
        if (writeCalls > 1 || size < 2) return Fail(EIO);
        ++hits;
        return FileOps::PWrite(fd, data, size / 2, offset);
      }
    }
    return FileOps::PWrite(fd, data, size, offset);
  }
  int Fsync(int fd) override {
    if (Matches(fd)) ++syncCalls;
    if (Is(Fault::FailFsync) && Matches(fd)) return static_cast<int>(Fail(EIO));
    return FileOps::Fsync(fd);
  }
  int Ftruncate(int fd, int64_t size) override {
    if (Is(Fault::FailTruncate) && Matches(fd)) return static_cast<int>(Fail(EIO));
    return FileOps::Ftruncate(fd, size);
  }
  int Close(int fd) override {
    paths_.erase(fd);
    return FileOps::Close(fd);
  }
  int Rename(const char* from, const char* to, bool noReplace) override {
    if (fault_ == Fault::FailRename && (MatchesPath(from) || MatchesPath(to))) return static_cast<int>(Fail(EIO));
    return FileOps::Rename(from, to, noReplace);
  }
  // Link fails under FailRename as well as FailLink, when either path matches.
  int Link(const char* from, const char* to) override {
    if ((fault_ == Fault::FailLink || fault_ == Fault::FailRename) && (MatchesPath(from) || MatchesPath(to)))
      return static_cast<int>(Fail(EIO));
    return FileOps::Link(from, to);
  }

 private:
  // The second fault is consulted only through this check.
  bool Is(Fault f) const { return fault_ == f || second_ == f; }
  long Fail(int err) {
    ++hits;
    errno = err;
    return -1;
  }
  bool MatchesPath(const std::string& p) const { return pathPart_.empty() || p.find(pathPart_) != std::string::npos; }
  // A descriptor not opened through this object, or already closed, never matches, even when
  // pathPart is empty.
  bool Matches(int fd) const {
    auto it = paths_.find(fd);
    return it != paths_.end() && MatchesPath(it->second);
  }

  Fault fault_;
  Fault second_;
  std::string pathPart_;
  std::map<int, std::string> paths_;
};

}  // namespace zvtest
