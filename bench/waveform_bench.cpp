#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/waveform_analysis.h"

namespace {

// An 8-bit PCI capture of a negative cloud-to-ground stroke: a sharp return stroke on channel A, a
// broad opposite lobe, a weaker copy on channel B, and the E-field turning between the two peaks.
WaveformBuffers PciCloudToGroundCapture() {
  WaveformBuffers b;
  for (int i = 0; i < kWaveformSamples; ++i) {
    int w = 0;
    if (i >= 100 && i <= 110) w = 20 * (i - 100);
    else if (i > 110 && i <= 140) w = 200 - 20 * (i - 110) / 3;
    else if (i > 140 && i <= 190) w = -3 * (i - 140);
    else if (i > 190 && i <= 330) w = -150 + 90 * (i - 190) / 140;
    else if (i > 330 && i <= 350) w = 8;
    b.ChannelA[i] = 125 + w / 4;
    b.ChannelB[i] = 125 + w / 8;
    b.EField[i] = i < 120 ? 1 : 0;
  }
  return b;
}

void BM_WaveformOneCapture(benchmark::State& state) {
  const WaveformBuffers capture = PciCloudToGroundCapture();
  WaveformSettings settings;
  settings.NoiseSensitivity = static_cast<uint32_t>(state.range(0));
  WaveformAnalysis analysis;
  for (auto _ : state) {
    WaveformBuffers buffers = capture;  // the acquisition copies each capture in, too
    benchmark::DoNotOptimize(AnalyseCapture(buffers, analysis, settings, true));
    benchmark::ClobberMemory();
  }
}
// Default sensitivity, and "Very high", which adds the reflection test and the noise filter.
BENCHMARK(BM_WaveformOneCapture)->Arg(45)->Arg(75);

}  // namespace
