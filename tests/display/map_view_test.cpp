#include <gtest/gtest.h>

#include <QImage>

#include "core/config_file.h"
#include "core/map_geometry.h"
#include "core/rounding.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/largest_map.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

// A main window with the largest fixed window (map side 800) and every overlay switched off, so that the
// strikes alone are on a black map.
class MapView : public testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("mapview") / "zv.reg"};
  TForm1 form{clock, registry};

  void SetUp() override {
    zvtest::LayOutLargestMap(form);
    form.CFG.DrawRangeRings = form.CFG.DrawAzimuthLines = form.CFG.DrawRingLabels = 0;
    form.CFG.DrawRingLabelsSouth = form.CFG.DrawCenterCross = 0;
    form.CFG.StrikeLegend = 0;
    form.CFG.CloseAlarmVisible = 0;
    for (int i = 0; i < 8; ++i) {
      form.CFG.SymbolShape[i] = 5;  // filled squares: easy to find
      form.CFG.SymbolSize[i] = i < 4 ? 3 : 2;
      form.CFG.SymbolColour[i] = 0x000010u * (i + 1) + 0x400000u;
    }
    for (int i = 0; i < 7; ++i) form.CFG.HistoryColours[i] = 0x00A000u + 0x000011u * i;
    form.CFG.HistoryColoursEnabled = 1;
    for (int i = 0; i < 6; ++i) form.CFG.HistoryBandLimits[i] = (i + 1) * 900;
    form.CFG.StrikePersistence = 7200;
    form.CFG.NewStrikeFlag = 1;
    form.CFG.NewStrikePersistence = 60;
    form.AllocStrikeBuffer(100);
  }

  uint32_t At(int x, int y) const { return ColourOfRgb(form.imgMap->picture.pixel(x, y)); }
  // Rings in 0x00C000 and the 150 km close ring in red.
  void RingsAndCloseRing() {
    form.CFG.DrawRangeRings = 1;
    form.CFG.RingColour = 0x00C000;
    form.CFG.CloseAlarmVisible = 1;
    form.CFG.CloseAlarmRange = 150;
    form.CFG.CloseColour = 0x0000FF;
  }
  // Any white pixel (a label glyph) within a label's reach of a point.
  bool WhiteNear(int cx, int cy) const {
    for (int y = cy - 11; y < cy + 11; ++y) {
      for (int x = cx - 15; x < cx + 15; ++x) {
        if (At(x, y) == 0xFFFFFFu) return true;
      }
    }
    return false;
  }

  void Store(int32_t distance, double bearing, int16_t type, int16_t polarity) {
    ASSERT_TRUE(form.StoreStrike(distance, bearing, type, polarity));
  }
};

TEST_F(MapView, LayoutOfTheLargestWindow) {
  EXPECT_EQ(form.ScreenMode, 2);
  EXPECT_EQ(form.GuiWidth, 1145);
  EXPECT_EQ(form.imgMap->picture.width(), 800);
  EXPECT_EQ(form.imgMap->picture.height(), 800);
  EXPECT_DOUBLE_EQ(form.MapHalfWidth, 400.0);
  EXPECT_EQ(form.MapRect, (IntRect{0, 0, 800, 800}));
  EXPECT_EQ(form.ActivityFrameRect, (FrameRect{812, 8, 320, 320}));
  EXPECT_EQ(form.StatsFrameRect, (FrameRect{812, 428, 320, 375}));
  EXPECT_EQ(form.imgMap->x(), 6);
  EXPECT_DOUBLE_EQ(form.PixelsPerKm, 800 / 1200.0);
}

TEST_F(MapView, WorkAreaTooShortLeavesTheMapAlone) {
  form.CFG.STATIC_SCREENMODE = -1;
  form.getScreenRes(ScreenInfo{1024, 768, 1024, 120, 60, 0});
  EXPECT_EQ(form.ScreenMode, -1);
  form.GuiHeight = 60;  // as the auto window would have it
  form.LayoutMainWindow(false, false);
  EXPECT_EQ(form.imgMap->picture.width(), 800) << "no negative or empty bitmap";
}

