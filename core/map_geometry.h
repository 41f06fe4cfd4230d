#pragma once
#include <array>
#include <cstdint>

// Geometry of the map view: range steps, screen modes, the window layout, the base-map scale and the
// mapping of bearing and distance to a map pixel. Plain C++ so that it is tested without a display.

// ----- range steps

// The fourteen map ranges in km; the index is RangeStepIndex (and the custom-map slot).
inline constexpr std::array<uint32_t, 14> kRangeSteps = {25,  50,  100, 200, 300, 400,  500,
                                                         600, 700, 800, 900, 1000, 1100, 1200};
inline constexpr uint32_t kDefaultMapRange = 1200;

// Index of a range among the steps, -1 when it is none of them.
int RangeStepIndexOf(uint32_t range);
// A range read from a file counts as 1200 km unless it is one of the steps.
uint32_t SanitizeMapRange(uint32_t range);

struct RangeState {
  uint32_t MapRange = kDefaultMapRange;
  int32_t RangeStepIndex = 13;
  int32_t RangeRingIndex = 11;
};

// The state the range menu gives a range: ring index range div 100 - 1 (floor 0), step index
// range div 25 - 1 below 100 km, else ring index + 2.
RangeState RangeStateFor(uint32_t range);
// One step in or out; false (and nothing changed) at 25 km or 1200 km.
bool ZoomIn(RangeState& s);
bool ZoomOut(RangeState& s);
// AutoRange target for a storm distance d (km), held to the min/max settings.
int32_t AutoZoomTarget(int32_t d, int32_t zoomMin, int32_t zoomMax);

// ----- values from settings, checked where they drive loops and sizes

int32_t SafeNumRangeRings(int32_t n);      // 0..40
int32_t SafeRangeRingSpacing(int32_t km);  // at least 1
double SafePlotScale(double scale);        // finite and above 0, else 1.0

// A distance as the ring labels show it: km, statute miles (units 1) or nautical miles (units 2).
int32_t RingLabelValue(double km, uint32_t distanceUnits);

// ----- bearing and pixel mappings

// (Bearings are turned by RotateBearingBy, core/bearing.h.)

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// Cell markers, kernel marks and the heading: radius truncated first, then rounded to the pixel.
PixelPoint PolarToCanvas(int32_t distanceKm, bool applyPlotScale, double bearingDeg, int32_t width,
                         uint32_t mapRange, double plotScale);
// Strike symbols: a real radius, truncated to the pixel around MapHalfWidth. Deliberately not the same
// rounding as PolarToCanvas: the plotted strikes and the cell markers have always differed by a pixel.
PixelPoint StrikePlotPosition(int32_t distanceKm, double bearingDeg, int32_t width, double mapHalfWidth,
                              uint32_t mapRange, double plotScale);
// The same mapping with the scale worked out once, for a redraw of many strikes.
class StrikePlotGeometry {
 public:
  StrikePlotGeometry(int32_t width, double mapHalfWidth, uint32_t mapRange, double plotScale);
  PixelPoint At(int32_t distanceKm, double bearingDeg) const;
  bool operator==(const StrikePlotGeometry&) const = default;

 private:
  int32_t width_;
  double mapHalfWidth_;
  double pixelsPerKm_;
};

// ----- base-map scale and crop

// Base-map pixels per km of a picture W wide: the full map spans 1200 km to each edge, the medium map 600.
double BasePixelsPerKm(int32_t width, uint32_t mapRange, bool mediumMapAssigned);
int32_t MapCropOffsetFor(int32_t width, uint32_t mapRange, double pixelsPerKm);

struct IntRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const IntRect&) const = default;
};

struct CropRects {
  IntRect source;
  IntRect destination;
};
// The view copy: the centre square of baseMap stretched over the picture; 1:1 for custom and vector maps.
CropRects MapViewCrop(int32_t width, int32_t height, int32_t cropOffset, bool oneToOne);

// ----- screen mode

// What the screen offers; filled from the desktop in the window, by hand in tests.
struct ScreenInfo {
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t workWidth = 0;        // desktop less the task bar
  int32_t workHeight = 0;
  int32_t windowChromeHeight = 0;  // caption + menu bar + borders of the main window
  int32_t taskbarWidth = 0;     // diagnostics only
  int32_t windowFrameWidth = 0;  // the borders the window manager adds left and right
};

inline constexpr int32_t kMinMapSide = 100;

struct ScreenChoice {
  int32_t EffectiveScreenMode = -1;
  int32_t GuiWidth = 0;
  int32_t GuiHeight = 0;
  int16_t ScreenMode = -1;
  bool autoStyle = true;     // fills the work area; false: fixed size
  bool limited = false;      // "Limiting GUI size"
  bool mapTooShort = false;  // the work area leaves no room for the map
  int32_t fontDelta = 0;
};

// The size class of a width: 601..950 -> 0, 951..1100 -> 1, above -> 2; 600 or less -> -1.
int16_t ScreenClassOf(int32_t width);
// The window a fixed mode of GuiWidth x GuiHeight lays out, without its menu bar and what the window
// manager adds: the map, the side column and their margins.
struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
};
WindowSize FixedWindowSize(int32_t guiWidth, int32_t guiHeight);
ScreenChoice ChooseScreenMode(const ScreenInfo& screen, int32_t staticScreenMode);

// ----- font sizes

struct FontSizes {
  int32_t IndicatorsFontSize = 8;
  int32_t CountersFontSize = 20;
  int32_t TotalsFontSize = 8;
  int32_t LabelFontSize = 8;
};
FontSizes AdaptFontSizes(int32_t fontDelta, int32_t countersFontSize, int32_t labelTagFontSize);

// ----- window layout

struct FrameRect {  // left, top, width, height
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const FrameRect&) const = default;
};

struct LayoutInput {
  int32_t clientHeight = 0;  // of the auto window, below its menu bar; GuiWidth is its width
  int32_t GuiWidth = 0;
  int32_t GuiHeight = 0;
  int32_t EffectiveScreenMode = -1;
  int16_t ScreenMode = 0;
  int32_t labelHeight = 13;
  int32_t clockHeight = 20;
  int32_t menuBarHeight = 20;
  int32_t captionHeight = 20;
};

struct MainLayout {
  bool valid = false;  // false: the map would be smaller than kMinMapSide
  int32_t mapSide = 0;
  int32_t mapLeft = 6;
  int32_t mapTop = 6;
  int32_t labelColumnX = 0;
  int32_t frameWidth = 0;
  int32_t top0 = 8;
  FrameRect ActivityFrameRect;
  FrameRect SystemFrameRect;
  FrameRect StatsFrameRect;
  FrameRect GraphRect;
  FrameRect distributionBlock;
  int32_t clockTop = 0;
  int32_t rowStep = 0;
  int32_t firstRowTop = 0;
  int32_t columns[3] = {0, 0, 0};
  int32_t uptimeRowTop = 0;
  int32_t peakRowTop = 0;
  int32_t subPanelWidth = 0;
  int32_t subPanelGap = 0;
  int32_t subPanelTop = 0;
  int32_t windowWidth = 0;   // fixed modes only
  int32_t windowHeight = 0;
};

// The narrowest side column of each size class that holds its labels and frames: the auto window's map
// gives up height to keep it on a work area that is tall for its width.
inline constexpr int32_t kMinSideColumnWidth[3] = {210, 262, 292};

MainLayout ComputeMainLayout(const LayoutInput& in);
