// The numbers behind the strike-rate graph's picture (layout, rate axis, window, curve points, filter)
// and its paint loop: stop handshake, repaint requests and the final save.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/zv24_graph.h"
#include "platform/clock.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

// Width and height go into geometry slots 4 and 5, and every layout expectation below is a
// fraction of these two numbers.
constexpr int kW = 310, kH = 323;

// Counts paints and where they ran.
struct CountingBitmap : ZV24GraphBitmap {
  // It is atomic because the paint loop increments it while the test thread polls it.
  std::atomic<int> paints{0};
  std::atomic<int> w{-1}, h{-1};
  // A std::thread::id is not atomic, so it is written and read only under m.
  std::thread::id lastThread;
  std::mutex m;
  // Records the requested size; Exists then holds only when both sides are positive, so a 0 x 0
  // resize leaves no bitmap and its paint is skipped.
  void Allocate(int32_t width, int32_t height) override { w = width, h = height; }
  bool Exists() const override { return w > 0 && h > 0; }
  void Paint(ZV24Graph&) override {
    std::lock_guard<std::mutex> lock(m);
    lastThread = std::this_thread::get_id();
    ++paints;
  }
  // Reports success without drawing anything.
  bool CopyTo(Canvas&, int32_t, int32_t, bool* = nullptr) override { return true; }
};

class GraphLayout : public ::testing::Test {
 protected:
  FakeClock clock_{LocalTime{2026, 6, 15, 12, 0, 0, 0}};  // bucket 2160 of 20 s
  ZV24Graph g_{clock_, "Layout", nullptr, 3600, true};
  void SetUp() override {
    // Pins the graph at noon, so the shown hour runs from bucket 2159 back to 1980 and every Put
    // lands at a fixed place.
    g_.SetClock(43200);
    ZV24Graph::Geometry geo{};
    // Slots 4 and 5 carry width and height; the other slots stay zero.
    geo[4] = kW, geo[5] = kH;
    g_.ResizeBitmap(8, geo);
  }
  // The j-th shown bucket: j = 0 is the newest complete one.
  void Put(int j, int code, int value) {
    // Moves to the start of the wanted bucket, writes, then returns to noon: j = 0 gives 43180 s,
    // bucket 2159; j = 179 gives 1980, the oldest shown; j = 180 gives 1979, just outside. The
    // time argument 0 is ignored, so the bucket comes from SetClock.
    g_.SetClock(43200 - 20 * (j + 1));
    g_.SetChannelValue(code, value, 0);
    g_.SetClock(43200);
  }
  void Scale() {
    // Scales over exactly the bounds the shown window reports.
    GraphWindow w = g_.ShownWindow();
    g_.AutoScale(w.first, w.end, w.count, w.is20);
  }
};

TEST_F(GraphLayout, LayoutAndCaptionFollowTheSizeSpanAndSmoothing) {
  EXPECT_TRUE(g_.bSRGAllocated);
  EXPECT_DOUBLE_EQ(g_.PlotLeft, 0.02 * kW);
  EXPECT_DOUBLE_EQ(g_.PlotRight, 0.88 * kW);
  EXPECT_DOUBLE_EQ(g_.PlotTop, 0.12 * kH);
  EXPECT_DOUBLE_EQ(g_.PlotBottom, 0.92 * kH);
  EXPECT_DOUBLE_EQ(g_.TitleBase, 0.08 * kH);
  // The hour span labels every 10 minutes, so the plot width splits into 6 tick gaps.
  EXPECT_DOUBLE_EQ(g_.TimeTickPx, (0.88 * kW - 0.02 * kW) / 6);
  EXPECT_EQ(g_.SpanCaption(), "60 min");
  // Smoothing makes the span one step shorter (3600 to 1800), adds a suffix to the caption and
  // leaves 30 / 10 = 3 tick gaps.
  g_.SetSmoothing(true);
  EXPECT_EQ(g_.DecTimeSpan(), 1800);
  EXPECT_EQ(g_.SpanCaption(), "30 min smoothed");
  EXPECT_DOUBLE_EQ(g_.TimeTickPx, (0.88 * kW - 0.02 * kW) / 3);
  // Turning smoothing off keeps the 30-minute span and drops only the suffix.
  g_.SetSmoothing(false);
  EXPECT_EQ(g_.SpanCaption(), "30 min");
  // Every span of the menu counts minutes, the longest too.
  const std::pair<int, const char*> spans[] = {{900, "15 min"}, {1800, "30 min"}, {3600, "60 min"}, {7200, "120 min"}};
  for (const auto& [span, caption] : spans) {
    g_.SetTimeRange(span);
    // SetupGraph rebuilds the caption from the span just chosen.
    g_.SetupGraph();
    EXPECT_EQ(g_.SpanCaption(), caption) << span;
  }
}