TEST_F(MapView, EachClassLandsAtItsPositionWithItsSymbolAndColour) {
  // Map side 800 at 1200 km: 300 km is 100 pixels from the centre (400, 400).
  Store(300, 90, 0, 1);   // -CG, east  -> (500, 400)
  Store(600, 180, 1, 1);  // -IC, south -> (400, 600)
  Store(300, 270, 0, 0);  // +CG, west  -> (300, 400)
  Store(600, 360, 1, 0);  // +IC, north -> x truncates 399.99999999999994 to 399, y 200
  form.drawStrikes(true);
  struct Expect {
    int x, y, s;
    uint32_t colour;
  } expect[] = {{500, 400, 3, form.CFG.SymbolColour[0]},
                {400, 600, 3, form.CFG.SymbolColour[1]},
                {300, 400, 3, form.CFG.SymbolColour[2]},
                {399, 200, 3, form.CFG.SymbolColour[3]}};
  for (const Expect& e : expect) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
    // The filled square covers x - s .. x + s - 1.
    EXPECT_EQ(At(e.x, e.y), e.colour);
    EXPECT_EQ(At(e.x - e.s, e.y - e.s), e.colour);
    EXPECT_EQ(At(e.x + e.s - 1, e.y + e.s - 1), e.colour);
    EXPECT_EQ(At(e.x + e.s, e.y), kBlack);
    EXPECT_EQ(At(e.x, e.y + e.s), kBlack);
    EXPECT_EQ(At(e.x - e.s - 1, e.y), kBlack);
  }
}

TEST_F(MapView, AgeChoosesOldSymbolAndAgeColour) {
  Store(300, 90, 0, 1);   // -CG
  Store(300, 270, 1, 1);  // -IC
  clock.AdvanceSeconds(2000);  // bucket 2 (1800 < age <= 2700), past the recent time
  Store(300, 180, 0, 0);  // +CG, fresh: recent symbol
  form.drawStrikes(true);
  // Only the recent -CG (index 0) keeps its own colour; an old -CG (index 4) takes the age colour.
  EXPECT_EQ(At(500, 400), form.CFG.HistoryColours[2]);
  EXPECT_EQ(At(502, 400), kBlack) << "old symbols are size 2";
  EXPECT_EQ(At(300, 400), form.CFG.HistoryColours[2]);
  EXPECT_EQ(At(400, 500), form.CFG.SymbolColour[2]);
  EXPECT_EQ(At(402, 500), form.CFG.SymbolColour[2]);

  // Past the persistence the strikes are gone at the next redraw.
  clock.AdvanceSeconds(7200 - 2000);
  form.drawStrikes(true);
  EXPECT_EQ(At(500, 400), kBlack);
  EXPECT_EQ(At(300, 400), kBlack);
  EXPECT_EQ(At(400, 500), form.CFG.HistoryColours[5]);  // 5200 s old, an old +CG
}

TEST_F(MapView, NoiseIsSkippedAndTheNewestStrikeIsPlottedAtOnce) {
  form.StoreNoiseRecord();
  Store(300, 90, 0, 0);
  form.drawStrikes(true);
  EXPECT_EQ(At(500, 400), form.CFG.SymbolColour[2]);

  form.PlotNewestStrike(300, -1, form.LastStrikeIndex(), 9, 270.0);
  EXPECT_EQ(At(300, 400), form.CFG.SymbolColour[6]);
}

TEST_F(MapView, BorderStrikeIsNotDrawnButAsksForTheCloseAlarm) {
  form.CFG.CloseAlarmRange = 2000;
  form.CFG.CloseAlarmArmed = 1;
  form.CASingleStrikeEnabled = true;
  Store(1200, 90, 0, 1);  // clamps to x = 799
  form.drawStrikes(true);
  for (int x = 790; x < 800; ++x) EXPECT_EQ(At(x, 400), kBlack) << x;
  EXPECT_TRUE(form.CloseAlarmPending);
}

