#include "core/map_geometry.h"

#include "core/bearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ScreenCase {
  int32_t screenWidth, screenHeight, staticMode;
  int32_t effective, guiWidth, guiHeight;
  int16_t screenMode;
  int32_t fontDelta;
  bool limited;
};

TEST(MapScreenMode, ChoosesWindowSizeFromScreenAndSetting) {
  // Work areas are 40 pixels shorter than the screen (a panel); the window chrome is 50 pixels.
  const ScreenCase cases[] = {
      // The fixed mode equal to the screen's own class runs in the auto window, sized to the work area.
      {1024, 768, 1, -1, 1024, 728, 1, 0, true},
      {1024, 768, 0, 0, 795, 550, 0, -1, false},
      {1024, 768, -1, -1, 1024, 728, 1, 0, false},
      // Wide screens get the 1145 x 810 window where it fits the work area.
      {1920, 1080, -1, 2, 1145, 810, 2, 1, false},
      {1366, 768, -1, -1, 1366, 728, 2, 1, false},
      {1366, 768, 2, -1, 1366, 728, 2, 1, true},
      {800, 600, -1, -1, 800, 560, 0, -1, false},
      // A fixed mode wider than the screen falls back to the auto window.
      {640, 480, 2, -1, 640, 440, 0, -1, true},
      {600, 480, -1, -1, 600, 440, -1, 0, true},
      // Unknown modes take the middle size.
      {1280, 1024, 7, 7, 1020, 700, 1, 0, false},
  };
  for (const ScreenCase& c : cases) {
    ScreenInfo s{c.screenWidth, c.screenHeight, c.screenWidth, c.screenHeight - 40, 50, 0};
    ScreenChoice r = ChooseScreenMode(s, c.staticMode);
    SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight << " mode " << c.staticMode);
    EXPECT_EQ(r.EffectiveScreenMode, c.effective);
    EXPECT_EQ(r.GuiWidth, c.guiWidth);
    EXPECT_EQ(r.GuiHeight, c.guiHeight);
    EXPECT_EQ(r.ScreenMode, c.screenMode);
    EXPECT_EQ(r.fontDelta, c.fontDelta);
    EXPECT_EQ(r.limited, c.limited);
  }
}

TEST(MapScreenMode, WorkAreaTooShortForTheMapIsRefused) {
  ScreenInfo s{1024, 768, 1024, 150, 60, 0};
  ScreenChoice r = ChooseScreenMode(s, -1);
  EXPECT_TRUE(r.mapTooShort);
  EXPECT_EQ(r.ScreenMode, -1);
  // A fixed window brings its own height and is not affected.
  EXPECT_EQ(ChooseScreenMode(s, 0).ScreenMode, 0);

  LayoutInput in;
  in.EffectiveScreenMode = -1;
  in.clientHeight = 40;
  in.GuiWidth = 1024;
  in.GuiHeight = 768;
  MainLayout l = ComputeMainLayout(in);
  EXPECT_FALSE(l.valid);
  EXPECT_EQ(l.mapSide, 0);
}

TEST(MapLayout, FramesOfTheLargestFixedWindow) {
  LayoutInput in;
  in.EffectiveScreenMode = 2;
  in.GuiWidth = 1145;
  in.GuiHeight = 810;
  in.ScreenMode = 2;
  in.clientHeight = 999;  // ignored in a fixed mode
  in.labelHeight = 13;
  in.clockHeight = 20;
  in.menuBarHeight = 20;
  in.captionHeight = 22;
  MainLayout l = ComputeMainLayout(in);
  ASSERT_TRUE(l.valid);
  EXPECT_EQ(l.mapSide, 800);
  EXPECT_EQ(l.labelColumnX, 821);
  EXPECT_EQ(l.frameWidth, 320);  // trunc(345 - 21.755 - 3)
  EXPECT_EQ(l.ActivityFrameRect, (FrameRect{812, 8, 320, 320}));
  EXPECT_EQ(l.SystemFrameRect, (FrameRect{812, 333, 320, 90}));
  EXPECT_EQ(l.StatsFrameRect, (FrameRect{812, 428, 320, 375}));
  EXPECT_EQ(l.distributionBlock, (FrameRect{821, 8 + 320 - 112 + 5, 310, 112}));
  EXPECT_EQ(l.rowStep, 19);
  EXPECT_EQ(l.firstRowTop, 338 + 20 + 5 + 15);
  EXPECT_EQ(l.peakRowTop, 438 + 19 + 3);
  EXPECT_EQ(l.GraphRect, (FrameRect{818, 460 + 26, 310, 375 - 52}));
  EXPECT_EQ(l.subPanelWidth, 80);
  EXPECT_EQ(l.subPanelGap, 345 / 12);
  EXPECT_EQ(l.subPanelTop, 8 + 38 + 18);
  EXPECT_EQ(l.windowWidth, 800 + 320 + 24);
  EXPECT_EQ(l.windowHeight, 800 + 18 + 20 + 22);
}

