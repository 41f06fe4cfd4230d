#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The system calls every save goes through. Tests replace them (ScopedFileOps) to inject a failing
// write, a short write, a full disk or a failing rename or truncate. Each call returns what the system
// call returns and sets errno the same way.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, unsigned mode);
  virtual long PRead(int fd, void* data, size_t size, int64_t offset);
  virtual long PWrite(int fd, const void* data, size_t size, int64_t offset);
  virtual int Fsync(int fd);
  virtual int Ftruncate(int fd, int64_t size);
  virtual int Close(int fd);
  // noReplace: fail with EEXIST instead of replacing an existing target.
  virtual int Rename(const char* from, const char* to, bool noReplace);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
};

// The operations in force: the system's, or the ones a test installed.
FileOps& ActiveFileOps();

// Installs ops for its lifetime (tests only; not thread-safe against saves running meanwhile).
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

// The few file operations the saves need beyond fopen: checked writes at an offset, exclusive
// creation, truncation, durable flushes and moves that never overwrite an existing file.
class FileHandle {
 public:
  enum class Create { Created, Exists, Failed };

  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Read and write an existing file; never creates it. Both open without waiting (a FIFO in place of a
  // file must not hang the program) and refuse anything that is not a regular file; errno tells why
  // (EISDIR for a folder, ENODEV for a FIFO, device or socket), and FailureText() says it in words.
  bool OpenReadWrite(const std::filesystem::path& path);
  bool OpenRead(const std::filesystem::path& path);
  // Creates a new file for reading and writing; an existing file is left alone and reported.
  Create CreateExclusive(const std::filesystem::path& path);

  bool IsOpen() const { return fd_ >= 0; }
  // Size in bytes, -1 on failure.
  int64_t Size() const;
  // Reads up to size bytes at offset; returns the count read (short at end of file), -1 on error.
  int64_t ReadAt(int64_t offset, void* data, size_t size) const;
  // Writes all bytes at offset; false when any part could not be written.
  bool WriteAt(int64_t offset, const void* data, size_t size);
  bool Truncate(int64_t size);
  bool SetMode(unsigned mode);
  // Pushes written data to the device. A file that cannot be synced (a character device) reports false.
  bool Sync();
  // Closes; false when the close reported an error (a delayed write failure).
  bool Close();

 private:
  bool OpenExisting(const std::filesystem::path& path, int flags);

  int fd_ = -1;
};

// Why the last open of a user's file failed, from errno: the system's text, or "not a regular file".
std::string OpenFailureText(int error);

// Plain path queries and changes; errors give false.
bool PathIsFile(const std::filesystem::path& path);
bool PathIsDirectory(const std::filesystem::path& path);
// One folder level; an existing folder is no error.
bool MakeDirectory(const std::filesystem::path& path);
bool RemoveFile(const std::filesystem::path& path);
// Two names for one folder (symbolic links, "..", a trailing slash resolved).
bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b);

enum class MoveResult { Moved, TargetExists, Failed };

// Moves a file without ever replacing an existing target. Across filesystems it copies, syncs,
// verifies the copy and only then deletes the source.
MoveResult MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file a second name (a hard link), or, where links are not possible, a verified copy.
// Never replaces an existing target. The source stays in place.
MoveResult DuplicateFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies into a newly created target, syncs it and compares it with the source byte by byte.
// On any failure the partial target is removed.
MoveResult CopyFileVerified(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes bytes to path through a temporary file of our own in the same folder, checked, synced and
// renamed over the old one, which keeps its file mode. A short write is completed; any failure leaves
// the old file as it was and removes the temporary. A path that is a symbolic link (or a chain of them)
// stays one: the file at its end is replaced the same way, its temporary beside it; a dangling link's
// file is made where the link points. A loop of links is an error (ELOOP). On a failure errno tells why.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size);

// Temporaries of WriteFileAtomically start with this prefix, which no file of a user or of another
// program has: "." + "zvtmp-" + the target's name + a random tail.
constexpr const char* kOwnTempPrefix = ".zvtmp-";
// Removes what an interrupted save left in folder (only our own temporaries); returns how many.
int RemoveOwnTemporaries(const std::filesystem::path& folder);

enum class ReadResult { Ok, Missing, Failed };
// The cap of a whole-file read that names none: far above any settings file or map a user has.
constexpr uint64_t kDefaultReadCapBytes = uint64_t{64} * 1024 * 1024;
// Reads a whole file; Missing when it does not exist, Failed when it exists but cannot be read, is not
// a regular file or holds more than maxBytes (nothing is read then). why, when given, says what failed.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& out,
                         uint64_t maxBytes = kDefaultReadCapBytes, std::string* why = nullptr);
// Reads at most maxBytes from the start of a file, for formats that look at a head only; fileSize, when
// given, receives the whole file's size. Missing and Failed as for ReadWholeFile.
ReadResult ReadFileHead(const std::filesystem::path& path, std::string& out, uint64_t maxBytes,
                        int64_t* fileSize = nullptr, std::string* why = nullptr);

// Moves a file aside to "<name>.<n>.bad" (n from 1, never over an earlier one); the new path, or empty.
// For a symbolic link it is the file at the link's end that goes aside, beside itself; the link stays.
std::filesystem::path MoveAsideAsBad(const std::filesystem::path& path);
// Keeps the file's bytes as "<name>.<n>.bad" too (a second name, or a verified copy) and leaves the file
// in place, so that a later save over it cannot lose them; the new path, or empty. Links as above.
std::filesystem::path CopyAsideAsBad(const std::filesystem::path& path);

// The permission bits of a folder; false when it cannot be read.
bool FolderMode(const std::filesystem::path& path, unsigned& mode);
// Makes a folder and any missing folder above it. The folder itself gets exactly mode (the umask does
// not apply), the ones above it 0755 less the umask; mode 0 gives the folder that default too. An
// existing folder is left as it is.
bool MakeFolderPath(const std::filesystem::path& path, unsigned mode);