TEST_F(MapView, DamagedPlotScaleAndRangeCountAsDefaults) {
  form.PlotScale = 0.0;
  form.CFG.MapRange = 150;
  Store(300, 90, 0, 1);
  form.drawStrikes(true);
  EXPECT_EQ(At(500, 400), form.CFG.SymbolColour[0]);
}

TEST_F(MapView, OverlayRingsCrossAndCloseRingAtTheirBoxes) {
  RingsAndCloseRing();
  form.CFG.DrawCenterCross = 1;
  form.CFG.CrossColour = 0x00FFFF;
  form.FirstRingDistance = 300;
  form.RangeRingSpacing = 300;
  form.NumRangeRings = 2;
  form.drawStrikes(true);
  // k = 400 / 1200 px per km: the 300 km ring has radius 100, box (301, 301, 501, 501).
  EXPECT_EQ(At(301, 400), 0x00C000u);
  EXPECT_EQ(At(500, 400), 0x00C000u);
  EXPECT_EQ(At(300, 400), kBlack);
  EXPECT_EQ(At(501, 400), kBlack);
  EXPECT_EQ(At(400, 301), 0x00C000u);
  EXPECT_EQ(At(400, 500), 0x00C000u);
  // The 600 km ring: radius 200, box (201, 201, 601, 601).
  EXPECT_EQ(At(201, 400), 0x00C000u);
  EXPECT_EQ(At(600, 400), 0x00C000u);
  // The close ring: radius RoundToInt(150 / 3) = 50, box (351, 351, 451, 451).
  EXPECT_EQ(At(351, 400), 0x0000FFu);
  EXPECT_EQ(At(450, 400), 0x0000FFu);
  EXPECT_EQ(At(451, 400), kBlack);
  // The cross: (397..403, 400) and (400, 397..403).
  for (int d = -3; d <= 3; ++d) {
    EXPECT_EQ(At(400 + d, 400), 0x00FFFFu) << d;
    EXPECT_EQ(At(400, 400 + d), 0x00FFFFu) << d;
  }
  EXPECT_EQ(At(404, 400), kBlack);
  EXPECT_EQ(At(400, 404), kBlack);
}

TEST_F(MapView, RingLabelsLeaveAGapAtTheNorthPoint) {
  form.CFG.DrawRangeRings = 1;
  form.CFG.DrawRingLabels = 1;
  form.CFG.RingColour = 0x00C000;
  form.CFG.LabelColour = 0xFFFFFF;
  form.CFG.DistanceUnits = 1;  // miles
  form.FirstRingDistance = 300;
  form.NumRangeRings = 1;
  form.drawStrikes(true);
  EXPECT_EQ(At(301, 400), 0x00C000u);
  EXPECT_NE(At(400, 301), 0x00C000u) << "the label sits in the ring's gap";
  EXPECT_TRUE(WhiteNear(400, 301));
}

