#pragma once
// A TCP data source on a loopback port for tests: listens, accepts one peer at a time, sends bytes
// (whole, in pieces or cut short) and collects what the peer sends back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace zvtest {

class LoopbackSource {
 public:
  // port 0 picks a free port; a given port is reused (a source restarting at the same address).
  explicit LoopbackSource(uint16_t port = 0) { Listen(port); }
  ~LoopbackSource() { Stop(); }
  LoopbackSource(const LoopbackSource&) = delete;
  LoopbackSource& operator=(const LoopbackSource&) = delete;

  bool Listening() const { return listenFd_ >= 0; }
  uint16_t Port() const { return port_; }

  // Waits for the next peer that is still connected (a probe that connected and hung up already is
  // skipped); false when none came within timeoutMs.
  bool Accept(int timeoutMs = 5000) {
    DropPeer();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (listenFd_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{listenFd_, POLLIN, 0};
      if (poll(&p, 1, left.count() < 0 ? 0 : static_cast<int>(left.count())) <= 0) return false;
      int fd = accept(listenFd_, nullptr, nullptr);
      if (fd < 0) return false;
      char byte;
      pollfd q{fd, POLLIN, 0};
      if (poll(&q, 1, 0) > 0 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        close(fd);
        continue;
      }
      peerFd_ = fd;
      return true;
    }
    return false;
  }
  // Whether a new connection waits to be accepted within timeoutMs (the current peer stays).
  bool ConnectionPending(int timeoutMs) {
    pollfd p{listenFd_, POLLIN, 0};
    return listenFd_ >= 0 && poll(&p, 1, timeoutMs) > 0;
  }
  bool HasPeer() const { return peerFd_ >= 0; }

  bool Send(std::string_view bytes) {
    size_t sent = 0;
    while (peerFd_ >= 0 && sent < bytes.size()) {
      ssize_t rc = send(peerFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (rc <= 0) return false;
      sent += static_cast<size_t>(rc);
    }
    return sent == bytes.size();
  }

  // Collects what the peer sent until the text contains want or timeoutMs passes.
  std::string ReceiveUntil(std::string_view want, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (received_.find(want) == std::string::npos && peerFd_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{peerFd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[512];
      ssize_t got = recv(peerFd_, buf, sizeof buf, 0);
      if (got <= 0) break;
      received_.append(buf, static_cast<size_t>(got));
    }
    return received_;
  }

  void DropPeer() {
    if (peerFd_ >= 0) close(peerFd_);
    peerFd_ = -1;
  }
  void Stop() {
    DropPeer();
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
  }

 private:
  void Listen(uint16_t port) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 4) != 0) {
      close(listenFd_);
      listenFd_ = -1;
      return;
    }
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }

  int listenFd_ = -1;
  int peerFd_ = -1;
  uint16_t port_ = 0;
  std::string received_;
};

// A loopback port that nothing listens on (taken from the kernel and released at once).
inline uint16_t UnusedLoopbackPort() {
  LoopbackSource probe;
  return probe.Port();
}

}  // namespace zvtest
