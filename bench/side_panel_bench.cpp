// The side panel's share of the GUI thread: the lamp strip the main tick renders on every 15 ms tick,
// and the panel's part of each sub-execution pass (distribution, rates, counters, totals, peak).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/gui_app.h"
#include "core/config_file.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

struct PanelWindow {
  FakeClock clock{LocalTime{2026, 7, 14, 18, 0, 0, 0}};
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "zv_side_panel_bench";
  RegistryStore registry{(std::filesystem::create_directories(folder), folder / "zv.reg")};
  TForm1 form{clock, registry};
  PanelWindow() {
    SetConfigDefaults(form.CFG, folder.string());
    form.CFG.STATIC_SCREENMODE = 2;
    form.getScreenRes(ScreenInfo{1920, 1080, 1920, 1040, 60, 0});
    form.LayoutMainWindow(false, false);
    form.IndicatorsRenderBearing(245, 180);
    for (int i = 0; i < 4; ++i) form.DayClassCounts[i] = 10 * (i + 1);
  }
};

void BM_IdleTickLampStrip(benchmark::State& state) {
  GuiApp();
  PanelWindow w;
  for (auto _ : state) {
    w.form.IndicatorsRender(w.form.IndicatorBearingText, w.form.IndicatorDistanceText, false, false, false);
  }
}
BENCHMARK(BM_IdleTickLampStrip);

void BM_PanelShareOfAPass(benchmark::State& state) {
  GuiApp();
  PanelWindow w;
  for (auto _ : state) {
    w.form.UpdateClassDistribution();
    w.form.UpdateRates();
    w.form.UpdateRateLabels(false);
  }
}
BENCHMARK(BM_PanelShareOfAPass);

}  // namespace
