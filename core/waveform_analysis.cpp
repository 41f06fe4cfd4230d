#include "core/waveform_analysis.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/rounding.h"
#include "core/waveform_classification.h"

namespace {

// Samples reach us from driver libraries; keep arithmetic on them free of overflow.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

int32_t ClampIndex(int32_t i) { return std::clamp(i, 0, kWaveformLastSample); }

// The first sample the peak search and the clip count look at.
constexpr int kSearchStart = 10;
// A clipped sample adds this much to its channel's peak-to-peak swing.
constexpr int32_t kClipBonus = 10;

struct ChannelPeaks {
  int32_t max = 0;
  int32_t min = 32000;
  int32_t maxIndex = kSearchStart;
  int32_t minIndex = kSearchStart;
  int32_t clipBonus = 0;
};

ChannelPeaks ScanChannel(const int32_t* s) {
  ChannelPeaks p;
  int32_t clippedHigh = 0;
  int32_t clippedLow = 0;
  for (int i = kSearchStart; i < kWaveformSamples; ++i) {
    if (s[i] > p.max) {
      p.max = s[i];
      p.maxIndex = i;
    }
    if (s[i] < p.min) {
      p.min = s[i];
      p.minIndex = i;
    }
    if (s[i] == kClippedHigh) ++clippedHigh;
    if (s[i] == kClippedLow) ++clippedLow;
  }
  p.clipBonus = kClipBonus * (clippedHigh + clippedLow);
  // A clipped peak is a flat run: its middle is where the true peak was. An earlier 1020 in a USB
  // capture whose extreme lies above 1020 can push the position past the end; hold it there.
  p.maxIndex = std::min(p.maxIndex + clippedHigh / 2, kWaveformLastSample);
  p.minIndex = std::min(p.minIndex + clippedLow / 2, kWaveformLastSample);
  return p;
}

// The weaker channel takes the dominant channel's positions; its own maximum names whichever of the two
// holds its larger sample.
int32_t ShareDominantPeaks(const int32_t* weak, int32_t dominantMin, int32_t dominantMax, int32_t& weakMin,
                           int32_t& weakMax) {
  weakMin = dominantMin;
  weakMax = dominantMax;
  int64_t swing = int64_t{weak[weakMax]} - weak[weakMin];
  if (swing < 0) {
    std::swap(weakMin, weakMax);
    swing = -swing;
  }
  return Saturate(swing);
}

// E-field of waveform sample i: the E-field trails the antenna channels by 10 samples.
uint8_t EFieldAtSample(const WaveformBuffers& b, int32_t i) {
  i = ClampIndex(i);
  return i > 10 ? b.EField[i - 10] : b.EField[i];
}

}  // namespace

void SmoothCapture(WaveformBuffers& buffers) {
  for (int32_t* s : {buffers.ChannelA, buffers.ChannelB}) {
    // Forward in place: s[i+1..i+3] are still the original samples when s[i] is replaced.
    for (int i = 0; i <= 508; ++i) s[i] = Saturate(int64_t{s[i]} + s[i + 1] + s[i + 2] + s[i + 3]);
    s[509] = Saturate(int64_t{s[509]} * 4);
    s[510] = s[509];
    s[511] = s[509];
  }
}

void FindCapturePeaks(const WaveformBuffers& buffers, WaveformAnalysis& a) {
  const ChannelPeaks pa = ScanChannel(buffers.ChannelA);
  const ChannelPeaks pb = ScanChannel(buffers.ChannelB);
  a.PeakMaxIndexA = pa.maxIndex;
  a.PeakMinIndexA = pa.minIndex;
  a.PeakMaxIndexB = pb.maxIndex;
  a.PeakMinIndexB = pb.minIndex;
  a.PeakToPeakA = Saturate(int64_t{pa.max} - pa.min);
  a.PeakToPeakB = Saturate(int64_t{pb.max} - pb.min);
  if (a.PeakToPeakB < a.PeakToPeakA) {
    a.DominantChannel = 1;
    a.PeakToPeakB = ShareDominantPeaks(buffers.ChannelB, a.PeakMinIndexA, a.PeakMaxIndexA, a.PeakMinIndexB,
                                       a.PeakMaxIndexB);
  } else {
    a.DominantChannel = 0;
    a.PeakToPeakA = ShareDominantPeaks(buffers.ChannelA, a.PeakMinIndexB, a.PeakMaxIndexB, a.PeakMinIndexA,
                                       a.PeakMaxIndexA);
  }
  a.PeakToPeakA = Saturate(int64_t{a.PeakToPeakA} + pa.clipBonus);
  a.PeakToPeakB = Saturate(int64_t{a.PeakToPeakB} + pb.clipBonus);
}

