#pragma once
#include <functional>
#include <memory>

#include "platform/port_io.h"

// The PC speaker through timer channel 2 and the speaker gate of port 0x61.
class BrivexSpeaker {
 public:
  static constexpr int kToneMs = 15000;  // a tone blocks the caller this long
  static constexpr unsigned long kTimerHz = 1190000;
  using WaitFn = std::function<void(int ms)>;

  explicit BrivexSpeaker(WaitFn wait);

  // ports null: the speaker is closed and false comes back.
  bool Open(std::unique_ptr<PortIo> ports);
  bool IsOpen() const { return ports_ != nullptr; }
  // Programs channel 2 for hz, opens the gate, waits kToneMs, closes the gate. Nothing when closed
  // or for 0 Hz.
  void ToneOn(unsigned long hz);
  void ToneOff();

 private:
  void Gate(bool on);

  WaitFn wait_;
  std::unique_ptr<PortIo> ports_;
};
