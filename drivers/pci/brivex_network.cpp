/*
 * Runs network mode: Start creates the ring and a thread whose Run loop wakes every kPassMs, or at
 * once on Stop, and makes one pass each time. A pass connects when needed, drains complete
 * 2048-byte blocks into the ring, then sends the queued commands. The address, the command queue
 * and the stop flag each have their own lock, so the caller's threads and the receive thread meet
 * only there and inside the ring.
 */
#include "drivers/pci/brivex_network.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/tcp_client.h"

struct BrivexNetwork::Link {
  TcpClient client;
  bool connected = false;
  size_t filled = 0;  // bytes of the block being put together
  BrivexBlockRing::Block block{};
};

namespace {

// The default starter: when the system cannot create a thread, std::thread raises
// std::system_error, whose code is handed back in error.
bool StartStdThread(std::thread& thread, std::function<void()> body, int& error) {
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error& e) {
    error = e.code().value();
    return false;
  }
}

}  // namespace

BrivexNetwork::BrivexNetwork(BrivexReporter& reporter) : reporter_(reporter), threadStarter_(StartStdThread) {
  std::strcpy(host_, kDefaultHost);
}

BrivexNetwork::~BrivexNetwork() { Stop(); }

bool BrivexNetwork::SetAddress(const char* host, int port) {
  if (!host) return false;
  // strnlen looks at no more than kHostBufferSize bytes, so a length of 80 means the host is
  // longer than 79 characters.
  size_t length = strnlen(host, kHostBufferSize);
  if (length >= kHostBufferSize) {
    reporter_.Diagnostic("Brivex_SetLdnDetectorAddress: host name longer than 79 characters refused");
    return false;
  }
  if (port <= 0 || port > 65535) {
    reporter_.Diagnostic("Brivex_SetLdnDetectorAddress: port " + std::to_string(port) + " refused");
    return false;
  }
  std::lock_guard lock(addressMutex_);
  // Copying length + 1 bytes brings the terminating zero along.
  std::memcpy(host_, host, length + 1);
  port_ = port;
  return true;
}

std::string BrivexNetwork::Host() const {
  std::lock_guard lock(addressMutex_);
  return host_;
}

int BrivexNetwork::Port() const {
  std::lock_guard lock(addressMutex_);
  return port_;
}

bool BrivexNetwork::SourceAnswers() {
  TcpClient probe;
  // Host and Port each take the address lock briefly; the connect itself runs without it.
  return probe.Connect(Host(), Port(), kConnectTimeoutMs);
}

bool BrivexNetwork::Start() {
  // A second Start while running keeps the thread and ring it already has.
  if (ring_) return true;
  ring_ = std::make_unique<BrivexBlockRing>();
  {
    std::lock_guard lock(stopMutex_);
    // Cleared before the thread starts, so an earlier Stop does not end the new thread at once.
    stop_ = false;
  }
  int error = 0;
  if (!threadStarter_(thread_, [this] { Run(); }, error)) {
    reporter_.Diagnostic("SCM:Error in Creating thread " + std::to_string(error));
    // Dropping the ring makes Active false again.
    ring_.reset();
    return false;
  }
  return true;
}

void BrivexNetwork::Stop() {
  {
    std::lock_guard lock(stopMutex_);
    stop_ = true;
  }
  // Wakes Run from its wait at once instead of after up to kPassMs.
  stopWake_.notify_all();
  // Every wait of the thread is bounded (connect, block wait, send), so this join is too.
  if (thread_.joinable()) thread_.join();
  // The ring goes only after the join, since the thread pushes into it.
  ring_.reset();
  std::lock_guard lock(queueMutex_);
  commands_.clear();
}

bool BrivexNetwork::StopRequested() {
  std::lock_guard lock(stopMutex_);
  return stop_;
}

// False both before Start and after Stop, when there is no ring.
bool BrivexNetwork::BlockReady() const { return ring_ && !ring_->Empty(); }

