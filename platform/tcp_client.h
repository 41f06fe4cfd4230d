#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A TCP client over IPv4 stream sockets: connect with a time-out, the data-waiting test, receive of an
// exact count, send of a text, close. One thread uses one client at a time.
class TcpClient {
 public:
  enum class ReceiveStatus {
    Complete,  // all n bytes arrived
    TimedOut,  // the peer is still there but the rest did not come in time
    Closed,    // the peer closed the connection
    Failed     // the socket reported an error (LastError() holds errno)
  };
  struct ReceiveResult {
    size_t count = 0;
    ReceiveStatus status = ReceiveStatus::Failed;
  };

  TcpClient() = default;
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Closes any earlier connection first. false when the host does not resolve, refuses or does not
  // answer within timeoutMs.
  bool Connect(const std::string& host, int port, int timeoutMs);
  bool Connected() const { return fd_ >= 0; }

  // true when bytes (or the peer's close) are waiting to be received, within timeoutMs (0 = now).
  bool DataWaiting(int timeoutMs = 0);

  // Receives until n bytes arrived, the peer closed, an error occurred or timeoutMs passed since the
  // call began. Bytes received before a shortfall stay in buf and are counted.
  ReceiveResult ReceiveExactly(void* buf, size_t n, int timeoutMs);

  // Sends all of text; false (and LastError()) when the connection fails.
  bool SendText(std::string_view text);

  void Close();

  // errno of the last failed call; 0 after a clean close by the peer.
  int LastError() const { return lastError_; }

 private:
  int fd_ = -1;
  int lastError_ = 0;
};
