/*
 * Pure arithmetic for the map view, with no display calls. Ranges are checked against kRangeSteps
 * and stepped by editing a RangeState, and polar positions become pixels around the picture
 * centre, held inside the picture. ChooseScreenMode picks a fixed or work-area window and tests
 * fixed sizes through FixedWindowSize, which runs ComputeMainLayout; that function places the map
 * square and the side column's frames. Values from settings pass through the Safe helpers before
 * they size or divide anything.
 */
#include "core/map_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/distance_units.h"
#include "core/rounding.h"

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Holds a coordinate to 1..width-1; a width of 1 or less raises the top bound to 1, so std::clamp
// never gets a top below its bottom.
int32_t Clamp1ToWidth(int32_t v, int32_t width) { return std::clamp(v, 1, std::max(1, width - 1)); }
}  // namespace

int RangeStepIndexOf(uint32_t range) {
  for (size_t i = 0; i < kRangeSteps.size(); ++i) {
    if (kRangeSteps[i] == range) return static_cast<int>(i);
  }
  return -1;
}

// Any range that is not a step, 0 included, becomes 1200, so the divisions by the range below
// never see zero.
uint32_t SanitizeMapRange(uint32_t range) { return RangeStepIndexOf(range) < 0 ? kDefaultMapRange : range; }

RangeState RangeStateFor(uint32_t range) {
  RangeState s;
  s.MapRange = SanitizeMapRange(range);
  s.RangeRingIndex = std::max<int32_t>(0, static_cast<int32_t>(s.MapRange / 100) - 1);
  // 25 gives step 0 and 50 gives step 1; 300 gives ring 2 and step 4, the index of 300 in
  // kRangeSteps.
  s.RangeStepIndex = s.MapRange < 100 ? static_cast<int32_t>(s.MapRange / 25) - 1 : s.RangeRingIndex + 2;
  return s;
}

bool ZoomIn(RangeState& s) {
  if (s.MapRange > 100) {
    s.RangeRingIndex -= 1;
    s.RangeStepIndex -= 1;
    s.MapRange -= 100;
    return true;
  }
  // Below 200 km the steps halve, from 100 to 50 to 25. The ring index is already at its floor of
  // 0, so only the step index moves.
  if (s.MapRange == 100 || s.MapRange == 50) {
    s.MapRange /= 2;
    s.RangeStepIndex -= 1;
    return true;
  }
  return false;
}

bool ZoomOut(RangeState& s) {
  if (s.MapRange >= 100 && s.MapRange <= 1100) {
    s.RangeRingIndex += 1;
    s.RangeStepIndex += 1;
    s.MapRange += 100;
    return true;
  }
  if (s.MapRange == 25 || s.MapRange == 50) {
    s.MapRange *= 2;
    s.RangeStepIndex += 1;
    return true;
  }
  return false;
}

int32_t AutoZoomTarget(int32_t d, int32_t zoomMin, int32_t zoomMax) {
  // Under 25 km the target is 25 and under 50 it is 50; otherwise d goes to the nearest hundred,
  // so 340 gives 300 and 360 gives 400.
  int32_t r = d < 25 ? 25 : d < 50 ? 50 : RoundToInt(d * 0.01) * 100;
  if (r <= zoomMin) {
    r = zoomMin;
  } else if (r >= zoomMax) {
    r = zoomMax;
  }
  return r;
}

// A bounded ring count and a spacing of at least 1 km keep ring-drawing loops finite; a NaN,
// infinite, zero or negative scale becomes 1.0.
int32_t SafeNumRangeRings(int32_t n) { return std::clamp(n, 0, 40); }
int32_t SafeRangeRingSpacing(int32_t km) { return std::max(km, 1); }
double SafePlotScale(double scale) { return std::isfinite(scale) && scale > 0.0 ? scale : 1.0; }

int32_t RingLabelValue(double km, uint32_t distanceUnits) {
  return RoundToInt(km * UnitFactorOf(distanceUnits));
}

PixelPoint PolarToCanvas(int32_t distanceKm, bool applyPlotScale, double bearingDeg, int32_t width,
                         uint32_t mapRange, double plotScale) {
  // k maps the range onto the whole width and the offset from the centre is r/2, so the range
  // reaches the edge: width 600, range 300 and 150 km at bearing 90 give r 300 and the pixel (450,
  // 300).
  double k = static_cast<double>(width) / SanitizeMapRange(mapRange);
  if (applyPlotScale) k *= SafePlotScale(plotScale);
  int32_t r = std::max(0, TruncToInt(distanceKm * k));
  PixelPoint p;
  if (r == 0) {
    p.x = p.y = TruncToInt(width * 0.5);
    return p;
  }
  double b = bearingDeg * kDegToRad;
  // Bearing 0 points up: east adds to x, and north takes from y.
  p.x = Clamp1ToWidth(RoundToInt(width * 0.5 + std::sin(b) * r * 0.5), width);
  p.y = Clamp1ToWidth(RoundToInt(width * 0.5 - std::cos(b) * r * 0.5), width);
  return p;
}

