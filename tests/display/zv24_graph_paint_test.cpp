// The strike-rate graph's picture, read back from its bitmap: panel, texts, curves in the three modes,
// the severe-alarm line and both axes, at the pixels the layout puts them.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/zv24_graph.h"
#include "display/canvas.h"
#include "display/zv24_graph_painter.h"
#include "platform/clock.h"
#include "platform/named_mutex.h"

namespace {

constexpr int kW = 310, kH = 323;
// The layout for that size, and a rate scale of 30.
const double kPl = 0.02 * kW, kPr = 0.88 * kW, kPt = 0.12 * kH, kPb = 0.92 * kH;
const double kDx = (kPr - kPl) / 177, kYs = (kPb - kPt) / 30;
int X(int j) { return static_cast<int>(kPr - j * kDx); }
int Y(double v) { return static_cast<int>(kPb - v * kYs); }

ZV24GraphSettings Colours() {
  ZV24GraphSettings s;
  s.SRGNormDiff = false;
  s.SRG2VCol = 0x0000A0;  // rate labels
  s.SRG2TCol = 0x00A000;  // time labels
  s.SRG2ACol = 0x303030;  // severe line
  s.SRG2ALblCol = 0xA00000;
  s.SRG2ALineCol = 0xFFFF00;  // total
  s.SRG2CLineCol = 0x00FFFF;  // close
  s.SRG2BaseLineCol = 0x808080;
  s.SRG2CGP = 0x0000FF;
  s.SRG2CGN = 0x00FF00;
  s.SRG2ICP = 0xFF0000;
  s.SRG2ICN = 0xFF00FF;
  s.SRG2Noise = 0x404080;
  return s;
}

class GraphPaint : public ::testing::Test {
 protected:
  FakeClock clock_{LocalTime{2026, 6, 15, 12, 0, 0, 0}};
  ZV24Graph g_{clock_, "Paint", nullptr, 3600, true, MakeGraphBitmap()};
  ZV24GraphSettings s_ = Colours();

  void SetUp() override {
    g_.SetClock(43200);
    ZV24Graph::Geometry geo{};
    geo[0] = 10, geo[1] = 20, geo[4] = kW, geo[5] = kH;
    g_.ResizeBitmap(8, geo);
  }
  void Put(int j, int code, int value) {
    g_.SetClock(43200 - 20 * (j + 1));
    g_.SetChannelValue(code, value, 0);
    g_.SetClock(43200);
  }
  QImage Paint() {
    g_.SetSettings(s_);
    g_.PaintGraph();
    return static_cast<GraphBitmap*>(g_.PaintBitmap())->Snapshot();
  }
  static uint32_t At(const QImage& img, int x, int y) { return ColourOfRgb(img.pixel(x, y)); }
  static int Count(const QImage& img, int l, int t, int r, int b, uint32_t colour) {
    int n = 0;
    for (int y = std::max(t, 0); y < std::min(b, img.height()); ++y)
      for (int x = std::max(l, 0); x < std::min(r, img.width()); ++x) n += At(img, x, y) == colour;
    return n;
  }
};

TEST_F(GraphPaint, EmptyGraphHasPanelTextsAndBothAxes) {
  QImage img = Paint();
  ASSERT_EQ(img.size(), QSize(kW, kH));
  const int pl = static_cast<int>(kPl), pr = static_cast<int>(kPr), pb = static_cast<int>(kPb);
  EXPECT_EQ(At(img, 100, 150), 0x000000u);
  // Title in silver at the left, caption in white from a quarter of the width on, above the plot.
  EXPECT_GT(Count(img, 0, 0, kW / 4 + 15, static_cast<int>(0.08 * kH), 0xC0C0C0), 10);
  EXPECT_GT(Count(img, kW / 4 + 15, 0, kW, static_cast<int>(0.08 * kH), 0xFFFFFF), 10);
  // The time baseline ends one short of the right edge, where the rate axis runs from top to bottom.
  for (int x = pl; x < pr; ++x) ASSERT_EQ(At(img, x, pb), 0x808080u) << x;
  for (int y = static_cast<int>(kPt); y < pb; ++y) ASSERT_EQ(At(img, pr, y), 0x808080u) << y;
  // Time ticks reach two pixels below the baseline every sixth of the plot; none between.
  const double tick = (kPr - kPl) / 6;
  EXPECT_EQ(At(img, pl, pb + 1), 0x808080u);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(At(img, static_cast<int>(std::floor(kPl + i * tick)), pb + 1), 0x808080u) << i;
  EXPECT_EQ(At(img, static_cast<int>(kPl + tick / 2), pb + 1), 0x000000u);
  // Seven time labels, 60 at the left down to 0 at the right, in the time colour below the ticks.
  for (int i = 0; i <= 6; ++i) {
    const int x = static_cast<int>(std::floor(kPl + i * tick));
    EXPECT_GT(Count(img, x - 2, pb + 4, x + 14, kH, 0x00A000), 0) << i;
  }
  EXPECT_GT(Count(img, pr + 10, pb + 4, kW, kH, 0x00A000), 0);  // "min"
  // Rate axis of 30: labelled ticks at 30, 20, 10 (from four left of the axis), short ones at 25, 15, 5.
  for (int v : {30, 20, 10}) {
    EXPECT_EQ(At(img, pr - 4, Y(v)), 0x808080u) << v;
    EXPECT_GT(Count(img, pr + 4, Y(v) - 8, kW, Y(v) + 8, 0x0000A0), 0) << v;
  }
  for (int v : {25, 15, 5}) {
    EXPECT_EQ(At(img, pr - 4, Y(v)), 0x000000u) << v;
    EXPECT_EQ(At(img, pr - 2, Y(v)), 0x808080u) << v;
    EXPECT_EQ(Count(img, pr + 4, Y(v) - 2, kW, Y(v) + 3, 0x0000A0), 0) << v;
  }
  EXPECT_EQ(Count(img, pr + 1, pb - 5, kW, pb + 1, 0x0000A0), 0);  // no label at 0
}

TEST_F(GraphPaint, PlainCurvesCloseUnderTotalAndClassesOnlyWithNormDiff) {
  Put(10, ZV24Graph::kCodeAll, 29);
  Put(20, ZV24Graph::kCodeClose, 15);
  Put(30, 0, 12);  // +CG above the total of its bucket (0): limited to it
  Put(50, ZV24Graph::kCodeNoise, 20);
  QImage img = Paint();
  EXPECT_EQ(At(img, X(10), Y(29)), 0xFFFF00u);  // the peak of the total
  EXPECT_EQ(At(img, X(20), Y(15)), 0x00FFFFu);  // close
  EXPECT_EQ(At(img, X(50), Y(20)), 0x000000u);  // noise not shown
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0x0000FF), 0);

  s_.SRGShowNoise = true;
  s_.SRGNormDiff = true;
  img = Paint();
  EXPECT_EQ(At(img, X(50), Y(20)), 0x404080u);
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0x0000FF), 0);  // on the baseline, under the total
  Put(60, 0, 6);
  Put(60, ZV24Graph::kCodeAll, 20);
  img = Paint();
  EXPECT_GT(Count(img, X(61), Y(7), X(59) + 1, Y(0), 0x0000FF), 0);
  EXPECT_EQ(At(img, X(60), Y(20)), 0xFFFF00u);
}

