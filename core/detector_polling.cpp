// One acquisition step per main tick, the capture copies of each detector, and the ISA receiver card
// read through raw I/O ports.
#include <cstdio>
#include <cstring>

#include "core/capture_copy.h"
#include "core/zarvane_state.h"

namespace {

// ISA card registers, from the base port.
constexpr uint16_t kIsaControl = 0;  // write: squelch and start bit; read: status
constexpr uint16_t kIsaClear = 1;
constexpr uint16_t kIsaChannelB = 2;
constexpr uint16_t kIsaChannelA = 3;
constexpr uint8_t kIsaStart = 0x20;
constexpr uint8_t kIsaNotReady = 0x80;
constexpr uint8_t kIsaEField = 0x40;
constexpr int kIsaDetectPolls = 1000;

}  // namespace

void ZarvaneState::DispatchCapture(CaptureOutcome outcome) {
  switch (outcome) {
    case CaptureOutcome::Strike:
      LocateStrike();
      break;
    case CaptureOutcome::Noise:
      OnNoiseEvent(false);
      break;
    case CaptureOutcome::Dropped:  // artificial noise that the settings discard: no trace
      break;
  }
}

void ZarvaneState::PollDetector() {
  if (ReceiverPresent && CFG.DetectorType == 0) {
    if (!IsaStrikeReady() || !IsaReadCapture()) return;
    IsaRearm();  // the data are in Waveform already
    DispatchCapture(AnalyseCapture(true));
    return;
  }
  if (!PciBusy && ReceiverPresent && CFG.DetectorType == 1) {
    // A receiver still marked present after a change of detector type has no library behind it.
    if (!PciReady() || !PciDriverEntries.StrikeReady()) return;
    uint64_t recordBytes = PciNewDriver ? kBoardDataBytes : kCaptureDataBytes;
    if (CaptureBuffer.size() < recordBytes) {
      ++HardwareErrorCount;
      WriteLog("Detector hardware error (PCI), EXCount=" + std::to_string(HardwareErrorCount));
      return;
    }
    std::memset(CaptureBuffer.data(), 0, recordBytes);
    PciDriverEntries.GetData(CaptureBuffer.data());
    HardwareErrorCount = 0;
    PciRearm();
    CopyPciCapture();
    DispatchCapture(AnalyseCapture(true));
    return;
  }
  if (ReceiverEnabled && CFG.DetectorType == 2) {
    KX40Poll();
    return;
  }
  if (ReceiverEnabled && CFG.DetectorType == 3) {
    if (!UsbReady() || CaptureBuffer.size() < kUsbCaptureBytes || !UsbDriverEntries.CaptureReady()) return;
    std::memset(CaptureBuffer.data(), 0, kUsbCaptureBytes);
    UsbDriverEntries.GetCaptureData(reinterpret_cast<KX60_CaptureDataType*>(CaptureBuffer.data()));
    CopyUsbCapture();
    DispatchCapture(AnalyseCapture(false));  // 12-bit captures are not smoothed
  }
}

void ZarvaneState::CopyPciCapture() {
  if (PciNewDriver)
    CopyBoardDataCapture();
  else
    CopyCaptureDataRecord(CaptureBuffer.data(), CaptureBuffer.size(), Waveform);
}

void ZarvaneState::CopyBoardDataCapture() { CopyBoardDataRecord(CaptureBuffer.data(), CaptureBuffer.size(), Waveform); }

void ZarvaneState::CopyUsbCapture() { CopyUsbCaptureRecord(CaptureBuffer.data(), CaptureBuffer.size(), Waveform); }

void ZarvaneState::IsaRearm() {
  if (!IsaPortAddressValid(CFG.IsaPortAddress)) return;
  uint8_t squelch = static_cast<uint8_t>(CFG.Squelch & 0x0F);
  PortOut(IsaBase() + kIsaControl, squelch);
  PortOut(IsaBase() + kIsaClear, 0);
  PortOut(IsaBase() + kIsaControl, squelch | kIsaStart);
}

void ZarvaneState::IsaDummyRead() {
  if (!IsaPortAddressValid(CFG.IsaPortAddress)) return;
  uint8_t ignored = 0;
  PortIn(IsaBase() + kIsaClear, ignored);
}

bool ZarvaneState::IsaStrikeReady() {
  if (!IsaPortAddressValid(CFG.IsaPortAddress)) return false;
  uint8_t status = kIsaNotReady;
  return PortIn(IsaBase() + kIsaControl, status) && (status & kIsaNotReady) == 0;
}

bool ZarvaneState::IsaReadCapture() {
  if (!IsaPortAddressValid(CFG.IsaPortAddress)) return false;
  const uint16_t base = IsaBase();
  bool ok = PortOut(base + kIsaControl, static_cast<uint8_t>(CFG.Squelch & 0x0F));
  for (int i = 0; ok && i < kWaveformSamples; ++i) {
    uint8_t b = 0, a = 0, status = 0;
    ok = PortIn(base + kIsaChannelB, b) && PortIn(base + kIsaChannelA, a) && PortIn(base + kIsaControl, status);
    Waveform.ChannelB[i] = b;
    Waveform.ChannelA[i] = a;
    Waveform.EField[i] = (status & kIsaEField) != 0 ? 1 : 0;
  }
  // A refused port access stands for the fault of a card that does not answer.
  if (!ok) {
    ++HardwareErrorCount;
    return false;
  }
  HardwareErrorCount = 0;
  return true;
}

void ZarvaneState::IsaDetectReceiver() {
  ReceiverPresent = false;
  if (!PortIoAllowed) {
    MessageBoxHook("I/O drivers not detected", "Error", kMbOk | kMbIconError);
    return;
  }
  char hex[8];
  std::snprintf(hex, sizeof(hex), "%04X", static_cast<unsigned>(CFG.IsaPortAddress & 0xFFFF));
  // A stored address outside the card's range is never written to: it could reach any device's port.
  if (!IsaPortAddressValid(CFG.IsaPortAddress)) {
    SetReceiverLabel(kClRed, "Error");
    MessageBoxHook(std::string("Invalid port-address 0x") + hex, "Error", kMbOk | kMbIconError);
    return;
  }
  IsaRearm();
  IsaDummyRead();
  for (int i = 0; i < kIsaDetectPolls; ++i) {
    if (IsaStrikeReady()) {
      IsaRearm();
      ReceiverPresent = true;
      return;
    }
  }
  SetReceiverLabel(kClRed, "Error");
  MessageBoxHook(std::string("Receiver not found at port-address 0x") + hex, "Error", kMbOk | kMbIconError);
}