bool BrivexNetwork::PopBoardData(Brivex_BoardData& out) {
  BrivexBlockRing::Block block;
  if (!ring_ || !ring_->Pop(block)) return false;
  // A popped block is always kBrivexBlockSize bytes, so the unpack cannot fail here.
  return UnpackBrivexBlock(block.data(), block.size(), out);
}

void BrivexNetwork::QueueCommand(std::string text) {
  std::lock_guard lock(queueMutex_);
  commands_.push_back(std::move(text));
}

size_t BrivexNetwork::QueuedCommands() const {
  std::lock_guard lock(queueMutex_);
  return commands_.size();
}

void BrivexNetwork::Run() {
  Link link;
  // The stop lock is held only across the wait; it is released for each pass so that Stop and
  // StopRequested are not kept out.
  std::unique_lock lock(stopMutex_);
  for (;;) {
    // With a predicate, wait_for returns true once stop_ is set, whether woken by Stop's notify or
    // by the time-out.
    if (stopWake_.wait_for(lock, std::chrono::milliseconds(kPassMs), [this] { return stop_; })) break;
    lock.unlock();
    Pass(link);
    lock.lock();
  }
  link.client.Close();
}

void BrivexNetwork::Pass(Link& link) {
  if (!link.connected) {
    // A failed connect is retried on the next pass, about kPassMs later.
    if (!link.client.Connect(Host(), Port(), kConnectTimeoutMs)) return;
    link.connected = true;
    // A new connection always starts at a block boundary.
    link.filled = 0;
  }
  Drain(link);
  SendCommands(link);
}

void BrivexNetwork::Disconnect(Link& link) {
  link.client.Close();
  link.connected = false;
  link.filled = 0;
}

// Takes every block that is waiting, so a burst of captures goes into the ring in one pass.
void BrivexNetwork::Drain(Link& link) {
  using Clock = std::chrono::steady_clock;
  auto blockSince = Clock::now();
  while (link.connected && !StopRequested()) {
    if (link.filled == 0) {
      // Only the start of a block checks for waiting data; with part of a block in hand the
      // receive goes on.
      if (!link.client.DataWaiting(0)) return;
      blockSince = Clock::now();
    }
    auto r = link.client.ReceiveExactly(link.block.data() + link.filled, kBrivexBlockSize - link.filled,
                                        kReceiveSliceMs);
    // Added before the status is checked, so bytes from a slice that timed out are kept.
    link.filled += r.count;
    switch (r.status) {
      case TcpClient::ReceiveStatus::Complete:
        ring_->Push(link.block);
        link.filled = 0;
        break;
      case TcpClient::ReceiveStatus::TimedOut:
        // Measured from when the block began rather than from the last byte, so a slow trickle
        // still gives way to the commands after kBlockWaitMs; filled keeps the bytes for the next
        // pass.
        if (Clock::now() - blockSince >= std::chrono::milliseconds(kBlockWaitMs)) return;
        break;
      case TcpClient::ReceiveStatus::Closed:
      case TcpClient::ReceiveStatus::Failed:
        // Between blocks this is only a lost source; in the middle of one, the block is short.
        if (link.filled > 0)
          reporter_.Report("Lightning Display Data Error",
                           "Display received data too short: " + std::to_string(link.client.LastError()) +
                               " error.");
        // Disconnect drops the partial block; the next pass reconnects.
        Disconnect(link);
        return;
    }
  }
}

void BrivexNetwork::SendCommands(Link& link) {
  while (link.connected && !StopRequested()) {
    std::string command;
    {
      std::lock_guard lock(queueMutex_);
      if (commands_.empty()) return;
      command = std::move(commands_.front());
      commands_.pop_front();
    }
    // Sent outside the lock so that a slow peer never holds up the caller's SetSquelch.
    if (!link.client.SendText(command)) {
      std::lock_guard lock(queueMutex_);
      // Put back at the front, so the commands keep their order on the next connection.
      commands_.push_front(std::move(command));
      // With connected false the loop ends, and the rest of the queue waits for a new connection.
      Disconnect(link);
    }
  }
}
