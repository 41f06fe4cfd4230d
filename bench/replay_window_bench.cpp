// The replay as the user meets it: a 200,000-record day played at the top speed (1024x) through a started
// main window and its replay window, on the event loop with the window's own timer, the main tick and its
// redraws, beeps on. Reports the wall time against the replay clock's own time from the first record to
// the end of the day, and records per CPU-second of the whole process (every thread).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "bench/gui_app.h"
#include "bench/storm_day.h"
#include "core/config_key.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"

namespace {

constexpr double kTickSeconds = 0.015625;
constexpr uint32_t kClockStep = 16;  // seconds of the replay clock per tick at 1024x

void BM_ReplayDayThroughTheWindow(benchmark::State& state) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("zv-replay-window-bench-" + std::to_string(std::random_device{}()));
  for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(home / sub);
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  GuiApp();
  const std::string path = (home / "20260704.zrv").string();
  {
    const std::string bytes = StormDay(30);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  RegistryStore registry(home / "zv.reg");
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  TForm1 form(SystemClock::Instance(), registry);
  FormSet forms;
  forms.Form1 = &form;
  form.Forms = &forms;
  form.StartUp();
  form.show();
  TfrmRPL rpl(form);
  TfrmReplaySetup setup(form);
  TfrmGraph graph(form);
  forms.frmRPL = &rpl;
  forms.frmReplaySetup = &setup;
  forms.frmGraph = &graph;
  form.CFG.StrikeBeeps = 1;
  form.CFG.NoiseBeeps = 1;
  form.CFG.ReplaySpeed = 2048;
  rpl.show();
  rpl.ChooseArchiveHook = [&] { return path; };
  rpl.sbStrikeSnd->click();
  ReplayEngine& engine = rpl.Engine();
  if (!form.Replaying) {
    state.SkipWithError("the archive did not open");
    return;
  }
  const uint32_t firstClock = engine.VirtualClock;
  const double clockSeconds = (86399 - firstClock + kClockStep - 1) / kClockStep * kTickSeconds;
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
      if (engine.ReplayStopped) loop.quit();
    });
    watch.start(100);
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer elapsed;
    elapsed.start();
    rpl.sbPlay->click();
    loop.exec();
    wall = elapsed.nsecsElapsed() / 1e9;
    cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.SetIterationTime(wall);
  }
  const double records = engine.ReplayStatistics[0] + engine.ReplayStatistics[2];
  state.counters["records"] = records;
  state.counters["clock_s"] = clockSeconds;
  state.counters["wall_s"] = wall;
  state.counters["wall_per_clock"] = wall / clockSeconds;
  state.counters["cpu_s"] = cpu;
  state.counters["records_per_cpu_s"] = records / cpu;
  rpl.close();
  form.FormDestroy();
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_ReplayDayThroughTheWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
