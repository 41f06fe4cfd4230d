/*
 * Wraps one IPv4 stream socket so that every wait has a time-out. Connect tries each resolved
 * address with a nonblocking connect bounded by poll, then switches the socket to blocking;
 * receives call recv only after PollFor reports data or a close. Failures leave their errno in
 * lastError_.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Waits for the events on fd; EINTR restarts the wait with the time left.
int PollFor(int fd, short events, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so an EINTR restart waits only the time left; a negative time-out
  // polls once without waiting.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    pollfd p{fd, events, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int rc = poll(&p, 1, left < 0 ? 0 : static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    // 0 on time-out, -1 on an error; otherwise revents, which is above 0 even for POLLERR or
    // POLLHUP alone.
    if (rc <= 0) return rc;
    return p.revents;
  }
}

}  // namespace

TcpClient::~TcpClient() { Close(); }

bool TcpClient::Connect(const std::string& host, int port, int timeoutMs) {
  Close();
  lastError_ = 0;
  if (port <= 0 || port > 65535) {
    lastError_ = EINVAL;
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  // getaddrinfo's own error codes are not errno values, so every resolver failure becomes
  // EHOSTUNREACH.
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    lastError_ = EHOSTUNREACH;
    return false;
  }
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      lastError_ = errno;
      continue;
    }
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    // A time-out leaves ETIMEDOUT; otherwise SO_ERROR gives the outcome, and errno carries it to
    // the failure branch below.
    if (rc != 0 && errno == EINPROGRESS) {
      int ev = PollFor(fd, POLLOUT, timeoutMs);
      int soError = ETIMEDOUT;
      if (ev > 0) {
        socklen_t len = sizeof soError;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
      }
      rc = soError == 0 ? 0 : -1;
      errno = soError;
    }
    if (rc == 0) {
      // Blocking from here on; every wait goes through poll with its own time-out.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // A peer that stops reading must not hold a sender forever.
      timeval sendLimit{2, 0};
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
      fd_ = fd;
      break;
    }
    // The next address is tried; after the last one, lastError_ holds that address's failure.
    lastError_ = errno;
    ::close(fd);
  }
  freeaddrinfo(found);
  return fd_ >= 0;
}

bool TcpClient::DataWaiting(int timeoutMs) {
  if (fd_ < 0) return false;
  int ev = PollFor(fd_, POLLIN, timeoutMs);
  return ev > 0;
}

TcpClient::ReceiveResult TcpClient::ReceiveExactly(void* buf, size_t n, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  ReceiveResult result;
  if (fd_ < 0) {
    lastError_ = ENOTCONN;
    return result;
  }
  // One deadline covers the whole call: with 1000 ms and 600 ms spent on the first bytes, 400 ms
  // remain for the rest.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  auto* out = static_cast<unsigned char*>(buf);
  while (result.count < n) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int ev = PollFor(fd_, POLLIN, left < 0 ? 0 : static_cast<int>(left));
    if (ev < 0) {
      lastError_ = errno;
      result.status = ReceiveStatus::Failed;
      return result;
    }
    if (ev == 0) {
      result.status = ReceiveStatus::TimedOut;
      return result;
    }
    ssize_t got = recv(fd_, out + result.count, n - result.count, 0);
    if (got > 0) {
      result.count += static_cast<size_t>(got);
      continue;
    }
    // recv returning 0 is the peer's close; lastError_ becomes 0 so it reads apart from a failure.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    lastError_ = got == 0 ? 0 : errno;
    result.status = got == 0 ? ReceiveStatus::Closed : ReceiveStatus::Failed;
    return result;
  }
  result.status = ReceiveStatus::Complete;
  return result;
}

bool TcpClient::SendText(std::string_view text) {
  if (fd_ < 0) {
    lastError_ = ENOTCONN;
    return false;
  }
  size_t sent = 0;
  while (sent < text.size()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a send blocked past the two-second
    // limit set in Connect fails here.
    ssize_t rc = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (rc < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      return false;
    }
    sent += static_cast<size_t>(rc);
  }
  return true;
}

void TcpClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