PixelPoint StrikePlotPosition(int32_t distanceKm, double bearingDeg, int32_t width, double mapHalfWidth,
                              uint32_t mapRange, double plotScale) {
  return StrikePlotGeometry(width, mapHalfWidth, mapRange, plotScale).At(distanceKm, bearingDeg);
}

StrikePlotGeometry::StrikePlotGeometry(int32_t width, double mapHalfWidth, uint32_t mapRange, double plotScale)
    : width_(width),
      mapHalfWidth_(mapHalfWidth),
      pixelsPerKm_(static_cast<double>(width) / SanitizeMapRange(mapRange) * SafePlotScale(plotScale)) {}

PixelPoint StrikePlotGeometry::At(int32_t distanceKm, double bearingDeg) const {
  // Here the radius stays fractional and the final coordinate is truncated: at 2.5 pixels per km,
  // 3 km at bearing 90 with mapHalfWidth_ 300 gives x 303.75, plotted at 303.
  double r = std::max(0.0, distanceKm * pixelsPerKm_);
  PixelPoint p;
  if (r == 0.0) {
    p.x = p.y = TruncToInt(mapHalfWidth_);
    return p;
  }
  double h = r * 0.5;
  double b = bearingDeg * kDegToRad;
  p.x = Clamp1ToWidth(TruncToInt(mapHalfWidth_ + std::sin(b) * h), width_);
  p.y = Clamp1ToWidth(TruncToInt(mapHalfWidth_ - std::cos(b) * h), width_);
  return p;
}

double BasePixelsPerKm(int32_t width, uint32_t mapRange, bool mediumMapAssigned) {
  if (mapRange < 700 && mediumMapAssigned) return width / 600.0;
  return width / 1200.0;
}

int32_t MapCropOffsetFor(int32_t width, uint32_t mapRange, double pixelsPerKm) {
  // The margin around the centred square of the range: width 1200 and range 300 at 1 pixel per km
  // give 600 - 150 = 450, so the source is 450..750 on both axes.
  return width / 2 - RoundToInt(SanitizeMapRange(mapRange) * 0.5 * pixelsPerKm);
}

CropRects MapViewCrop(int32_t width, int32_t height, int32_t cropOffset, bool oneToOne) {
  CropRects c;
  c.source = {cropOffset, cropOffset, width - cropOffset, height - cropOffset};
  c.destination = oneToOne ? c.source : IntRect{0, 0, width, height};
  return c;
}

int16_t ScreenClassOf(int32_t width) {
  if (width > 1100) return 2;
  if (width > 950) return 1;
  if (width > 600) return 0;
  return -1;
}

WindowSize FixedWindowSize(int32_t guiWidth, int32_t guiHeight) {
  LayoutInput in;
  in.EffectiveScreenMode = 2;  // any fixed mode: the map takes GuiHeight
  in.GuiWidth = guiWidth;
  in.GuiHeight = guiHeight;
  // No menu bar or caption here, because ChooseScreenMode adds the window's chrome itself. For
  // 1145 x 810 the map is 800, the column 320 and the window 1144 x 818.
  in.menuBarHeight = 0;
  in.captionHeight = 0;
  const MainLayout l = ComputeMainLayout(in);
  return l.valid ? WindowSize{l.windowWidth, l.windowHeight} : WindowSize{guiWidth, guiHeight};
}

ScreenChoice ChooseScreenMode(const ScreenInfo& screen, int32_t staticScreenMode) {
  ScreenChoice c;
  c.EffectiveScreenMode = staticScreenMode;
  c.autoStyle = false;
  // The auto window fills the work area (the screen less its panels), never the whole screen.
  auto useWorkArea = [&] {
    c.autoStyle = true;
    c.GuiWidth = screen.workWidth;
    c.GuiHeight = screen.workHeight;
    c.EffectiveScreenMode = -1;
  };
  const bool workAreaHoldsMap = screen.workHeight - screen.windowChromeHeight - 10 >= kMinMapSide;
  // The window the fixed mode lays out, with its menu bar and frame, inside the work area.
  auto fits = [&](int32_t w, int32_t h) {
    const WindowSize window = FixedWindowSize(w, h);
    return window.width + screen.windowFrameWidth <= screen.workWidth &&
           window.height + screen.windowChromeHeight <= screen.workHeight;
  };
  switch (staticScreenMode) {
    case -1:
      useWorkArea();
      break;
    case 0:
      c.GuiWidth = 795;
      c.GuiHeight = 550;
      break;
    case 2:
      c.GuiWidth = 1145;
      c.GuiHeight = 810;
      break;
    default:  // 1 and anything else
      c.GuiWidth = 1020;
      c.GuiHeight = 700;
      break;
  }
  // A fixed mode gives way to the work area in three cases: it is wider than the screen; its
  // number equals the screen's size class (mode 1 on a 1024-wide screen, class 1); or its window
  // overflows a work area that still holds a map.
  if (c.GuiWidth > screen.screenWidth || c.EffectiveScreenMode == ScreenClassOf(screen.screenWidth) ||
      (!c.autoStyle && !fits(c.GuiWidth, c.GuiHeight) && workAreaHoldsMap)) {
    useWorkArea();
    c.limited = true;
  }
  // Wide work areas get the largest fixed window, where it fits.
  if (c.GuiWidth > 1152 && c.EffectiveScreenMode == -1 && fits(1145, 810)) {
    c.autoStyle = false;
    c.GuiWidth = 1145;
    c.GuiHeight = 810;
    c.EffectiveScreenMode = 2;
  }
  c.ScreenMode = ScreenClassOf(c.GuiWidth);
  // The auto window's map is as tall as the work area allows; refuse a work area that leaves no map,
  // exactly like a screen that is too narrow.
  if (c.autoStyle && !workAreaHoldsMap) {
    c.mapTooShort = true;
    c.ScreenMode = -1;
  }
  c.fontDelta = c.ScreenMode == 0 ? -1 : c.ScreenMode == 2 ? 1 : 0;
  return c;
}