TEST_F(GraphLayout, AutoScaleTable) {
  // Each row gives the largest shown total, then the expected axis top, label step and tick step.
  // Below 30, negatives included, the top stays 30; 1099 rounds up to 1100 with labels every 100,
  // while exactly 1100 keeps 1100 but labels every 200.
  struct Case {
    int m;
    double rateMax;
    int labelStep;
    double tickStep;
  } cases[] = {{0, 30, 10, 5},        {29, 30, 10, 5},      {30, 50, 10, 10},     {49, 50, 10, 10},
               {50, 80, 20, 10},      {79, 80, 20, 10},     {80, 100, 50, 25},    {150, 200, 50, 25},
               {500, 500, 50, 25},    {501, 600, 100, 50},  {1099, 1100, 100, 50}, {1100, 1100, 200, 100},
               {1101, 1200, 200, 100}, {-5, 30, 10, 5}};
  for (const Case& c : cases) {
    // Bucket j = 90 is overwritten each round, so only this case's value is in the window.
    Put(90, ZV24Graph::kCodeAll, c.m);
    Scale();
    EXPECT_EQ(g_.RateMax.load(), c.rateMax) << c.m;
    EXPECT_EQ(g_.RateLabelStep.load(), c.labelStep) << c.m;
    EXPECT_EQ(g_.RateTickStep.load(), c.tickStep) << c.m;
    // LastRateMax keeps the same top as a whole number.
    EXPECT_EQ(g_.LastRateMax.load(), static_cast<int>(c.rateMax)) << c.m;
    // Pixels per unit of rate are the plot height over the axis top.
    EXPECT_DOUBLE_EQ(g_.YScale, (g_.PlotBottom - g_.PlotTop) / c.rateMax) << c.m;
  }
}

TEST_F(GraphLayout, AutoScaleSeesOnlyTheShownTotalAndNoiseWhenShown) {
  g_.SetChannelValue(ZV24Graph::kCodeAll, 900, 0);  // the bucket being filled is not shown
  Put(180, ZV24Graph::kCodeAll, 900);               // one past the oldest shown bucket
  Put(179, ZV24Graph::kCodeClose, 900);             // close and class rates never scale
  Put(179, 0, 900);
  // A noise of 60 would need a top of 80, but noise counts only while it is shown.
  Put(0, ZV24Graph::kCodeNoise, 60);
  Scale();
  // None of the values written is a shown total, so the floor of 30 holds.
  EXPECT_EQ(g_.RateMax.load(), 30);
  ZV24GraphSettings s;
  s.SRGShowNoise = true;
  // Showing noise lets the 60 in the newest bucket raise the top to 80.
  g_.SetSettings(s);
  Scale();
  EXPECT_EQ(g_.RateMax.load(), 80);
  s.SRGStacked = true;  // stacked shows no noise curve
  g_.SetSettings(s);
  Scale();
  EXPECT_EQ(g_.RateMax.load(), 30);
  Put(179, ZV24Graph::kCodeAll, 35);  // the oldest shown bucket counts
  Scale();
  // 35 falls between 30 and 49, giving a top of 50.
  EXPECT_EQ(g_.RateMax.load(), 50);
}

