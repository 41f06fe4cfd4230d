/*
 * Routes each exported call to the network source or to the board, according to the mode chosen at
 * open, and serialises those calls on one library lock. Open tries the network source first and
 * falls back to the simulated or sysfs-found bridge; later calls check the mode and report a board
 * call made while closed. The squelch is stored for board re-arms and forwarded as an SQ command
 * in network mode. The speaker, the detector address and the report callback take no library lock.
 */
#include "drivers/pci/brivex_library.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/plx_bridge.h"
#include "platform/port_io.h"

BrivexLibrary::BrivexLibrary()
    : network_(reporter_) {}

BrivexLibrary::~BrivexLibrary() { Close(); }

BrivexLibrary& BrivexLibrary::Instance() {
  // Built when first used after loading, destroyed at unload, which stops the receive thread.
  static BrivexLibrary library;
  return library;
}

BrivexLibrary::Mode BrivexLibrary::CurrentMode() {
  std::lock_guard lock(mutex_);
  return mode_;
}

int BrivexLibrary::Open() {
  std::lock_guard lock(mutex_);
  // Open means the board is held or network mode runs, whether or not the source is connected now.
  if (mode_ != Mode::Closed) return 1;
  // Each open starts from squelch 0, so a value set while closed or during an earlier open is not
  // carried over.
  squelch_ = 0;
  // The probe can wait up to the connect time-out while the library lock is held, holding up every
  // other call that takes it.
  if (network_.SourceAnswers()) {
    // A source that answers but whose thread cannot start fails the open, and the board is not
    // tried then.
    if (!network_.Start()) return 0;
    mode_ = Mode::Network;
    return 1;
  }
  std::unique_ptr<PlxBridge> bridge;
  if (simulated_) bridge = std::make_unique<SimulatedPlxBridge>();
  else bridge = SysfsPlxBridge::OpenFirst(sysfsRoot_);
  if (!bridge) return 0;
  board_ = std::make_unique<BrivexBoard>(std::move(bridge));
  // A refused initialisation is only logged; the board still counts as open.
  if (!board_->Init()) reporter_.Diagnostic("Brivex_OpenPciCard: board initialisation not accepted");
  mode_ = Mode::Board;
  return 1;
}

void BrivexLibrary::Close() {
  std::lock_guard lock(mutex_);
  // Stop joins the receive thread, so Close waits for the pass in progress.
  if (mode_ == Mode::Network) network_.Stop();
  board_.reset();
  mode_ = Mode::Closed;
}

void BrivexLibrary::ReportIllegalCall() { reporter_.Report("Error", "Illegal Helvarix Driver Call"); }

bool BrivexLibrary::StrikeReady() {
  std::lock_guard lock(mutex_);
  switch (mode_) {
    case Mode::Network:
      return network_.BlockReady();
    case Mode::Board:
      // In Board mode board_ is always set: Open assigns it before the mode, and Close clears both
      // together.
      return board_->StrikeReady();
    case Mode::Closed:
      break;
  }
  ReportIllegalCall();
  return false;
}

void BrivexLibrary::GetBoardData(Brivex_BoardData* out) {
  std::lock_guard lock(mutex_);
  if (mode_ == Mode::Closed) {
    ReportIllegalCall();
    return;
  }
  // A null record in an open mode is ignored without a report.
  if (!out) return;
  // An empty ring leaves the record as it was, and nothing tells the caller that no block was
  // there.
  if (mode_ == Mode::Network) network_.PopBoardData(*out);
  else if (!board_->ReadCapture(*out)) reporter_.Diagnostic("Brivex_GetBoardData: board read failed");
}

void BrivexLibrary::RestartBoard() {
  std::lock_guard lock(mutex_);
  if (mode_ == Mode::Network) return;  // the source re-arms its board itself
  if (mode_ == Mode::Closed) {
    ReportIllegalCall();
    return;
  }
  // The cast keeps the char's bit pattern, so a squelch of -1 goes to the board as 255.
  if (!board_->Restart(static_cast<uint8_t>(squelch_)))
    reporter_.Diagnostic("Brivex_RestartBoard: board write failed");
}

void BrivexLibrary::SetSquelch(char squelch) {
  std::lock_guard lock(mutex_);
  squelch_ = squelch;
  if (mode_ == Mode::Network)
    network_.QueueCommand("SQ " + std::to_string(static_cast<int>(static_cast<signed char>(squelch))) + "\n");
}

void BrivexLibrary::ForceTrigger() {
  std::lock_guard lock(mutex_);
  if (mode_ == Mode::Network) {
    network_.QueueCommand("FT\n");
    return;
  }
  if (mode_ == Mode::Closed) {
    ReportIllegalCall();
    return;
  }
  if (!board_->ForceTrigger()) reporter_.Diagnostic("Brivex_ForceTrigger: board write failed");
}

void BrivexLibrary::SetLdnDetectorAddress(const char* host, int port) { network_.SetAddress(host, port); }

// The speaker locks for itself: a tone's 15 s wait must not keep SpeakerToneOff out.
bool BrivexLibrary::SpeakerOpen() { return speaker_.Open(DevPortIo::Open()); }

void BrivexLibrary::SpeakerToneOn(unsigned long hz) { speaker_.ToneOn(hz); }

void BrivexLibrary::SpeakerToneOff() { speaker_.ToneOff(); }

void BrivexLibrary::SetSimulatedBoard(bool on) {
  std::lock_guard lock(mutex_);
  simulated_ = on;
}

void BrivexLibrary::SetSysfsRoot(const char* root) {
  std::lock_guard lock(mutex_);
  // A null or empty root falls back to /sys.
  sysfsRoot_ = root && *root ? root : "/sys";
}

void BrivexLibrary::SetReportCallback(Brivex_ReportFn fn, void* context) { reporter_.SetCallback(fn, context); }
