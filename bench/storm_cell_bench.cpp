#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/storm_cell.h"
#include "platform/clock.h"

namespace {

struct BenchHost : StormCellHost {
  double NightFactor() const override { return 1.0; }
  double NightRangingBounds() const override { return 600.0; }
  int32_t TRACLifetime() const override { return 480; }
  double CouplingAngle() const override { return 20.0; }  // the default settings
  double CouplingRange() const override { return 100.0; }
  double StrikeRate() const override { return 120.0; }
  uint32_t VirtualClock() const override { return 0; }
  std::string HomeDir() const override { return {}; }
  void WriteLog(const std::string&) override {}
};

// 400 active cells around the compass, every one a match candidate, each with a minute of strikes.
void FillTable(TStormCell& t) {
  for (int i = 0; i < t.CellCount; ++i) {
    double d = 20.0 + (i % 40) * 15.0;
    t.NewCell(i * 0.9, d, 40000, 2026, 7, 4, i % 4);
  }
  for (int i = 0; i < 4000; ++i) {
    double d = 20.0 + (i % 40) * 15.0;
    t.AssignStrike((i % 400) * 0.9, d, 40000 + static_cast<uint32_t>(i / 80), i % 4);
  }
}

// The tracker's part of every strike: the candidate search over 400 cells and the cell update.
void BM_StormCellAssignStrikeInto400Cells(benchmark::State& state) {
  FakeClock clock;
  BenchHost host;
  TStormCell t(1, clock, host);
  FillTable(t);
  uint32_t time = 40100;
  int i = 0;
  for (auto _ : state) {
    double d = 20.0 + (i % 40) * 15.0 + 3.0;
    benchmark::DoNotOptimize(t.AssignStrike((i * 37 % 400) * 0.9 + 0.4, d, time, i % 4));
    if (++i % 100 == 0) time = time >= 86399 ? 0 : time + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["active"] = static_cast<double>(t.CellCount - [&] {
    int free = 0;
    for (const StormCell& c : t.Cells) free += c.Free;
    return free;
  }());
}
BENCHMARK(BM_StormCellAssignStrikeInto400Cells);

// The full feed's tracker steps on a table of 400 active cells: match (or a refused new cell) and
// the merge pass, which folds the crowded table down. The table is restored, untimed, each time.
void BM_StormCellFullFeedInto400Cells(benchmark::State& state) {
  FakeClock clock;
  BenchHost host;
  TStormCell t(1, clock, host);
  FillTable(t);
  const std::vector<StormCell> saved = t.Cells;
  const int32_t savedLimit = t.ScanLimit;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t.Cells = saved;
    t.ScanLimit = savedLimit;
    state.ResumeTiming();
    double d = 20.0 + (i % 40) * 15.0 + 3.0;
    double bearing = (i * 37 % 400) * 0.9 + 0.4;
    if (t.AssignStrike(bearing, d, 40100, i % 4) < 0) t.NewCell(bearing, d, 40100, 2026, 7, 4, i % 4);
    benchmark::DoNotOptimize(t.MergeCells());
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StormCellFullFeedInto400Cells);

}  // namespace