TEST_F(GraphLayout, WindowAndCurvePointsOfTheHourSpan) {
  GraphWindow w = g_.ShownWindow();
  EXPECT_EQ(w.first, 2159);
  // k is the span in 20-second buckets, 3600 / 20 = 180, and end = first - k.
  EXPECT_EQ(w.k, 180);
  EXPECT_EQ(w.end, 1979);
  g_.SetClock(10);  // just after midnight the window wraps into yesterday's buckets
  w = g_.ShownWindow();
  // Bucket 0 minus one wraps to 4319, and the end is 4319 - 180 = 4139.
  EXPECT_EQ(w.first, 4319);
  EXPECT_EQ(w.end, 4139);
  g_.SetClock(43200);

  Put(0, ZV24Graph::kCodeAll, 30);
  Put(10, ZV24Graph::kCodeAll, 15);
  Put(10, 0, 20);  // limited to the total when not stacked
  Put(10, 1, 4);
  // The largest total, 30, gives an axis top of 50.
  Scale();
  std::vector<GraphPoint> p;
  ZV24GraphSettings s;
  w = g_.ShownWindow();
  g_.CurvePoints(w, GraphCurve::Total, s, p);
  // There is one point per shown bucket, and index j is the j-th newest.
  ASSERT_EQ(p.size(), 180u);
  const double pl = 0.02 * kW, pr = 0.88 * kW, pb = 0.92 * kH, pt = 0.12 * kH;
  const double dx = (pr - pl) / 177, ys = (pb - pt) / 50;  // a largest rate of 30 scales to 50
  // The newest point sits on the right edge and each older one lies dx further left; dx splits the
  // width into 177 gaps, so points 177 to 179 all end on the left edge.
  EXPECT_EQ(p[0].x, static_cast<int>(pr));
  // Height is the bottom minus value times ys, so 30 rises 30 * ys pixels.
  EXPECT_EQ(p[0].y, static_cast<int>(pb - 30 * ys));
  EXPECT_EQ(p[10].x, static_cast<int>(pr - 10 * dx));
  EXPECT_EQ(p[10].y, static_cast<int>(pb - 15 * ys));
  for (int j : {177, 178, 179}) EXPECT_EQ(p[j].x, static_cast<int>(pl)) << j;
  EXPECT_GT(p[176].x, static_cast<int>(pl));
  // An empty bucket lies on the bottom line.
  EXPECT_EQ(p[20].y, static_cast<int>(pb));

  // Class 0 holds 20, but unstacked it is cut to the bucket's total of 15.
  g_.CurvePoints(w, GraphCurve::CGP, s, p);
  EXPECT_EQ(p[10].y, static_cast<int>(pb - 15 * ys));
  // Class 1 holds 4, which is below the total, so it shows as it is.
  g_.CurvePoints(w, GraphCurve::CGN, s, p);
  EXPECT_EQ(p[10].y, static_cast<int>(pb - 4 * ys));
  s.SRGStacked = true;
  // Stacked, class 1 sits on class 0 at 20 + 4 = 24, with no cut to the total.
  g_.CurvePoints(w, GraphCurve::CGN, s, p);
  EXPECT_EQ(p[10].y, static_cast<int>(pb - 24 * ys));
  // Classes 2 and 3 are empty, so the stack top stays at 24.
  g_.CurvePoints(w, GraphCurve::ICN, s, p);
  EXPECT_EQ(p[10].y, static_cast<int>(pb - 24 * ys));

  // Smoothed, the newest point and the last two stay; the peak between flattens.
  s = ZV24GraphSettings{};
  s.SRGSmooth = true;
  std::vector<GraphPoint> plain;
  g_.CurvePoints(w, GraphCurve::Total, ZV24GraphSettings{}, plain);
  g_.CurvePoints(w, GraphCurve::Total, s, p);
  EXPECT_EQ(p[0].y, plain[0].y);
  EXPECT_EQ(p[178].y, plain[178].y);
  EXPECT_EQ(p[179].y, plain[179].y);
  // Screen y grows downward: the peak at 10 drops toward its empty neighbours, and point 9 rises
  // toward the peak.
  EXPECT_GT(p[10].y, plain[10].y);
  EXPECT_LT(p[9].y, plain[9].y);
  for (size_t j = 0; j < p.size(); ++j) EXPECT_EQ(p[j].x, plain[j].x);
}