bool CheckPolarity(WaveformBuffers& buffers, WaveformAnalysis& a, const WaveformSettings& settings) {
  // A capture that fails before the classification must not carry the previous capture's verdict.
  a.ArtificialNoise = false;
  a.AnalysisValid = true;
  a.EAtPeaks[0] = EFieldAtSample(buffers, a.PeakMinIndexA);
  a.EAtPeaks[1] = EFieldAtSample(buffers, a.PeakMaxIndexA);
  a.EAtPeaks[2] = EFieldAtSample(buffers, a.PeakMinIndexB);
  a.EAtPeaks[3] = EFieldAtSample(buffers, a.PeakMaxIndexB);
  const bool flipsOnA = a.EAtPeaks[0] != a.EAtPeaks[1];
  const bool flipsOnB = a.EAtPeaks[2] != a.EAtPeaks[3];
  // A lightning pulse turns the E-field over between its two peaks.
  if (!flipsOnA && !flipsOnB) a.AnalysisValid = false;
  // Peaks closer together than the sensitivity allows are a spike, not a stroke.
  if (Magnitude(int64_t{a.PeakMaxIndexA} - a.PeakMinIndexA) < int64_t{settings.NoiseSensitivity}) {
    a.AnalysisValid = false;
  }

  if (flipsOnA) {
    a.PolarityBit = a.PeakMinIndexA < a.PeakMaxIndexA ? a.EAtPeaks[0] : a.EAtPeaks[1];
  } else {
    a.PolarityBit = a.PeakMinIndexB < a.PeakMaxIndexB ? a.EAtPeaks[2] : a.EAtPeaks[3];
  }
  const bool polarityBit = a.PolarityBit != 0;
  a.Polarity = polarityBit ? kNegative : kPositive;
  a.SignA = (a.PeakMaxIndexA < a.PeakMinIndexA) == polarityBit ? 1 : -1;
  a.SignB = (a.PeakMaxIndexB < a.PeakMinIndexB) == polarityBit ? 1 : -1;

  if (a.AnalysisValid && !AnalyseWaveform(buffers, a, settings)) a.AnalysisValid = false;
  return a.AnalysisValid;
}

bool AnalyseWaveform(WaveformBuffers& buffers, WaveformAnalysis& a, const WaveformSettings& settings) {
  RemoveBaseline(buffers, a);
  NormaliseCapture(buffers, a, a.MaxAbsSample);
  return ClassifyWaveform(buffers, a, settings);
}

void RemoveBaseline(WaveformBuffers& buffers, WaveformAnalysis& a) {
  // The quiet level drifts a little around 500: estimate it from the samples near it.
  constexpr int64_t kQuietBand = 50;
  int64_t sum = 0;
  int64_t count = 0;
  for (const int32_t* s : {buffers.ChannelA, buffers.ChannelB}) {
    for (int i = 10; i <= 510; ++i) {
      const int64_t offset = int64_t{s[i]} - kQuietLevel;
      if (Magnitude(offset) < kQuietBand) {
        sum += offset;
        ++count;
      }
    }
  }
  const int64_t meanOffset = count == 0 ? 0 : sum / count;
  const int64_t removed = (Magnitude(meanOffset) < kQuietBand ? meanOffset : 0) + kQuietLevel;
  for (int i = 0; i < kWaveformSamples; ++i) {
    for (int32_t* s : {buffers.ChannelA, buffers.ChannelB}) {
      s[i] = Saturate(int64_t{s[i]} - removed);
      a.MaxAbsSample = Saturate(std::max<int64_t>(a.MaxAbsSample, Magnitude(s[i])));
    }
  }
}

void NormaliseCapture(WaveformBuffers& buffers, WaveformAnalysis& a, double divisor) {
  // A zero divisor only comes with an all-zero history, whose samples stay 0 either way.
  a.ScaleFactor = divisor != 0.0 ? a.NormalisationTarget / divisor : 0.0;
  for (int32_t* s : {buffers.ChannelA, buffers.ChannelB}) {
    // Sample 511 keeps its unscaled value.
    for (int i = 0; i <= 510; ++i) s[i] = RoundToInt(s[i] * a.ScaleFactor);
  }
}

CaptureOutcome AnalyseCapture(WaveformBuffers& buffers, WaveformAnalysis& a, const WaveformSettings& settings,
                              bool smooth) {
  if (smooth) SmoothCapture(buffers);
  FindCapturePeaks(buffers, a);
  if (CheckPolarity(buffers, a, settings)) return CaptureOutcome::Strike;
  if (settings.DiscardArtificialNoise && a.ArtificialNoise) return CaptureOutcome::Dropped;
  return CaptureOutcome::Noise;
}
