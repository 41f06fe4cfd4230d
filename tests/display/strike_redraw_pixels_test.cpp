// The fast full redraw (stamped symbols, kept pixels, one clock reading) against the drawing it replaced,
// kept here as the reference: every strike plotted on its own with renderSymbol, its age read from the
// clock and its pixel worked out afresh. Both run on the same window in the same test, and every pixel
// of the map must come out the same.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "core/bearing.h"
#include "core/config_file.h"
#include "core/map_geometry.h"
#include "core/strike_plot.h"
#include "core/time_helpers.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/symbol_renderer.h"
#include "display/symbol_stamps.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/largest_map.h"
#include "tests/support/test_env.h"

namespace {

// The pixel of a strike as the one-strike plot always worked it out.
PixelPoint ReferencePixel(int32_t distanceKm, double bearingDeg, int32_t width, double mapHalfWidth, uint32_t range,
                          double plotScale) {
  const double k = static_cast<double>(width) / SanitizeMapRange(range) * SafePlotScale(plotScale);
  const double r = std::max(0.0, distanceKm * k);
  if (r == 0.0) return {static_cast<int32_t>(std::trunc(mapHalfWidth)), static_cast<int32_t>(std::trunc(mapHalfWidth))};
  const double h = r * 0.5;
  const double b = bearingDeg * (std::numbers::pi / 180.0);
  auto clamp = [width](double v) { return std::clamp(static_cast<int32_t>(std::trunc(v)), 1, std::max(1, width - 1)); };
  return {clamp(mapHalfWidth + std::sin(b) * h), clamp(mapHalfWidth - std::cos(b) * h)};
}

// The redraw as it was: background, every ring record plotted on its own, cells, overlay. Returns whether
// a plotted strike asked for the close alarm.
bool ReferenceRedraw(TForm1& form) {
  form.BlitBackground();
  bool closeAlarm = false;
  QImage& picture = form.imgMap->picture;
  {
    Canvas c(picture);
    for (form.RewindReadIndex(); form.HasUnreadStrikes(); form.NextReadIndex()) {
      const int32_t index = form.StrikeRingReadCursor;
      const StrikeRecord& r = form.StrikeRing[static_cast<size_t>(index)];
      if (r.BearingMeasured == -1.0) continue;
      const uint32_t age = StrikeAgeSeconds(form.clock, r.Tstamp, r.Day, r.Month, r.Year);
      const bool correlated = form.StrikeCorrelated[static_cast<size_t>(index)] != 0;
      const StrikePlotChoice choice = ChooseStrikePlot(r, age, correlated, form.CFG, form);
      if (!choice.plot || r.BearingCorrected == -1.0 || r.DistanceCorrected <= 0) continue;
      const double bearing = RotateBearingBy(r.BearingCorrected, form.CFG.AntennaAlignment, form.CFG.XYSwap);
      const PixelPoint p = ReferencePixel(r.DistanceCorrected, bearing, c.Width(), form.MapHalfWidth,
                                          form.CFG.MapRange, form.PlotScale);
      const int32_t symbol = SymbolIndexOf(r.StrikeType, r.Polarity, choice.recentMarker == kOldStrikeMarker);
      const int32_t w = c.Width();
      if (p.x > 1 && p.x < w - 1 && p.y > 1 && p.y < w - 1) renderSymbol(&c, form.CFG, p.x, p.y, symbol, choice.bucket, false);
      closeAlarm = closeAlarm || StrikeRequestsCloseAlarm(r.DistanceCorrected, symbol, r.StrikeType != 1, form.CFG, form);
    }
  }
  form.DrawCellIdents(form.Tracker.get(), TimeOfDay(form.clock, false));
  form.DrawMapOverlay(form.MapRangeKm());
  return closeAlarm;
}

// Map side 800 with the default overlay (rings, labels, azimuth lines, cross, legend) and age colours.
class StrikeRedrawPixels : public testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 7, 15, 1, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("redrawpixels") / "zv.reg"};
  TForm1 form{clock, registry};

  void SetUp() override {
    zvtest::LayOutLargestMap(form);
    form.CFG.StrikeLegend = 1;
    form.CFG.HistoryColoursEnabled = 1;
    for (int i = 0; i < 6; ++i) form.CFG.HistoryBandLimits[i] = (i + 1) * 900;
    for (int i = 0; i < 7; ++i) form.CFG.HistoryColours[i] = 0x1030F0u + 0x221100u * static_cast<uint32_t>(i);
    for (int i = 0; i < 8; ++i) form.CFG.SymbolColour[i] = 0x2050A0u + 0x0B1305u * static_cast<uint32_t>(i);
    form.CFG.StrikePersistence = 7000;
    form.CFG.NewStrikeFlag = 1;
    form.CFG.NewStrikePersistence = 300;
    form.CFG.CloseAlarmRange = 40;
    form.CFG.CloseAlarmArmed = 1;
    form.CASingleStrikeEnabled = true;
    form.DrawStrikeAgeLegend();
    StoreStrikes();
  }

  // 600 strikes of every class over the last two hours and a quarter, from before midnight (yesterday's
  // date) up to now, all over the map: near the centre, out to the clamped border, and overlapping.
  void StoreStrikes() {
    form.AllocStrikeBuffer(700);
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> bearing(0.0, 360.0);
    std::uniform_int_distribution<int32_t> distance(1, 1250);
    clock.AdvanceSeconds(-8100);
    for (int i = 0; i < 600; ++i) {
      const int c = i % 4;
      const int32_t d = i % 50 == 0 ? 1195 + i % 7 : distance(rng);
      ASSERT_TRUE(form.StoreStrike(d, bearing(rng), static_cast<int16_t>(c / 2), static_cast<int16_t>(c % 2)));
      clock.AdvanceMs(13500);
    }
    clock.SetTime(1, 0, 0);
  }

  // Redraws with the program's redraw and with the reference, and counts the pixels that differ.
  int64_t Differences() {
    form.CloseAlarmPending = false;
    form.drawStrikes(true);
    const QImage fast = form.imgMap->picture.copy();
    const bool fastAlarm = form.CloseAlarmPending;
    const bool referenceAlarm = ReferenceRedraw(form);
    EXPECT_EQ(fastAlarm, referenceAlarm);
    const QImage& reference = form.imgMap->picture;
    EXPECT_EQ(fast.size(), reference.size());
    int64_t differ = 0;
    for (int y = 0; y < fast.height(); ++y) {
      for (int x = 0; x < fast.width(); ++x) differ += fast.pixel(x, y) != reference.pixel(x, y);
    }
    return differ;
  }
};

