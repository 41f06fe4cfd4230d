#include "drivers/pci/brivex_speaker.h"

#include <algorithm>
#include <chrono>

BrivexSpeaker::BrivexSpeaker(int toneMs) : toneMs_(toneMs) {}

bool BrivexSpeaker::Open(std::unique_ptr<PortIo> ports) {
  std::lock_guard lock(mutex_);
  ports_ = std::move(ports);
  return ports_ != nullptr;
}

bool BrivexSpeaker::IsOpen() const {
  std::lock_guard lock(mutex_);
  return ports_ != nullptr;
}

bool BrivexSpeaker::Sounding() const {
  std::lock_guard lock(mutex_);
  return sounding_;
}

void BrivexSpeaker::Gate(bool on) {
  uint8_t gate = 0;
  ports_->In8(0x61, gate);
  ports_->Out8(0x61, on ? (gate | 0x03) : (gate & ~0x03));
}

void BrivexSpeaker::ToneOn(unsigned long hz) {
  std::unique_lock lock(mutex_);
  if (!ports_ || hz == 0) return;
  // The counter is 16 bits: pitches below 19 Hz or above the timer clock are held at its ends
  // rather than wrapped to an unrelated tone.
  unsigned long divisor = std::clamp(kTimerHz / hz, 1ul, 0xFFFFul);
  ports_->Out8(0x43, 0xB6);
  ports_->Out8(0x42, static_cast<uint8_t>(divisor & 0xFF));
  ports_->Out8(0x42, static_cast<uint8_t>(divisor >> 8));
  Gate(true);
  const uint64_t tone = ++tone_;
  sounding_ = true;
  // The wait lets go of the lock, so that ToneOff can silence the tone before its time.
  silenced_.wait_for(lock, std::chrono::milliseconds(toneMs_), [&] { return !sounding_ || tone_ != tone; });
  if (sounding_ && tone_ == tone && ports_) {
    Gate(false);
    sounding_ = false;
  }
}

void BrivexSpeaker::ToneOff() {
  std::lock_guard lock(mutex_);
  if (!ports_) return;
  Gate(false);
  sounding_ = false;
  silenced_.notify_all();
}
