// Raw port access and the PC speaker: timer channel 2 (ports 0x42, 0x43) and the gate in port 0x61.
#include "core/zarvane_state.h"

namespace {

constexpr uint16_t kTimer2Data = 0x42;
constexpr uint16_t kTimerCommand = 0x43;
constexpr uint16_t kSpeakerGate = 0x61;
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr uint8_t kGateBits = 0x03;          // bit 0 gates the timer, bit 1 connects the speaker
constexpr int32_t kTimerClockHz = 1193180;

}  // namespace

void ZarvaneState::SetPortIo(PortIo* ports) { ports_ = ports; }

PortIo* ZarvaneState::CurrentPorts() {
  if (ports_ != nullptr) return ports_;
  // Tried again on every access until it opens: permission may be granted later.
  if (!ownPorts_) ownPorts_ = DevPortIo::Open();
  return ownPorts_.get();
}

bool ZarvaneState::PortIn(uint16_t port, uint8_t& value) {
  PortIo* ports = CurrentPorts();
  return ports != nullptr && ports->In8(port, value);
}

bool ZarvaneState::PortOut(uint16_t port, uint8_t value) {
  PortIo* ports = CurrentPorts();
  return ports != nullptr && ports->Out8(port, value);
}

bool ZarvaneState::IoDriverPresent() {
  PortIoAllowed = ProbeIoPortDriver();
  return PortIoAllowed;
}

void ZarvaneState::SpeakerTone(int32_t hz) {
  // No tone for a frequency that gives no divisor.
  if (!PortIoAllowed || hz <= 0) return;
  int32_t divisor = kTimerClockHz / hz;
  PortOut(kTimerCommand, kTimer2SquareWave);
  PortOut(kTimer2Data, static_cast<uint8_t>(divisor & 0xFF));
  PortOut(kTimer2Data, static_cast<uint8_t>((divisor >> 8) & 0xFF));
}

void ZarvaneState::SpeakerOff() {
  uint8_t gate = 0;
  if (!PortIoAllowed || !PortIn(kSpeakerGate, gate)) return;
  PortOut(kSpeakerGate, static_cast<uint8_t>(gate & ~kGateBits));
}

void ZarvaneState::SpeakerOn() {
  uint8_t gate = 0;
  if (!PortIoAllowed || !PortIn(kSpeakerGate, gate)) return;
  PortOut(kSpeakerGate, static_cast<uint8_t>(gate | kGateBits));
}
