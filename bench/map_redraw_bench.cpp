// Full redraw of the map from a ring of 100,000 strikes on the largest map window (side 800), as the
// sub-execution pass asks for it on the GUI thread, with the shown window's paint of the map, against the
// same redraw of an empty ring. The caches are cleared before every redraw, as the 15 ms of other work
// between two redraws of the running program leave them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/gui_app.h"
#include "core/config_file.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

// Redraws of a ring of `count` strikes over the last three hours, every class, all over the map. With an
// empty ring the redraw is the background and the overlay alone, the floor under every redraw.
// With freshPixels the scale changes before every redraw, so that no strike's pixel is known from the
// last one (the first redraw after a zoom); otherwise the ring is redrawn as the periodic redraw meets it.
void RedrawRing(benchmark::State& state, int32_t count, bool freshPixels) {
  GuiApp();
  FakeClock clock{LocalTime{2026, 7, 14, 18, 0, 0, 0}};
  auto folder = std::filesystem::temp_directory_path() / ("zv_map_redraw_bench_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  RegistryStore registry{folder / "zv.reg"};
  TForm1 form{clock, registry};
  SetConfigDefaults(form.CFG, folder.string());
  form.CFG.STATIC_SCREENMODE = 2;
  form.getScreenRes(ScreenInfo{1920, 1080, 1920, 1040, 60, 0});
  form.LayoutMainWindow(false, false);
  form.InitMapGeometry();
  form.CFG.StrikePersistence = 3 * 3600;
  form.CFG.StrikeLegend = 1;
  form.DrawStrikeAgeLegend();

  form.AllocStrikeBuffer(std::max(count, 1) + 1);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> bearing(0.5, 360.0);
  std::uniform_int_distribution<int32_t> distance(1, 1200);
  std::uniform_int_distribution<int> cls(0, 3);
  clock.AdvanceSeconds(-3 * 3600 + 60);
  for (int32_t i = 0; i < count; ++i) {
    int c = cls(rng);
    form.StoreStrike(distance(rng), bearing(rng), static_cast<int16_t>(c / 2), static_cast<int16_t>(c % 2));
    if (i % 10 == 0) clock.AdvanceMs(1070);
  }
  clock.SetTime(18, 0, 0);

  form.show();
  form.drawStrikes(true);
  QApplication::processEvents();
  // Larger than any last-level cache here.
  std::vector<uint8_t> sweep(64u << 20);
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<uint8_t>(sweep[i] + 1);
    benchmark::DoNotOptimize(sweep.data());
    if (freshPixels) form.PlotScale = (flip = !flip) ? 0.999 : 1.0;
    state.ResumeTiming();
    form.drawStrikes(true);
    // A redraw that changed anything repaints the whole map (new strikes, strikes ageing).
    form.imgMap->update();
    QApplication::processEvents();
  }
  state.counters["strikes"] = count;
  std::filesystem::remove_all(folder);
}

void BM_MapRedraw100kStrikes(benchmark::State& state) { RedrawRing(state, 100000, false); }
void BM_MapRedraw100kStrikesNewScale(benchmark::State& state) { RedrawRing(state, 100000, true); }
void BM_MapRedrawEmptyRing(benchmark::State& state) { RedrawRing(state, 0, false); }
BENCHMARK(BM_MapRedraw100kStrikes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapRedraw100kStrikesNewScale)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapRedrawEmptyRing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