TEST(GraphSmoothing, PassesUseTheValuesBeforeThePassAndTruncate) {
  // The endpoints have one neighbour and stay put; each inner point moves 0.3141 of the way to its
  // neighbours' mean.
  std::vector<GraphPoint> p = {{0, 0}, {1, 100}, {2, 0}, {3, 100}, {4, 0}};
  ZV24Graph::SmoothPolyline(p.data(), 5, 0.3141, 1);
  // 100 + 0.3141 * (0 - 100) = 68.59; 0 + 0.3141 * (100 - 0) = 31.41
  EXPECT_EQ(p[0].y, 0);
  EXPECT_EQ(p[1].y, 68);
  EXPECT_EQ(p[2].y, 31);
  EXPECT_EQ(p[3].y, 68);
  EXPECT_EQ(p[4].y, 0);
  ZV24Graph::SmoothPolyline(p.data(), 5, 0.3141, 1);
  // In the second pass, 68 + 0.3141 * (15.5 - 68) = 51.51 is kept as 51. Point 2 gets 31 + 0.3141
  // * (68 - 31) = 42.62, kept as 42, which uses point 1's old 68 rather than its new 51.
  EXPECT_EQ(p[1].y, static_cast<int>(68 + 0.3141 * ((0 + 31) * 0.5 - 68)));
  EXPECT_EQ(p[2].y, static_cast<int>(31 + 0.3141 * ((68 + 68) * 0.5 - 31)));
  std::vector<GraphPoint> extreme = {{0, INT32_MAX}, {1, INT32_MIN}, {2, INT32_MAX}};
  ZV24Graph::SmoothPolyline(extreme.data(), 3, 0.3141, 3);  // no overflow on the neighbour sum
  EXPECT_GT(extreme[1].y, INT32_MIN);
  // A null pointer with zero points returns without effect.
  ZV24Graph::SmoothPolyline(nullptr, 0, 0.3141, 3);
}

class GraphLoop : public ::testing::Test {
 protected:
  // Each fixture gets its own temporary home, and the day file lives under graph/gdata.gr20 there.
  std::filesystem::path home_ = zvtest::MakeTempDir("graphloop");
  FakeClock clock_{LocalTime{2026, 6, 15, 10, 0, 10, 0}};
  std::filesystem::path File() const { return home_ / "graph" / "gdata.gr20"; }
};

TEST_F(GraphLoop, StoppingBeforeTheFirstPaintStillWritesTheFile) {
  auto bitmap = std::make_unique<CountingBitmap>();
  CountingBitmap* counter = bitmap.get();
  ZV24Graph g(clock_, "Loop1", home_.c_str(), 3600, false, std::move(bitmap));
  g.LoadData();
  // Loading marks the loop stopped before any PaintLoop runs.
  EXPECT_TRUE(g.LoopStopped);
  std::thread loop([&] { g.PaintLoop(); });
  ASSERT_TRUE(zvtest::WaitUntil([&] { return g.LoopRunning.load(); }));
  g.SetChannelValue(ZV24Graph::kCodeAll, 42, -1);
  EXPECT_FALSE(g.LoopStopped);
  g.StopLoop();
  // StopLoop only asks the loop to end; WaitLoopStopped then blocks until it has ended or the 5000
  // limit has passed.
  EXPECT_TRUE(g.WaitLoopStopped(5000));
  loop.join();
  EXPECT_EQ(counter->paints, 0);  // the clock never moved: no paint was due
  // Ending the loop wrote the day file even though nothing was painted.
  EXPECT_TRUE(g.FinalSaveDone());
  std::string text = zvtest::ReadFileBytes(File());
  // There is one line per 20-second bucket of a day (86400 / 20 = 4320), and the 42 just written
  // appears among them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4320);
  EXPECT_NE(text.find(",42,"), std::string::npos);
}