TEST_F(GraphPaint, StackedCurvesAreCumulativeWithoutTotalCloseOrNoise) {
  Put(10, ZV24Graph::kCodeAll, 29);
  Put(20, ZV24Graph::kCodeClose, 15);
  for (int c = 0; c < 4; ++c) Put(40, c, 5);
  Put(60, 0, 8);  // +CG alone: every later sum runs through the same point, the last one on top
  s_.SRGStacked = true;
  s_.SRGShowNoise = true;
  QImage img = Paint();
  EXPECT_EQ(At(img, X(40), Y(20)), 0xFF00FFu);  // the sum of all four
  EXPECT_EQ(At(img, X(60), Y(8)), 0xFF00FFu);
  for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u})
    EXPECT_GT(Count(img, X(42), Y(20), X(38) + 1, Y(0), c), 0) << c;
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0xFFFF00), 0);
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0x00FFFF), 0);
  EXPECT_EQ(At(img, X(10), Y(29)), 0x000000u);
}

TEST_F(GraphPaint, SmoothedPeakIsLoweredAndTheCaptionSaysSo) {
  Put(10, ZV24Graph::kCodeAll, 29);
  g_.SetSmoothing(true);
  s_.SRGSmooth = true;
  QImage img = Paint();
  EXPECT_EQ(g_.SpanCaption(), "60 min smoothed");
  EXPECT_EQ(At(img, X(10), Y(29)), 0x000000u);
  // The flattened peak still rises above the baseline in its column.
  EXPECT_GT(Count(img, X(10), Y(28), X(10) + 1, static_cast<int>(kPb) - 2, 0xFFFF00), 0);
  EXPECT_GT(Count(img, X(12), Y(30), X(8) + 1, static_cast<int>(kPb) - 2, 0xFFFF00), 10);
}

TEST_F(GraphPaint, SevereAlarmLineAndLabel) {
  s_.SevereAlarmVisible = true;
  s_.SRGTrigLabel = false;
  s_.SevereAlarmLevel = 20;
  QImage img = Paint();
  const int y = Y(20);
  const int dots = Count(img, 0, y, kW, y + 1, 0x303030);
  EXPECT_GT(dots, 60);  // dotted: about every other pixel of the plot width
  EXPECT_LT(dots, static_cast<int>(kPr - kPl) - 60);
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0xA00000), 0);

  s_.SRGTrigLabel = true;
  img = Paint();
  EXPECT_GT(Count(img, static_cast<int>(kPl), y - 10, kW / 2, y + 10, 0xA00000), 5);

  s_.SevereAlarmLevel = 0;  // on the baseline: the label sits on top of it
  img = Paint();
  EXPECT_GT(Count(img, static_cast<int>(kPl), static_cast<int>(kPb) - 20, kW / 2, static_cast<int>(kPb), 0xA00000), 5);
  EXPECT_EQ(Count(img, 0, static_cast<int>(kPb) + 1, kW, kH, 0xA00000), 0);

  s_.SevereAlarmLevel = 40;  // above the plot: neither line nor label
  img = Paint();
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0x303030), 0);
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0xA00000), 0);
}

