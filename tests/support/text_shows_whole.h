#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <algorithm>
#include <vector>

#include "display/canvas.h"

namespace zvtest {

// Whether the text, drawn by the canvas in its font and colour, shows whole somewhere in the picture:
// every pixel of its glyphs there, in its colour. A text cut by the picture's edge does not.
inline bool ShowsWhole(const QImage& picture, const CanvasFont& font, const QString& text) {
  constexpr int kMargin = 16;  // glyphs may reach past the text's extent
  QImage tiny(1, 1, QImage::Format_RGB32);
  Canvas measure(tiny);
  measure.font = font;
  const QSize extent = measure.TextExtent(text);
  QImage scratch(extent.width() + 2 * kMargin, extent.height() + 2 * kMargin, QImage::Format_RGB32);
  scratch.fill(Qt::black);
  Canvas c(scratch);
  c.font = font;
  c.font.colour = 0xFFFFFF;
  c.brush.style = BrushStyle::Clear;
  c.TextOut(kMargin, kMargin, text);
  std::vector<QPoint> ink;
  for (int y = 0; y < scratch.height(); ++y)
    for (int x = 0; x < scratch.width(); ++x)
      if (ColourOfRgb(scratch.pixel(x, y)) != 0) ink.emplace_back(x - kMargin, y - kMargin);
  if (ink.empty()) return false;
  auto inColour = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < picture.width() && y < picture.height() &&
           ColourOfRgb(picture.pixel(x, y)) == font.colour;
  };
  for (int y = -kMargin; y < picture.height(); ++y) {
    for (int x = -kMargin; x < picture.width(); ++x) {
      if (std::all_of(ink.begin(), ink.end(), [&](QPoint p) { return inColour(x + p.x(), y + p.y()); }))
        return true;
    }
  }
  return false;
}

}  // namespace zvtest
