#include "platform/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Written by the handler only; async-signal-safe by being a plain int.
std::atomic<int> g_writeFd{-1};
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnTerminationSignal(int sig) {
  int saved = errno;
  g_requested.store(true);
  int fd = g_writeFd.load();
  if (fd >= 0) {
    unsigned char b = static_cast<unsigned char>(sig);
    ssize_t n = ::write(fd, &b, 1);  // a full pipe already holds a pending request
    (void)n;
  }
  errno = saved;
}
}  // namespace

int InstallTerminationPipe() {
  static int readFd = -1;
  if (readFd >= 0) return readFd;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_writeFd.store(fds[1]);
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a call that blocks where it should not (a FIFO, a stuck device) returns EINTR, so a
  // stop request always gets through.
  sa.sa_flags = 0;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  readFd = fds[0];
  return readFd;
}

int DrainTerminationPipe(int fd) {
  int last = 0;
  unsigned char buf[64];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      last = buf[n - 1];
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return last;
}

bool TerminationRequested() { return g_requested.load(); }
