#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/rounding.h"
#include "core/waveform.h"

// Captures built for the waveform tests. Shapes are given as the scaled dominant waveform (quiet level 0,
// main peak 200); RawCapture turns one into a USB-style capture at quiet level 500.
namespace wavetest {

using Shape = std::array<int32_t, kWaveformSamples>;

// s[from..to] from v0 to v1 in a straight line, rounded.
inline void Ramp(Shape& s, int from, int to, int v0, int v1) {
  for (int i = from; i <= to; ++i) s[i] = RoundToInt(v0 + (v1 - v0) * double(i - from) / double(to - from));
}

// E-field v before sample `change`, the other state from it on (the indices are the EField array's own).
inline void EFieldStep(WaveformBuffers& b, int change, uint8_t before) {
  for (int i = 0; i < kWaveformSamples; ++i) b.EField[i] = i < change ? before : uint8_t(1 - before);
}

// A sharp positive return stroke at 110 followed by a broad opposite lobe (peak -lobe at 160) lasting to
// lobeEnd, then a small positive tail: every cloud-to-ground score point when lobe is 150 and lobeEnd 330.
inline Shape CloudToGround(int lobe = 150, int lobeEnd = 330) {
  Shape s{};
  Ramp(s, 100, 110, 0, 200);
  Ramp(s, 110, 140, 200, 0);
  Ramp(s, 140, 160, 0, -lobe);
  Ramp(s, 161, lobeEnd, -lobe + 1, -60);
  for (int i = lobeEnd + 1; i <= lobeEnd + 20; ++i) s[i] = 8;
  return s;
}

// One narrow pulse (3.125 us) at 110 with a shallow undershoot down to -12 at 190 (80 samples on, so the
// peaks pass every separation test): an intracloud pulse.
inline Shape SingleNarrowPulse() {
  Shape s{};
  Ramp(s, 100, 110, 0, 200);
  Ramp(s, 110, 125, 200, 0);
  Ramp(s, 126, 189, -1, -11);
  s[190] = -12;
  Ramp(s, 191, 240, -11, -1);
  return s;
}

// count short positive pulses of 80 (above a third of the main peak) from sample 300 on.
inline void AddExcursions(Shape& s, int count) {
  for (int k = 0; k < count; ++k) std::fill(s.begin() + 300 + 6 * k, s.begin() + 303 + 6 * k, 80);
}

// A USB capture of the shape on channel A at quiet level 500; channel B stays quiet.
inline WaveformBuffers RawCapture(const Shape& s, int change, uint8_t before) {
  WaveformBuffers b;
  for (int i = 0; i < kWaveformSamples; ++i) {
    b.ChannelA[i] = kQuietLevel + s[i];
    b.ChannelB[i] = kQuietLevel;
  }
  EFieldStep(b, change, before);
  return b;
}

// Puts a scaled shape straight in front of the classification, as the analysis would leave it.
inline void ScaledForClassification(const Shape& s, WaveformBuffers& b, WaveformAnalysis& a) {
  std::copy(s.begin(), s.end(), b.ChannelA);
  std::fill(std::begin(b.ChannelB), std::end(b.ChannelB), 0);
  a.DominantChannel = 1;
  a.PeakMaxIndexA = int32_t(std::max_element(s.begin() + 10, s.end()) - s.begin());
  a.PeakMinIndexA = int32_t(std::min_element(s.begin() + 10, s.end()) - s.begin());
}

}  // namespace wavetest
