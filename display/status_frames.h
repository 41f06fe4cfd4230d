#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>

#include "display/frame_memo.h"

// Geometry and bitmaps of the side column's painted frames. Each frame paints into its own bitmap and
// then copies it onto the window at its origin; a frame whose bitmap was never laid out paints nothing.

// The class-distribution table (or the serial detector's GPS data) inside the activity frame.
struct DistributionBlock {
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t cw = 0;  // column width
  int32_t rh = 0;  // row height
  int32_t hc = 0;  // half column: the bar outline's length
  int32_t fs = 0;  // tag font size
  QImage bitmap;
};

// A row of three right-aligned figures: the current rates or the day's totals.
struct FigureRowFrame {
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t edges[3] = {0, 0, 0};  // right edges, from the frame's left
  QImage bitmap;
};

// Uptime and peak rate with the peak time, two rows of two columns.
struct SysdataFrame {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t column2 = 0;     // second column, from the frame's left
  int32_t column3 = 0;     // kept for the layout; nothing draws there
  int32_t secondRowY = 0;
  QImage bitmap;
};

// The STRIKE and NOISE lamps and the last-strike box.
struct IndicatorStrip {
  int32_t x = 0, y = 0;  // origin on the window
  int32_t W = 0, H = 0;  // strip width (the bitmap is W + 4 wide) and height
  int32_t L = 0;         // lamp width
  int32_t B = 0;         // last-strike box width
  int32_t Y = 0;         // box bottom
  QImage bitmap;  // whether the window shows it as it stands: ZarvaneState::IndicatorsShown
};

struct StatusFrameSet {
  DistributionBlock distribution;
  FigureRowFrame counters;
  FigureRowFrame totals;
  SysdataFrame sysdata;
  IndicatorStrip indicators;
  // Font sizes of the distribution title and the clock, from the screen's size class.
  int32_t distribFontSize = 8;
  int32_t systimeFontSize = 10;
  bool highDpi = false;  // the screen has more than 96 pixels per inch
};

// What each frame last drew, so that an unchanged frame is neither drawn nor copied; a new layout forgets
// it all, because it clears the column.
struct StatusFrameMemos {
  FrameMemo<1> distribution, counters, totals;
  FrameMemo<2> sysdata;          // the uptime row and the peak row
  int64_t outlineWindowKey = 0;  // the window's cache key just after the activity outline was drawn
  QRect outline;
  void Forget() {
    distribution.Forget();
    counters.Forget();
    totals.Forget();
    sysdata.Forget();
    outlineWindowKey = 0;
  }
};

// Palette of the frames, 0x00BBGGRR.
inline constexpr uint32_t kFrameBlack = 0x000000;
inline constexpr uint32_t kFrameWhite = 0xFFFFFF;
inline constexpr uint32_t kFrameSilver = 0xC0C0C0;
inline constexpr uint32_t kFrameGrey = 0x808080;
inline constexpr uint32_t kFrameYellow = 0x00FFFF;
inline constexpr uint32_t kFrameRed = 0x0000FF;
inline constexpr uint32_t kFrameBlue = 0xFF0000;
