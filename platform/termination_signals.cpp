#include "platform/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The signals that ask the program to end the normal way.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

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

bool IgnoredAtStart(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}
}  // namespace

int InstallTerminationPipe() {
  static int readFd = -1;
  if (readFd >= 0) return readFd;
  // A reader of stderr or of a socket that has gone must not end the program in the middle of its
  // work: the write that meets it fails with EPIPE and is handled where it is made.
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_writeFd.store(fds[1]);
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  // One handler run at a time: a session's SIGTERM and SIGHUP a millisecond apart are taken in turn,
  // each writing its byte.
  sigemptyset(&sa.sa_mask);
  for (int sig : kTerminationSignals) sigaddset(&sa.sa_mask, sig);
  // No SA_RESTART: a call that blocks where it should not (a FIFO, a stuck device) returns EINTR, so a
  // stop request always gets through.
  sa.sa_flags = 0;
  for (int sig : kTerminationSignals) {
    // Started under nohup: the user asked to outlive the terminal, so a hang-up stays ignored.
    if (sig == SIGHUP && IgnoredAtStart(sig)) continue;
    ::sigaction(sig, &sa, nullptr);
  }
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