TEST(MapLayout, SmallClassAutoWindowUsesClientHeight) {
  LayoutInput in;
  in.EffectiveScreenMode = -1;
  in.GuiWidth = 800;
  in.GuiHeight = 600;
  in.ScreenMode = 0;
  in.clientHeight = 520;
  MainLayout l = ComputeMainLayout(in);
  ASSERT_TRUE(l.valid);
  EXPECT_EQ(l.mapSide, 510);
  EXPECT_EQ(l.subPanelTop, 8 + 38);
  EXPECT_EQ(l.subPanelGap, 290 / 14);
  EXPECT_EQ(l.rowStep, in.labelHeight + 2);
}

TEST(MapFonts, DeltaAdaptsEverySize) {
  FontSizes small = AdaptFontSizes(-1, 20, 8);
  EXPECT_EQ(small.IndicatorsFontSize, 7);
  EXPECT_EQ(small.CountersFontSize, 14);
  EXPECT_EQ(small.TotalsFontSize, 7);
  EXPECT_EQ(small.LabelFontSize, 7);
  FontSizes large = AdaptFontSizes(1, 20, 8);
  EXPECT_EQ(large.CountersFontSize, 21);
  EXPECT_EQ(large.LabelFontSize, 9);
}

TEST(MapRangeSteps, ZoomWalksTheFourteenSteps) {
  RangeState s = RangeStateFor(100);
  EXPECT_EQ(s.RangeStepIndex, 2);
  EXPECT_EQ(s.RangeRingIndex, 0);
  ASSERT_TRUE(ZoomIn(s));
  EXPECT_EQ(s.MapRange, 50u);
  EXPECT_EQ(s.RangeStepIndex, 1);
  ASSERT_TRUE(ZoomIn(s));
  EXPECT_EQ(s.MapRange, 25u);
  EXPECT_EQ(s.RangeStepIndex, 0);
  EXPECT_FALSE(ZoomIn(s));
  EXPECT_EQ(s.MapRange, 25u);
  EXPECT_EQ(s.RangeStepIndex, 0);

  // Out all the way: each step matches what the range menu gives that range.
  while (ZoomOut(s)) {
    RangeState menu = RangeStateFor(s.MapRange);
    EXPECT_EQ(s.RangeStepIndex, menu.RangeStepIndex) << s.MapRange;
    EXPECT_EQ(s.RangeRingIndex, menu.RangeRingIndex) << s.MapRange;
    EXPECT_EQ(kRangeSteps[s.RangeStepIndex], s.MapRange);
  }
  EXPECT_EQ(s.MapRange, 1200u);
  EXPECT_EQ(s.RangeStepIndex, 13);
  EXPECT_EQ(s.RangeRingIndex, 11);
}

TEST(MapRangeSteps, RangeFromFileCountsAs1200UnlessAStep) {
  EXPECT_EQ(SanitizeMapRange(600), 600u);
  EXPECT_EQ(SanitizeMapRange(25), 25u);
  for (uint32_t bad : {0u, 1u, 150u, 1300u, 0xFFFFFFFFu}) {
    EXPECT_EQ(SanitizeMapRange(bad), 1200u) << bad;
    EXPECT_EQ(RangeStateFor(bad).RangeStepIndex, 13) << bad;
  }
}

TEST(MapRangeSteps, AutoZoomTarget) {
  EXPECT_EQ(AutoZoomTarget(10, 25, 1200), 25);
  EXPECT_EQ(AutoZoomTarget(40, 25, 1200), 50);
  EXPECT_EQ(AutoZoomTarget(349, 25, 1200), 300);
  EXPECT_EQ(AutoZoomTarget(350, 25, 1200), 400);
  EXPECT_EQ(AutoZoomTarget(40, 100, 1200), 100);
  EXPECT_EQ(AutoZoomTarget(5000, 100, 800), 800);
}

