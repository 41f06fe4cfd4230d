// The strike-rate graph: one paint of the busiest span (360 buckets, every curve) on the graph thread,
// the window's copy of the bitmap and the feed of the seven rates, both on the GUI thread.
#include <benchmark/benchmark.h>

#include <QImage>

#include "bench/gui_app.h"
#include "core/zv24_graph.h"
#include "display/canvas.h"
#include "display/zv24_graph_painter.h"
#include "platform/clock.h"

namespace {

// Fills every 20-second bucket with values that differ from bucket to bucket and from curve to
// curve, e.g. bucket 3, code 1 gives (21 + 13) % 40 = 34.
struct BusyGraph {
  FakeClock clock{LocalTime{2026, 7, 14, 18, 0, 0, 0}};
  ZV24Graph graph{clock, "Bench", nullptr, 7200, true, MakeGraphBitmap()};
  explicit BusyGraph(bool stacked, bool smooth) {
    for (int b = 0; b < ZV24Graph::kBuckets20; ++b) {
      // Bucket b is set at clock b * 20 before its seven values are fed in.
      graph.SetClock(b * 20);
      for (int code : {0, 1, 2, 3}) graph.SetChannelValue(code, (b * 7 + code * 13) % 40, 0);
      graph.SetChannelValue(ZV24Graph::kCodeAll, (b * 11) % 160, 0);
      graph.SetChannelValue(ZV24Graph::kCodeClose, (b * 3) % 20, 0);
      graph.SetChannelValue(ZV24Graph::kCodeNoise, (b * 5) % 30, 0);
    }
    // The clock is set to 64800 only after every bucket is filled, then the bitmap is sized and
    // the settings applied.
    graph.SetClock(64800);
    graph.ResizeBitmap(8, ZV24Graph::GeometryAt(820, 480, 310, 323));
    ZV24GraphSettings s;
    s.SRGStacked = stacked;
    s.SRGSmooth = smooth;
    s.SRGShowNoise = true;
    s.SevereAlarmVisible = true;
    s.SevereAlarmLevel = 100;
    graph.SetSettings(s);
    // Set last, after the bitmap and the settings are in place.
    graph.Initialised = true;
  }
};

void BM_TrendGraphPaint(benchmark::State& state) {
  GuiApp();
  // range(0) chooses stacked and range(1) smooth; the three pairs never combine stacked with
  // smooth.
  BusyGraph g(state.range(0) == 1, state.range(1) == 1);
  for (auto _ : state) g.graph.PaintGraph();
}
BENCHMARK(BM_TrendGraphPaint)->ArgNames({"stacked", "smooth"})->Args({0, 0})->Args({1, 0})->Args({0, 1});

void BM_TrendGraphWindowCopy(benchmark::State& state) {
  GuiApp();
  BusyGraph g(false, false);
  // Painted once, untimed, so each timed CopyTo copies a drawn bitmap.
  g.graph.PaintGraph();
  QImage window(1145, 810, QImage::Format_RGB32);
  Canvas canvas(window);
  for (auto _ : state) g.graph.CopyTo(canvas);
}
BENCHMARK(BM_TrendGraphWindowCopy);

void BM_TrendGraphFeed(benchmark::State& state) {
  // No GuiApp here, and the loop never paints: it times only the seven SetChannelValue calls.
  BusyGraph g(false, false);
  int v = 0;
  for (auto _ : state) {
    for (int code : {0, 1, 2, 3, ZV24Graph::kCodeAll, ZV24Graph::kCodeClose, ZV24Graph::kCodeNoise})
      g.graph.SetChannelValue(code, ++v & 63, -1);
  }
}
BENCHMARK(BM_TrendGraphFeed);

}  // namespace