FontSizes AdaptFontSizes(int32_t d, int32_t countersFontSize, int32_t labelTagFontSize) {
  FontSizes f;
  f.IndicatorsFontSize = 8 + d;
  f.CountersFontSize = countersFontSize + d;
  f.TotalsFontSize = 8 + d;
  // A shrink takes five more points from the counters: d -1 and a size of 20 give 14.
  if (d < 0) f.CountersFontSize -= 5;
  f.LabelFontSize = labelTagFontSize + d;
  return f;
}

MainLayout ComputeMainLayout(const LayoutInput& in) {
  MainLayout l;
  // The side column is as tall as the map would be; the map is, unless that leaves the column too
  // narrow for its texts (a work area tall for its width): then the map gives up the difference.
  const int32_t column = (in.EffectiveScreenMode == -1 ? in.clientHeight : in.GuiHeight) - 10;
  int32_t s = column;
  if (in.EffectiveScreenMode == -1) {
    const int32_t cls = std::clamp<int32_t>(in.ScreenMode, 0, 2);
    // For a work area 800 wide and 1000 tall in class 0, the column would be 990. However, 800
    // less 1.9 % and 3 truncates to 781, and 781 - 210 leaves a map of 571.
    s = std::min(s, TruncToInt(in.GuiWidth - in.GuiWidth * 0.019 - 3.0) - kMinSideColumnWidth[cls]);
  }
  if (s < kMinMapSide) return l;
  l.valid = true;
  l.mapSide = s;
  l.labelColumnX = l.mapLeft + s + 15;
  const int32_t x = l.labelColumnX;
  const int32_t w = TruncToInt((in.GuiWidth - s) - in.GuiWidth * 0.019 - 3.0);
  l.frameWidth = w;
  const int16_t cls = in.ScreenMode;

  // The frames stack with 5-pixel gaps. For GuiHeight 810, activity is 320 tall, system 90, and
  // stats takes the remaining 375 from y 428, ending 5 pixels above top0 + column.
  l.ActivityFrameRect = {x - 9, l.top0, w, TruncToInt(column * 0.4)};
  const FrameRect& a = l.ActivityFrameRect;
  l.SystemFrameRect = {x - 9, a.top + a.height + 5, w, in.GuiHeight / 9};
  const FrameRect& sy = l.SystemFrameRect;
  l.StatsFrameRect = {x - 9, l.top0 + a.height + sy.height + 10, w, column - a.height - sy.height - 15};
  const FrameRect& st = l.StatsFrameRect;

  int32_t h = TruncToInt(a.height * 0.35);
  l.distributionBlock = {x, a.top + a.height - h + 5, TruncToInt(w * 0.97), h};

  l.clockTop = sy.top + 5;
  l.rowStep = in.labelHeight + (cls <= 0 ? 2 : cls == 1 ? 4 : 6);
  l.firstRowTop = l.clockTop + in.clockHeight + 5 + (cls >= 1 ? 5 : 0) + (cls == 2 ? 10 : 0);
  l.columns[0] = x + w / 4;
  l.columns[1] = x + w / 2;
  l.columns[2] = x + 3 * (w / 4);

  l.uptimeRowTop = st.top + 10;
  l.peakRowTop = l.uptimeRowTop + l.rowStep + 3;
  l.GraphRect = {x - 3, l.peakRowTop + 2 * in.labelHeight, TruncToInt(w * 0.97), st.height - 4 * in.labelHeight};

  l.subPanelWidth = w / 4;
  l.subPanelGap = (in.GuiWidth - s) / (cls <= 0 ? 14 : 12);
  l.subPanelTop = l.top0 + 38 + (cls <= 0 ? 0 : 18);

  // Four 6-pixel margins across and three down.
  l.windowWidth = s + w + 2 * (6 + 6);
  l.windowHeight = s + 3 * 6 + in.menuBarHeight + in.captionHeight;
  return l;
}
