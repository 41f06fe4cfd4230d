#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "drivers/pci/brivex_block_ring.h"
#include "drivers/pci/brivex_records.h"
#include "drivers/pci/brivex_report.h"

class TcpClient;

// Network mode: captures from a data source on this machine that owns the board. A receive thread
// keeps a connection to the source, puts every 2048-byte block into the ring and sends the queued
// commands whenever no data are waiting; it reconnects every 10 ms while the source is away.
class BrivexNetwork {
 public:
  static constexpr size_t kHostBufferSize = 80;  // at most 79 characters and the terminating zero
  static constexpr const char* kDefaultHost = "127.0.0.1";
  static constexpr int kDefaultPort = 9736;
  static constexpr int kPassMs = 10;
  static constexpr int kConnectTimeoutMs = 1000;
  // How long one pass waits for the rest of a block that arrives in pieces; the bytes stay and the
  // next pass goes on with them, so the wait only bounds how long commands and a stop are held up.
  static constexpr int kBlockWaitMs = 1000;
  static constexpr int kReceiveSliceMs = 50;

  // Starts a thread running body into thread; false (thread untouched) when it cannot be started.
  using ThreadStarter = std::function<bool(std::thread& thread, std::function<void()> body, int& error)>;

  explicit BrivexNetwork(BrivexReporter& reporter);
  ~BrivexNetwork();
  BrivexNetwork(const BrivexNetwork&) = delete;
  BrivexNetwork& operator=(const BrivexNetwork&) = delete;

  // The address of the next connect. A null host, a host of more than 79 characters or a port outside
  // 1..65535 is refused and the address stays as it was.
  bool SetAddress(const char* host, int port);
  std::string Host() const;
  int Port() const;

  // Whether the source accepts a connection now (the connection is closed again).
  bool SourceAnswers();
  // Allocates the ring and starts the receive thread; on failure nothing of the mode remains.
  bool Start();
  // Stops and joins the thread, drops the ring and the queued commands.
  void Stop();
  bool Active() const { return ring_ != nullptr; }

  bool BlockReady() const;
  // The oldest block unpacked into out; false (out unchanged) when none waits.
  bool PopBoardData(Brivex_BoardData& out);
  void QueueCommand(std::string text);
  size_t QueuedCommands() const;

  void SetThreadStarterForTest(ThreadStarter starter) { threadStarter_ = std::move(starter); }

 private:
  struct Link;
  void Run();
  void Pass(Link& link);
  void Drain(Link& link);
  void SendCommands(Link& link);
  void Disconnect(Link& link);
  bool StopRequested();

  BrivexReporter& reporter_;
  mutable std::mutex addressMutex_;
  char host_[kHostBufferSize] = {};
  int port_ = kDefaultPort;

  std::unique_ptr<BrivexBlockRing> ring_;
  mutable std::mutex queueMutex_;
  std::deque<std::string> commands_;

  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  bool stop_ = false;
  std::thread thread_;
  ThreadStarter threadStarter_;
};