// A ring's label reads its distance in the chosen unit: the map holds exactly the label's text, drawn in
// the overlay's font centred on the ring's north point. 350 km is 219 mi and 190 nm.
TEST_F(MapView, RingLabelsReadTheDistanceInTheChosenUnit) {
  form.CFG.DrawRingLabels = 1;
  form.CFG.LabelColour = 0xFFFFFF;
  form.FirstRingDistance = 350;
  form.NumRangeRings = 1;
  const struct {
    uint32_t units;
    const char* text;
  } cases[] = {{0, "350"}, {1, "219"}, {2, "190"}};
  for (const auto& c : cases) {
    form.CFG.DistanceUnits = c.units;
    form.drawStrikes(true);
    QImage expected(form.imgMap->picture.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    Canvas label(expected);
    label.brush.style = BrushStyle::Clear;
    label.font = CanvasFont{QStringLiteral("Verdana"), 7, 0xFFFFFF};
    const QString text = QString::fromLatin1(c.text);
    const QSize ext = label.TextExtent(text);
    const int32_t top = TruncToInt(400 - 350 / 3.0 + 1);  // the ring box's top at 1/3 px per km
    label.TextOut(TruncToInt(400 - ext.width() * 0.5), TruncToInt(top - ext.height() * 0.5), text);
    EXPECT_EQ(form.imgMap->picture.convertToFormat(QImage::Format_RGB32), expected) << c.text;
  }
}

TEST_F(MapView, OnlyTheCrossMeansNoCloseRingAndWildRingSettingsAreHeld) {
  form.CFG.DrawCenterCross = 1;
  form.CFG.CloseAlarmVisible = 1;
  form.CFG.CloseAlarmRange = 150;
  form.CFG.CloseColour = 0x0000FF;
  form.drawStrikes(true);
  EXPECT_EQ(At(351, 400), kBlack);

  // A huge ring count and a zero spacing are held at use: 40 rings at 1 km steps, drawn quickly.
  form.CFG.DrawRangeRings = 1;
  form.CFG.RingColour = 0x00C000;
  form.NumRangeRings = 1000000;
  form.RangeRingSpacing = 0;
  form.FirstRingDistance = 300;
  form.drawStrikes(true);
  EXPECT_EQ(At(301, 400), 0x00C000u);
  EXPECT_EQ(At(351, 400), 0x0000FFu) << "the close ring follows the rings";
}

TEST_F(MapView, NoRingsStillTheCloseRingAndSouthLabelsAloneDrawNoRing) {
  RingsAndCloseRing();
  form.NumRangeRings = 0;
  form.drawStrikes(true);
  EXPECT_EQ(At(351, 400), 0x0000FFu);
  form.CFG.CloseAlarmRange = 1200;  // the range itself: drawn, radius 400, box (1, 1, 801, 801)
  form.drawStrikes(true);
  EXPECT_EQ(At(1, 400), 0x0000FFu);
  EXPECT_EQ(At(400, 1), 0x0000FFu);
  form.CFG.CloseAlarmRange = 1300;  // beyond the range: no close ring
  form.drawStrikes(true);
  EXPECT_EQ(At(351, 400), kBlack);

  form.CFG.DrawRangeRings = 0;
  form.CFG.DrawRingLabelsSouth = 1;
  form.CFG.LabelColour = 0xFFFFFF;
  form.NumRangeRings = 1;
  form.FirstRingDistance = 300;
  form.drawStrikes(true);
  EXPECT_EQ(At(301, 400), kBlack) << "no ring";
  EXPECT_TRUE(WhiteNear(400, 301)) << "the label still sits at the north point";
}

TEST_F(MapView, LegendInTheChosenCorner) {
  form.DrawStrikeAgeLegend();
  ASSERT_EQ(form.StrikeLegendBitmap.width(), 245);
  QImage target(500, 500, QImage::Format_RGB32);
  target.fill(Qt::black);
  form.CFG.LegendCorner() = '3';
  form.DrawLegendInCorner(target);
  // The legend's frame starts at its (1, 1).
  EXPECT_EQ(ColourOfRgb(target.pixel(253 + 1, 452 + 1)), 0x808080u);
  EXPECT_EQ(ColourOfRgb(target.pixel(253 + 243, 452 + 44)), 0x808080u);
  EXPECT_EQ(ColourOfRgb(target.pixel(252, 452 + 1)), kBlack);

  form.CFG.HistoryColoursEnabled = 0;
  form.DrawStrikeAgeLegend();
  EXPECT_EQ(form.StrikeLegendBitmap.width(), 145);
}

class RecordingForm : public TForm1 {
 public:
  using TForm1::TForm1;
  std::vector<bool> busyAtOverlay;
  void DrawMapOverlay(uint32_t range) override {
    busyAtOverlay.push_back(MapScaleBusy);
    TForm1::DrawMapOverlay(range);
  }
};

TEST(MapZoom, StepsAndBusyFlag) {
  FakeClock clock;
  RegistryStore registry{zvtest::MakeTempDir("zoom") / "zv.reg"};
  RecordingForm form{clock, registry};
  SetConfigDefaults(form.CFG, form.HOME_DIR);
  form.CFG.STATIC_SCREENMODE = 0;
  form.getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
  form.LayoutMainWindow(false, false);
  form.ApplyRangeState(RangeStateFor(100));
  form.lbZPlusClick();
  EXPECT_EQ(form.CFG.MapRange, 50u);
  EXPECT_EQ(form.RangeStepIndex, 1);
  form.lbZPlusClick();
  EXPECT_EQ(form.CFG.MapRange, 25u);
  EXPECT_EQ(form.RangeStepIndex, 0);
  form.lbZPlusClick();
  EXPECT_EQ(form.CFG.MapRange, 25u);
  ASSERT_EQ(form.busyAtOverlay.size(), 2u);
  EXPECT_TRUE(form.busyAtOverlay[0]) << "set while SetMapScale works";
  EXPECT_FALSE(form.MapScaleBusy);
  form.lbZMinusClick();
  EXPECT_EQ(form.CFG.MapRange, 50u);
  // The crop of the full base map at 50 km.
  const int32_t w = form.imgMap->picture.width();
  EXPECT_EQ(form.MapCropOffset, w / 2 - RoundToInt(50 * 0.5 * w / 1200.0));

  // A redraw while the scale is being set leaves the overlay out.
  form.busyAtOverlay.clear();
  form.MapScaleBusy = true;
  form.drawStrikes(true);
  EXPECT_TRUE(form.busyAtOverlay.empty());
}

}  // namespace

