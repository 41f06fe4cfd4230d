#include "core/log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"

void LogSink::SetFile(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = file;
}

std::string LogSink::FormatLine(const Clock& clock, std::string_view text) {
  LocalTime t = clock.Now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%02d/%02d/%02d %02d:%02d:%02d] -MAIN ", t.month, t.day, t.year % 100, t.hour,
                t.minute, t.second);
  std::string line = stamp;
  line.append(text);
  line.push_back('\n');
  return line;
}

void LogSink::Write(std::string_view text) {
  if (!enabled_) return;
  std::string line = FormatLine(clock_, text);
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_.empty()) return;
  // O_NONBLOCK: a FIFO in place of the log must not hold the program; only a regular file is written.
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return;  // a log that cannot be opened loses the line, never the caller
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}
