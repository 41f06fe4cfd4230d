/*
 * Writes a synthetic storm day to a fresh temporary folder and replays it through a ReplayEngine
 * built on a fake clock and a private registry, with both beep kinds off. Each pass resets the
 * engine, opens the archive and starts it untimed; only the loop of TmrTimer calls up to
 * ReplayStopped is timed. The record count and the live-cell count are read untimed, and the
 * engine is uninitialised before the next pass.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/storm_day.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/replay_engine.h"

namespace {

// The engine alone through the whole road (ring, kernel, tracker, counters, graph feed), driven tick by
// tick at the top speed without a timer: records per second.
void ReplayDay(benchmark::State& state, int centres) {
  // A random suffix gives each run its own folder, so runs at once never share an archive or a
  // registry file.
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("zv-replay-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(home);
  const std::string path = (home / "20260704.zrv").string();
  {
    const std::string bytes = StormDay(centres);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  FakeClock clock(LocalTime{2026, 7, 5, 12, 0, 0, 0});
  RegistryStore registry(home / "zv.reg");
  ZarvaneState s(clock, registry);
  s.HOME_DIR = home.string();
  s.SetConfigDefaults();
  s.CFG.StrikeBeeps = 0;
  s.CFG.NoiseBeeps = 0;
  ReplayEngine engine(s);
  engine.CreateGraph();
  int64_t records = 0;
  double liveCells = 0;
  for (auto _ : state) {
    // The reset, the archive open and Run are kept out of the timing, so only the ticks are
    // measured.
    state.PauseTiming();
    s.CFG.ReplaySpeed = 2048;
    engine.ResetState();
    if (engine.OpenArchive(path) != ReplayInitResult::Ok) {
      state.SkipWithError("open failed");
      break;
    }
    engine.Run();
    state.ResumeTiming();
    while (!engine.ReplayStopped) engine.TmrTimer();
    state.PauseTiming();
    // Slots 0 and 2 are summed over every pass; SetItemsProcessed then divides the total by the
    // timed seconds.
    records += static_cast<int64_t>(engine.ReplayStatistics[0] + engine.ReplayStatistics[2]);
    int active = 0;
    // Counts cells both Active and not Free; only the last pass's count reaches the counter.
    for (const StormCell& c : engine.ReplayTracker->Cells) active += c.Active && !c.Free;
    liveCells = active;
    engine.RPLUninitialize(true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(records);
  state.counters["cells_at_end"] = liveCells;
  std::filesystem::remove_all(home);
}

// 30 centres over two passes, against 400 centres in one pass below.
void BM_ReplayDayRealisticStorm(benchmark::State& state) { ReplayDay(state, 30); }
BENCHMARK(BM_ReplayDayRealisticStorm)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplayDay400Cells(benchmark::State& state) { ReplayDay(state, 400); }
BENCHMARK(BM_ReplayDay400Cells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
