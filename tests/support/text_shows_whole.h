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
  // The picture's pixels in the font's colour, read once.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width(), h = rgb.height();
  std::vector<char> inColour(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < w; ++x) inColour[static_cast<size_t>(y) * w + x] = ColourOfRgb(line[x]) == font.colour;
  }
  auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && inColour[static_cast<size_t>(y) * w + x] != 0;
  };
  // Each place of the text from (-kMargin, -kMargin) to the picture's far corner: only where its first
  // ink pixel lands on a pixel of the colour can the whole text be there.
  const QPoint first = ink.front();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int left = x - first.x(), top = y - first.y();
      if (!at(x, y) || left < -kMargin || top < -kMargin || left >= w || top >= h) continue;
      if (std::all_of(ink.begin(), ink.end(), [&](QPoint p) { return at(left + p.x(), top + p.y()); })) return true;
    }
  }
  return false;
}

}  // namespace zvtest