// Every shape number (and the out-of-range ones that draw a square), each size, on every class and age.
TEST_F(StrikeRedrawPixels, EveryShapeAndSizeMatchesTheReference) {
  const uint16_t extra[] = {29, 200, 65535};
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 8; ++i) {
      const int n = round * 8 + i;
      form.CFG.SymbolShape[i] = static_cast<uint16_t>(n < 29 ? n : extra[(n - 29) % 3]);
      form.CFG.SymbolSize[i] = static_cast<uint16_t>(1 + (n * 3) % 9);  // 1..9, 9 held to 8
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(Differences(), 0);
  }
}

// The redraw keeps pixels and stamps between calls: a change of range, rotation, scale or colour, and the
// strikes growing older, must all show as the reference draws them.
TEST_F(StrikeRedrawPixels, ChangesBetweenRedrawsMatchTheReference) {
  EXPECT_EQ(Differences(), 0);
  const QImage before = form.imgMap->picture.copy();

  // Ten minutes on: strikes cross from one age colour to the next, recent ones turn old.
  clock.AdvanceSeconds(600);
  EXPECT_EQ(Differences(), 0);
  EXPECT_NE(form.imgMap->picture, before);

  form.CFG.HistoryColours[3] = 0x00FF00;
  form.CFG.SymbolShape[5] = 7;
  form.CFG.SymbolSize[5] = 4;
  EXPECT_EQ(Differences(), 0);
  form.CFG.MapRange = 600;
  EXPECT_EQ(Differences(), 0);
  form.CFG.AntennaAlignment = -30;
  form.CFG.XYSwap = 180;
  EXPECT_EQ(Differences(), 0);
  form.PlotScale = 1.5;
  EXPECT_EQ(Differences(), 0);
  // A strike overwritten in its ring slot by a new one elsewhere.
  ASSERT_TRUE(form.StoreStrike(200, 45.0, 0, 1));
  EXPECT_EQ(Differences(), 0);
}

}  // namespace