TEST(MapSettings, ValuesThatDriveLoopsAreClamped) {
  EXPECT_EQ(SafeNumRangeRings(-5), 0);
  EXPECT_EQ(SafeNumRangeRings(15), 15);
  EXPECT_EQ(SafeNumRangeRings(100000), 40);
  EXPECT_EQ(SafeRangeRingSpacing(0), 1);
  EXPECT_EQ(SafeRangeRingSpacing(-150), 1);
  EXPECT_EQ(SafeRangeRingSpacing(150), 150);
  EXPECT_EQ(SafePlotScale(0.0), 1.0);
  EXPECT_EQ(SafePlotScale(-2.0), 1.0);
  EXPECT_EQ(SafePlotScale(std::numeric_limits<double>::quiet_NaN()), 1.0);
  EXPECT_EQ(SafePlotScale(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_EQ(SafePlotScale(1.5), 1.5);
}

TEST(MapBearing, RotateBearingWrapsAndKeeps360) {
  EXPECT_DOUBLE_EQ(RotateBearingBy(20, -30, 180), 170);
  EXPECT_DOUBLE_EQ(RotateBearingBy(250, -30, 180), 40);
  EXPECT_DOUBLE_EQ(RotateBearingBy(10, 0, 0), 10);
  EXPECT_DOUBLE_EQ(RotateBearingBy(360, 0, 0), 360);
  EXPECT_DOUBLE_EQ(RotateBearingBy(180, 0, 180), 360);
  EXPECT_DOUBLE_EQ(RotateBearingBy(10, -30, 0), 340);
  double odd = RotateBearingBy(10, 0, 4000000000u);
  EXPECT_GE(odd, 0.0);
  EXPECT_LE(odd, 360.0);
}

TEST(MapPolar, StrikeAndCanvasMappingsAtTheirPoints) {
  // Right edge: clamped to W - 1.
  EXPECT_EQ(StrikePlotPosition(1200, 90, 600, 300, 1200, 1.0), (PixelPoint{599, 300}));
  EXPECT_EQ(PolarToCanvas(1200, true, 90, 600, 1200, 1.0), (PixelPoint{599, 300}));
  // Distance 0 is the centre.
  EXPECT_EQ(StrikePlotPosition(0, 45, 600, 300, 1200, 1.0), (PixelPoint{300, 300}));
  EXPECT_EQ(PolarToCanvas(0, true, 45, 600, 1200, 1.0), (PixelPoint{300, 300}));
  // 45 degrees halfway out: truncation against rounding differs by a pixel in y.
  EXPECT_EQ(StrikePlotPosition(600, 45, 600, 300, 1200, 1.0), (PixelPoint{406, 193}));
  EXPECT_EQ(PolarToCanvas(600, true, 45, 600, 1200, 1.0), (PixelPoint{406, 194}));
  // An odd width: the strike centre is W div 2, the canvas centre W x 0.5.
  EXPECT_EQ(StrikePlotPosition(100, 180, 601, 300, 1200, 1.0), (PixelPoint{300, 325}));
  EXPECT_EQ(PolarToCanvas(100, true, 180, 601, 1200, 1.0), (PixelPoint{301, 326}));
  // PlotScale stretches the strike radius; the canvas mapping may leave it out.
  EXPECT_EQ(StrikePlotPosition(300, 270, 600, 300, 1200, 2.0), (PixelPoint{150, 300}));
  EXPECT_EQ(PolarToCanvas(300, false, 270, 600, 1200, 2.0), (PixelPoint{225, 300}));
  EXPECT_EQ(PolarToCanvas(300, true, 270, 600, 1200, 2.0), (PixelPoint{150, 300}));
  // Range 300 km: 300 km north reaches the top edge.
  EXPECT_EQ(StrikePlotPosition(300, 360, 600, 300, 300, 1.0), (PixelPoint{299, 1}));  // sin(2 pi) is just below 0
  // A damaged range or scale never divides by zero.
  EXPECT_EQ(StrikePlotPosition(600, 90, 600, 300, 0, std::nan("")), (PixelPoint{450, 300}));
}

TEST(MapOverlayLabels, UnitsOfTheRingLabels) {
  EXPECT_EQ(RingLabelValue(50, 0), 50);
  EXPECT_EQ(RingLabelValue(50, 1), 31);
  EXPECT_EQ(RingLabelValue(50, 2), 27);
  EXPECT_EQ(RingLabelValue(200, 1), 125);
  EXPECT_EQ(RingLabelValue(50, 9), 50);
}

TEST(MapScale, CropAndPixelsPerKm) {
  EXPECT_DOUBLE_EQ(BasePixelsPerKm(800, 600, false), 800 / 1200.0);
  EXPECT_DOUBLE_EQ(BasePixelsPerKm(800, 600, true), 800 / 600.0);
  EXPECT_DOUBLE_EQ(BasePixelsPerKm(800, 700, true), 800 / 1200.0);
  EXPECT_EQ(MapCropOffsetFor(800, 1200, BasePixelsPerKm(800, 1200, false)), 0);
  EXPECT_EQ(MapCropOffsetFor(800, 600, BasePixelsPerKm(800, 600, false)), 200);
  // The medium map at 600 km is shown whole.
  EXPECT_EQ(MapCropOffsetFor(800, 600, BasePixelsPerKm(800, 600, true)), 0);
  EXPECT_EQ(MapCropOffsetFor(800, 25, BasePixelsPerKm(800, 25, false)), 392);

  CropRects c = MapViewCrop(800, 800, 200, false);
  EXPECT_EQ(c.source, (IntRect{200, 200, 600, 600}));
  EXPECT_EQ(c.destination, (IntRect{0, 0, 800, 800}));
  CropRects same = MapViewCrop(800, 800, 200, true);
  EXPECT_EQ(same.destination, same.source);
}

}  // namespace
