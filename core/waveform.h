#pragma once
#include <cstdint>

// One capture as the detectors deliver it, and what its analysis derives from it. Both records live
// in the main window's state and are overwritten by every capture; the strike location and the strike
// ring read them for the capture just analysed.

constexpr int kWaveformSamples = 512;
constexpr int kWaveformLastSample = kWaveformSamples - 1;

// The quiet level of a smoothed (or USB) capture, and the sample values that count as clipped.
constexpr int32_t kQuietLevel = 500;
constexpr int32_t kClippedHigh = 1020;
constexpr int32_t kClippedLow = 0;

// Shape codes of the classification (held only while it runs); 0 and 4 end as cloud-to-ground.
enum ShapeCode : int16_t {
  kShapeCloudToGround = 0,
  kShapeOther = 1,
  kShapeSingleNarrow = 2,
  kShapeNarrowPair = 3,
  kShapeCloudToGroundBusy = 4,
  kShapeBusyEField = 6,
  kShapeUndecided = 99,
};

// StrikeType values.
constexpr int16_t kCloudToGround = 0;
constexpr int16_t kIntracloud = 1;
// Polarity values.
constexpr int16_t kPositive = 0;
constexpr int16_t kNegative = 1;

struct WaveformBuffers {
  int32_t ChannelA[kWaveformSamples] = {};  // antenna channel A, sample 0 first
  int32_t ChannelB[kWaveformSamples] = {};  // antenna channel B
  uint8_t EField[kWaveformSamples] = {};    // E-field state per sample, 0 or 1
};

// One half-wave of the dominant waveform. Times are in microseconds (0.125 us per sample).
struct PulseRecord {
  int32_t PeakIndex = 0;
  int32_t PeakValue = 0;  // signed sample at PeakIndex
  int32_t Left = 0;       // -1 when the search failed
  int32_t Right = 0;      // -1 when the search failed
  double Width = 0.0;     // (Right - Left) x 0.125 us
  bool Found = false;     // a neighbour above the pulse level was found
};

struct WaveformAnalysis {
  int32_t PeakMaxIndexA = 0;
  int32_t PeakMinIndexA = 0;
  int32_t PeakMaxIndexB = 0;
  int32_t PeakMinIndexB = 0;
  uint8_t EAtPeaks[4] = {};  // at PeakMinIndexA, PeakMaxIndexA, PeakMinIndexB, PeakMaxIndexB
  uint8_t PolarityBit = 0;
  int32_t PeakToPeakA = 0;   // plus 10 per clipped sample of A
  int32_t PeakToPeakB = 0;
  int32_t SignA = 0;         // +1 or -1
  int32_t SignB = 0;
  bool AnalysisValid = false;
  int16_t StrikeType = 0;    // kCloudToGround or kIntracloud
  int16_t Polarity = 0;      // kPositive or kNegative
  double ScaleFactor = 0.0;
  double NormalisationTarget = 200.0;
  int32_t MaxAbsSample = 0;  // over every capture analysed since start; never reset
  int32_t DominantChannel = 0;  // 1: channel A, 0: channel B
  int32_t DominantWaveform[kWaveformSamples] = {};
  PulseRecord MainPulse;
  PulseRecord PrecedingPulse;
  PulseRecord FollowingPulse;
  PulseRecord SecondFollowingPulse;
  bool Reflected = false;
  bool ArtificialNoise = false;
};

// What the settings let the analysis see: CFG DetectorType and NoiseSensitivity, and the registry's
// PhaseErrorCheck and DiscardArtificialNoise.
struct WaveformSettings {
  uint32_t DetectorType = 0;       // 3 is the USB detector
  uint32_t NoiseSensitivity = 45;  // 15, 30, 45, 60 or 75 samples
  bool PhaseErrorCheck = false;
  bool DiscardArtificialNoise = false;
};

// What the acquisition does with one analysed capture.
enum class CaptureOutcome {
  Strike,   // hand to LocateStrike
  Noise,    // record a noise event
  Dropped,  // artificial noise with DiscardArtificialNoise on: no trace
};
