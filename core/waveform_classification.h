#pragma once
#include <cstdint>

#include "core/waveform.h"

// The classification of a scaled capture: main pulse and its neighbours, cloud-to-ground or intracloud
// with a polarity, the reflected-strike mark and the artificial-noise filter. Works on the dominant
// channel (DominantWaveform, W below) and the E-field states (E below) of the same capture. Every E-field
// index is held inside the capture, so peaks near its start read sample 0.

// The lead of PhaseOffsets when the E-field is disturbed at the peak.
constexpr int32_t kDisturbedEField = -511;

struct PhaseOffsetResult {
  int32_t Lead = 0;  // E-field change before the pulse began (samples), or kDisturbedEField
  int32_t EL = 0;
  int32_t ER = 0;
};

class WaveformClassifier {
 public:
  // W is analysis.DominantWaveform (ClassifyWaveform fills it first); E is buffers.EField.
  WaveformClassifier(const WaveformBuffers& buffers, WaveformAnalysis& analysis, const WaveformSettings& settings);

  // Runs the whole classification; false rejects the capture as artificial noise.
  bool ClassifyWaveform();

  void FindPulseEdges(int32_t p, int32_t& left, int32_t& right) const;
  bool PrevPulse(int32_t from, int32_t& left, int32_t& right) const;
  bool NextPulse(int32_t from, int32_t& left, int32_t& right) const;
  bool FindPeakInRange(int32_t from, int32_t to, int32_t level, int32_t& peakIndex, int32_t& peakValue) const;
  int32_t CountExcursions(int32_t level, int32_t from, int32_t to) const;
  int32_t CountEFieldToggles(int32_t from, int32_t to) const;
  double RiseTime(int32_t p, double low, double high) const;      // us
  double EFieldHoldTime(int32_t from, int32_t to) const;          // us
  PhaseOffsetResult PhaseOffsets(int32_t p, bool earlier) const;
  int32_t CgScore(const PulseRecord& first, const PulseRecord& second) const;  // 0..113
  int16_t PulsePolarity(const PulseRecord& first, int shapeCode) const;

 private:
  int32_t W(int32_t i) const;
  uint8_t E(int32_t i) const;
  // The neighbour search around the main pulse: up to ten edge searches, nine pulses examined.
  PulseRecord SearchPulse(int32_t start, int32_t level, bool backwards) const;

  const WaveformBuffers& buffers_;
  WaveformAnalysis& a_;
  const WaveformSettings& settings_;
};

// Copies the dominant channel into DominantWaveform and classifies the capture; writes StrikeType,
// Polarity, Reflected and ArtificialNoise. False rejects the capture as artificial noise.
bool ClassifyWaveform(const WaveformBuffers& buffers, WaveformAnalysis& analysis, const WaveformSettings& settings);
