// Synthetic captures for running the analysis, location, storage and display without a detector.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/capture_copy.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"

void ZarvaneState::SetRandomSource(RandomSource* source) { random_ = source != nullptr ? source : ownRandom_.get(); }

void ZarvaneState::Simul1Click() {
  if (!SimulationOn) {
    SetSimulMenuChecked(true);
    if (CaptureBuffer.empty()) AllocCaptureBuffer(kCaptureDataBytes);
    SimulationOn = true;
  } else {
    SetSimulMenuChecked(false);
    if (!PciDriverModule && !UsbDriverModule) FreeCaptureBuffer();  // a loaded library keeps its block
    SimulationOn = false;
  }
}

void ZarvaneState::SimulationStep() {
  if (ReceiverEnabled || !SimulationOn) return;
  if (SimulationRandom() % 300 <= 250) return;
  if (SimulationCountdown-- >= 0) return;
  SimulationCountdown = 2;
  if (CaptureBuffer.size() < kCaptureDataBytes) AllocCaptureBuffer(kCaptureDataBytes);
  std::memset(CaptureBuffer.data(), 0, kCaptureDataBytes);
  GenerateSimulatedWaveform();
  CopyBoardDataCapture();  // the newer board's layout, whatever library is bound
  DispatchCapture(AnalyseCapture(true));
}

void ZarvaneState::GenerateSimulatedWaveform() {
  if (CaptureBuffer.size() < kBoardDataBytes) return;
  // A damped sine of k + 1 quarter periods around 127, of opposite sign on the two channels.
  const int k = SimulationRandom() % 6;
  const float omega = static_cast<float>(k + 1) * std::numbers::pi_v<float> * 0.5f / 511.0f;
  const float a = static_cast<float>(SimulationRandom()) / 32767.0f;
  const float b = -static_cast<float>(SimulationRandom()) / 32767.0f;
  const int s = SimulationRandom() % 2;
  uint8_t* record = CaptureBuffer.data();
  for (int i = 0; i < kWaveformSamples; ++i) {
    const float e = static_cast<float>(511 - i) / 511.0f;
    const float wave = std::sin(static_cast<float>(i) * omega);
    const int32_t ch2 = TruncToInt(std::clamp(wave * e * a * 12.0f + 127.0f, 0.0f, 255.0f));
    const int32_t ch1 = TruncToInt(std::clamp(wave * e * b * 12.0f + 127.0f, 0.0f, 255.0f));
    StoreCaptureWord(record + 512 + 4 * i, ch1);
    StoreCaptureWord(record + 2560 + 4 * i, ch2);
    record[i] = ((ch1 > 127 && s == 1) || (ch1 <= 127 && s == 0)) ? 1 : 0;
  }
}