namespace {

TEST_F(MapView, HeadingArrowOfTheSerialDetector) {
  form.CFG.MapRange = 100;  // 400 px for 100 km: the tip is 10 km (40 px) out along the heading
  form.GpsHeading = 90.0f;
  form.CFG.DetectorType = 2;
  form.drawStrikes(false);
  EXPECT_NE(At(420, 400), 0x808080u) << "no arrow while the indicator is off";
  form.HeadingIndicatorOn = true;
  form.drawStrikes(false);
  EXPECT_EQ(At(420, 400), 0x808080u) << "inside the arrow, half way to the tip";
  EXPECT_EQ(At(440, 400), 0x00FF00u) << "the tip's outline";
  EXPECT_EQ(At(445, 400), 0x000000u) << "nothing past the tip";
  EXPECT_EQ(At(380, 400), 0x000000u) << "nothing behind the notch";
  form.CFG.DetectorType = 3;  // another detector never shows it
  form.drawStrikes(false);
  EXPECT_NE(At(420, 400), 0x808080u);
}

TEST_F(MapView, HeadingArrowWingsWrapPastNorth) {
  form.CFG.MapRange = 100;
  form.CFG.DetectorType = 2;
  form.HeadingIndicatorOn = true;
  form.GpsHeading = 350.0f;  // wings at 230 and 110 degrees, 6 km (24 px) out
  form.drawStrikes(false);
  const int32_t w = form.imgMap->picture.width();
  auto point = [&](int32_t km, double bearing) { return PolarToCanvas(km, false, bearing, w, 100, form.PlotScale); };
  const PixelPoint tip = point(10, 350.0), centre = point(0, 0.0);
  EXPECT_EQ(At(tip.x, tip.y), 0x00FF00u);
  for (double wing : {230.0, 110.0}) {
    PixelPoint end = point(6, wing);
    EXPECT_EQ(At(end.x, end.y), 0x00FF00u) << wing;
    // Filled between the tip, the wing and the notch.
    EXPECT_EQ(At((tip.x + end.x + centre.x) / 3, (tip.y + end.y + centre.y) / 3), 0x808080u) << wing;
    PixelPoint beyond = point(8, wing);
    EXPECT_EQ(At(beyond.x, beyond.y), 0x000000u) << wing;
  }
}

}  // namespace
