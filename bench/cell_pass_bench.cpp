// The storm-cell pass of one redraw with the tracker full of confirmed cells (400), each with its target
// and, in the All ident mode, its tag; the report rows are rebuilt for every tagged cell.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/gui_app.h"
#include "core/config_file.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

void BM_CellPass400Cells(benchmark::State& state) {
  GuiApp();
  FakeClock clock{LocalTime{2026, 7, 14, 18, 0, 0, 0}};
  auto folder = std::filesystem::temp_directory_path() / "zv_cell_pass_bench";
  std::filesystem::create_directories(folder);
  RegistryStore registry{folder / "zv.reg"};
  TForm1 form{clock, registry};
  SetConfigDefaults(form.CFG, folder.string());
  form.CFG.STATIC_SCREENMODE = 2;
  form.getScreenRes(ScreenInfo{1920, 1080, 1920, 1040, 60, 0});
  form.LayoutMainWindow(false, false);
  form.InitMapGeometry();
  form.CFG.PlotStormTargets = 1;
  form.CFG.IdentMode = static_cast<uint32_t>(state.range(0));
  form.CreateTracker();
  TStormCell& t = *form.Tracker;
  const uint32_t now = 18 * 3600;
  for (int32_t i = 0; i < t.CellCount; ++i) {
    StormCell& c = t.Cells[static_cast<size_t>(i)];
    c.Active = 1;
    c.Tentative = 0;
    c.IdentLetter = 'A' + i % 26;
    c.IdentNumber = i;
    c.Bearing = i * 0.9;
    c.Distance = 40 + (i * 7) % 1100;
    c.CurrentRate = i % 60;
    c.LastStrikeTime = now;
  }
  for (auto _ : state) {
    form.DrawCellIdents(form.Tracker.get(), now);
    benchmark::DoNotOptimize(form.imgMap->picture.constBits());
  }
  state.counters["cells"] = t.CellCount;
  std::filesystem::remove_all(folder);
}
// Ident mode 0 (targets only) and 2 (every tag).
BENCHMARK(BM_CellPass400Cells)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