TEST_F(GraphLoop, AStopBeforeTheLoopStartsEndsItAtOnceWithTheSave) {
  ZV24Graph g(clock_, "Loop2", home_.c_str(), 3600, false);
  g.LoadData();
  g.StopLoop();
  EXPECT_TRUE(g.WaitLoopStopped(0));  // never started: no wait
  g.PaintLoop();                      // returns at once
  EXPECT_TRUE(g.LoopStopped);
  // LoadData ran, so the loop's end saved the file.
  EXPECT_TRUE(std::filesystem::exists(File()));
}

TEST_F(GraphLoop, NoSaveBeforeTheFileWasRead) {
  // A run that stops before it read the stored day must not replace it with zeros.
  std::filesystem::create_directories(File().parent_path());
  zvtest::WriteFileBytes(File(), "stored day\n");
  ZV24Graph g(clock_, "Loop3", home_.c_str(), 3600, false);
  // LoadData is never called here.
  g.StopLoop();
  g.PaintLoop();
  EXPECT_FALSE(g.FinalSaveDone());
  EXPECT_EQ(zvtest::ReadFileBytes(File()), "stored day\n");
}

TEST_F(GraphLoop, RepaintsComeFromTheLoopThreadAndTimedPaintsOnlyWhenInitialised) {
  auto bitmap = std::make_unique<CountingBitmap>();
  CountingBitmap* counter = bitmap.get();
  ZV24Graph g(clock_, "Loop4", home_.c_str(), 3600, false, std::move(bitmap));
  ZV24Graph::Geometry geo{};
  // Deserialize hands back the location as 98 and 193 from 100 and 200, and it counts as a data
  // load attempt.
  g.Deserialize(8, 100, 200, 0, 0, geo);  // a 0 x 0 graph skips its paint
  EXPECT_EQ(geo[0], 98);
  EXPECT_EQ(geo[1], 193);
  EXPECT_TRUE(g.DataLoadTried());
  // Initialised plus a settings transfer would paint, but the 0 x 0 bitmap does not exist.
  g.Initialised = true;
  g.TransferSettings();
  EXPECT_EQ(counter->paints, 0);
  // The real size allocates the bitmap, and LocX takes the same 98 as geo[0].
  g.Deserialize(8, 100, 200, kW, kH, geo);
  EXPECT_EQ(g.LocX.load(), 98);
  EXPECT_EQ(counter->w.load(), kW);
  g.TransferSettings();  // no loop yet: paints on the caller's thread
  EXPECT_EQ(counter->paints, 1);

  std::thread loop([&] { g.PaintLoop(); });
  ASSERT_TRUE(zvtest::WaitUntil([&] { return g.LoopRunning.load(); }));
  g.SetStacked(true);  // the loop paints it; this thread does not wait
  // SetStacked only requests the paint, so the test polls for it.
  ASSERT_TRUE(zvtest::WaitUntil([&] { return counter->paints.load() == 2; }));
  {
    // lastThread is read under the same lock the paint took.
    std::lock_guard<std::mutex> lock(counter->m);
    EXPECT_EQ(counter->lastThread, loop.get_id());
  }
  EXPECT_TRUE(g.Settings().SRGStacked);
  // Clearing Initialised blocks timed paints: five seconds later one is due, yet the count stays
  // at 2 through the stop.
  g.Initialised = false;
  clock_.AdvanceSeconds(5);  // due, but not initialised
  g.StopLoop();
  loop.join();
  EXPECT_EQ(counter->paints, 2);
}

}  // namespace
