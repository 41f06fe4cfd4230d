#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

// A USB capture of a cloud-to-ground stroke on both antenna channels (B at 3/4 of A), the E-field
// turning between the stroke and its opposite lobe.
WaveformBuffers TwoChannelStroke(double share) {
  WaveformBuffers b;
  for (int i = 0; i < kWaveformSamples; ++i) {
    double w = 0.0;
    if (i >= 100 && i <= 110) w = 20.0 * (i - 100);
    else if (i > 110 && i <= 140) w = 200.0 - 20.0 * (i - 110) / 3.0;
    else if (i > 140 && i <= 160) w = -7.5 * (i - 140);
    else if (i > 160 && i <= 330) w = -150.0 + 90.0 * (i - 160) / 170.0;
    else if (i > 330 && i <= 350) w = 8.0;
    b.ChannelA[i] = kQuietLevel + RoundToInt(w * share);
    b.ChannelB[i] = kQuietLevel + RoundToInt(w * share * 0.75);
    b.EField[i] = i < 120 ? 1 : 0;
  }
  return b;
}

// The whole road of one capture: analysis, location with both look-backs, store, tracker hook, counters.
void BM_StrikeRoadOneCapture(benchmark::State& state) {
  std::filesystem::path home = std::filesystem::temp_directory_path() /
                               ("zv-strike-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(home);
  FakeClock clock(LocalTime{2026, 7, 4, 12, 0, 0, 0});
  RegistryStore registry(home / "zv.reg");
  ZarvaneState s(clock, registry);
  s.HOME_DIR = home.string();
  s.CFG.DetectorType = 3;
  s.CFG.NoiseSensitivity = 45;
  s.CFG.CloseAlarmRange = 100;
  s.NoiseRangingAssist = 1.0;
  constexpr int32_t kLastIndex = 1 << 20;
  s.AllocStrikeBuffer(kLastIndex);
  const WaveformBuffers captures[2] = {TwoChannelStroke(1.0), TwoChannelStroke(0.4)};
  size_t n = 0;
  for (auto _ : state) {
    if (s.StrikeRingHead >= kLastIndex - 1) {  // never let the ring reach the archive save
      state.PauseTiming();
      s.AllocStrikeBuffer(kLastIndex);
      state.ResumeTiming();
    }
    clock.AdvanceMs(1000);
    s.Waveform = captures[n++ & 1];
    if (s.AnalyseCapture(false) == CaptureOutcome::Strike) {
      s.LocateStrike();
    } else {
      s.OnNoiseEvent(false);
    }
    benchmark::DoNotOptimize(s.DayStrikeCount);
  }
  if (s.DayStrikeCount == 0) state.SkipWithError("no capture became a strike");
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_StrikeRoadOneCapture);

}  // namespace
