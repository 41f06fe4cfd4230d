#include "drivers/pci/brivex_speaker.h"

#include <algorithm>

BrivexSpeaker::BrivexSpeaker(WaitFn wait) : wait_(std::move(wait)) {}

bool BrivexSpeaker::Open(std::unique_ptr<PortIo> ports) {
  ports_ = std::move(ports);
  return ports_ != nullptr;
}

void BrivexSpeaker::Gate(bool on) {
  uint8_t gate = 0;
  ports_->In8(0x61, gate);
  ports_->Out8(0x61, on ? (gate | 0x03) : (gate & ~0x03));
}

void BrivexSpeaker::ToneOn(unsigned long hz) {
  if (!ports_ || hz == 0) return;
  // The counter is 16 bits: pitches below 19 Hz or above the timer clock are held at its ends
  // rather than wrapped to an unrelated tone.
  unsigned long divisor = std::clamp(kTimerHz / hz, 1ul, 0xFFFFul);
  ports_->Out8(0x43, 0xB6);
  ports_->Out8(0x42, static_cast<uint8_t>(divisor & 0xFF));
  ports_->Out8(0x42, static_cast<uint8_t>(divisor >> 8));
  Gate(true);
  wait_(kToneMs);
  Gate(false);
}

void BrivexSpeaker::ToneOff() {
  if (ports_) Gate(false);
}