TEST_F(GraphPaint, BusyPaintLockLeavesTitleOnlyAndBusyCanvasSkipsTheCopy) {
  std::atomic<bool> held{false}, release{false};
  std::thread other([&] {
    NamedMutexLock lock(g_.LockName, 0);
    held = lock.Locked();
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  QImage img = Paint();
  release = true;
  other.join();
  EXPECT_GT(Count(img, 0, 0, kW, static_cast<int>(0.08 * kH), 0xC0C0C0), 10);
  EXPECT_EQ(Count(img, 0, static_cast<int>(kPt), kW, kH, 0x808080), 0);
  img = Paint();  // the next paint draws everything again
  EXPECT_GT(Count(img, 0, static_cast<int>(kPt), kW, kH, 0x808080), 100);

  // The window's copy lands at the graph's place; with the canvas locked it is skipped at once.
  QImage window(400, 400, QImage::Format_RGB32);
  window.fill(Qt::white);
  {
    Canvas c(window);
    std::lock_guard<std::mutex> busy(static_cast<GraphBitmap*>(g_.PaintBitmap())->CanvasLock());
    std::thread copier([&] { EXPECT_TRUE(g_.CopyTo(c)); });
    copier.join();
  }
  EXPECT_EQ(At(window, 10 + 100, 20 + 150), 0xFFFFFFu);
  {
    Canvas c(window);
    EXPECT_TRUE(g_.CopyTo(c));
  }
  EXPECT_EQ(At(window, 10 + 100, 20 + 150), 0x000000u);
  EXPECT_EQ(At(window, 9, 20), 0xFFFFFFu);
  EXPECT_EQ(At(window, 10 + static_cast<int>(kPl), 20 + static_cast<int>(kPb)), 0x808080u);
}

TEST_F(GraphPaint, ZeroSizedGraphPaintsAndCopiesNothing) {
  ZV24Graph::Geometry geo{};
  g_.ResizeBitmap(8, geo);
  QImage img = Paint();
  EXPECT_TRUE(img.isNull());
  EXPECT_FALSE(g_.PaintBitmap()->Exists());
  QImage window(50, 50, QImage::Format_RGB32);
  window.fill(Qt::white);
  Canvas c(window);
  EXPECT_TRUE(g_.CopyTo(c));
  EXPECT_EQ(At(window, 0, 0), 0xFFFFFFu);
}

}  // namespace

namespace {

// Rates of billions (a damaged or hostile data file): the paint is bounded by the picture, not by the
// values, and a stop makes a paint in progress give up.
TEST_F(GraphPaint, RatesOfBillionsPaintWithinThePictureAndAStopAbandonsThePaint) {
  for (int j = 0; j < 180; ++j) {
    for (int code : {0, 1, 2, 3, ZV24Graph::kCodeAll, ZV24Graph::kCodeClose, ZV24Graph::kCodeNoise})
      Put(j, code, INT32_MAX);
  }
  auto bounded = [this](const ZV24GraphSettings& s) {
    s_ = s;
    std::atomic<bool> done{false};
    QImage img;
    std::thread painter([&] {
      img = Paint();
      done = true;
    });
    for (int waited = 0; waited < 60000 && !done; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool inTime = done;
    if (!inTime) g_.StopLoop();
    painter.join();
    EXPECT_TRUE(inTime) << "the paint is bounded by the values";
    return img;
  };
  const int pr = static_cast<int>(kPr), pt = static_cast<int>(kPt), pb = static_cast<int>(kPb);
  QImage img = bounded(Colours());
  // The total fills the plot to its top; the rate axis carries labels along its height.
  EXPECT_EQ(At(img, X(50), pt), 0xFFFF00u);
  EXPECT_GT(Count(img, pr + 4, pt - 8, kW, pt + 8, 0x0000A0), 0);
  EXPECT_GT(Count(img, pr + 4, (pt + pb) / 2, kW, pb, 0x0000A0), 0);

  // Stacked classes far above a zero total reach far outside the picture: the lines are cut, not walked.
  for (int j = 0; j < 180; ++j) {
    Put(j, ZV24Graph::kCodeAll, 0);
    if (j % 2 == 0)
      for (int code : {0, 1, 2, 3}) Put(j, code, 0);
  }
  ZV24GraphSettings stacked = Colours();
  stacked.SRGStacked = true;
  img = bounded(stacked);
  EXPECT_GT(Count(img, 0, pt, pr, pb, 0xFF00FF), 0);

  // After a stop nobody waits for the picture: the curves are left out.
  g_.StopLoop();
  img = Paint();
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0xFF00FF), 0);
  EXPECT_EQ(Count(img, 0, 0, kW, kH, 0xFFFF00), 0);
}

}  // namespace
