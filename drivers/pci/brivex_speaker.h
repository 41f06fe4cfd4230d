#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/port_io.h"

// The PC speaker through timer channel 2 and the speaker gate of port 0x61.
class BrivexSpeaker {
 public:
  static constexpr int kToneMs = 15000;  // a tone blocks the caller this long, unless silenced
  static constexpr unsigned long kTimerHz = 1190000;

  explicit BrivexSpeaker(int toneMs = kToneMs);

  // ports null: the speaker is closed and false comes back.
  bool Open(std::unique_ptr<PortIo> ports);
  bool IsOpen() const;
  // Programs channel 2 for hz, opens the gate, waits toneMs or until ToneOff, closes the gate.
  // Nothing when closed or for 0 Hz.
  void ToneOn(unsigned long hz);
  // Closes the gate; a tone still waiting in ToneOn returns at once.
  void ToneOff();
  bool Sounding() const;

 private:
  void Gate(bool on);

  const int toneMs_;
  mutable std::mutex mutex_;
  std::condition_variable silenced_;
  std::unique_ptr<PortIo> ports_;
  uint64_t tone_ = 0;  // the tone sounding now; a newer one takes over from a waiting caller
  bool sounding_ = false;
};
