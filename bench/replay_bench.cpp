#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/replay_engine.h"
#include "tests/support/archive_bytes.h"

namespace {

// A day file of 200,000 records: storms of `centres` cells at fixed bearings and distances, strikes
// jittered around them, spread over eighteen hours, with one noise record in twenty.
std::string StormDay(int centres) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, centres - 1);
  std::normal_distribution<double> jitter(0.0, 1.0);
  std::vector<StrikeRecord> records;
  records.reserve(200000);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t t = 3 * 3600 + static_cast<uint32_t>(static_cast<uint64_t>(i) * 18 * 3600 / 200000);
    if (i % 20 == 0) {
      records.push_back(zvtest::ArchiveRecord(t, 0, 0, -1));
      continue;
    }
    const int c = pick(random);
    double bearing = std::fmod(c * 360.0 / centres + 7.0 + jitter(random) * 1.5 + 360.0, 360.0);
    if (bearing <= 0) bearing += 1.0;
    const int32_t km = std::max(5, static_cast<int32_t>(40 + (c * 37) % 500 + jitter(random) * 6.0));
    records.push_back(zvtest::ArchiveRecord(t, km, bearing, static_cast<int16_t>(i % 3 == 0), static_cast<int16_t>(i % 5 == 0)));
  }
  return zvtest::ArchiveBytes(records);
}

// The engine alone through the whole road (ring, kernel, tracker, counters, graph feed), driven tick by
// tick at the top speed without a timer: records per second.
void ReplayDay(benchmark::State& state, int centres) {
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
    records += static_cast<int64_t>(engine.ReplayStatistics[0] + engine.ReplayStatistics[2]);
    int active = 0;
    for (const StormCell& c : engine.ReplayTracker->Cells) active += c.Active && !c.Free;
    liveCells = active;
    engine.RPLUninitialize(true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(records);
  state.counters["cells_at_end"] = liveCells;
  std::filesystem::remove_all(home);
}

void BM_ReplayDayRealisticStorm(benchmark::State& state) { ReplayDay(state, 30); }
BENCHMARK(BM_ReplayDayRealisticStorm)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplayDay400Cells(benchmark::State& state) { ReplayDay(state, 400); }
BENCHMARK(BM_ReplayDay400Cells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
