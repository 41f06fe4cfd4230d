/*
 * Draws the map's strike symbols and storm-cell targets onto a Canvas from the configuration
 * record. renderSymbol takes the shape, size and colour for a symbol index from the record and
 * draws it around (x, y) in a switch on the shape; renderTSymbol draws a cell target whose pen
 * comes from the record's target settings. Both hold a CanvasStateGuard for the whole call, so the
 * pen, brush and font changes made here end with it.
 */
#include "display/symbol_renderer.h"

#include <QString>
#include <algorithm>

#include "core/config_record.h"
#include "core/rounding.h"
#include "display/canvas.h"

namespace {

// The inner marks of shapes 13, 14, 17 and 18 are drawn in black so that they show on the filled shape.
constexpr uint32_t kMarkColour = 0x000000;

// Draws the horizontal bar from the right edge to the left and back again, each end inset from r1.
// With vertical set it adds the upright bar, from the top inset to one pixel past the bottom
// inset. For r1 6..14 and inset 1, the bar runs from x 13 to x 7.
void UprightCross(Canvas& c, const IntRect& r1, int32_t x, int32_t y, int32_t inset, bool vertical) {
  c.MoveTo(r1.right - inset, y);
  c.LineTo(r1.left + inset, y);
  c.LineTo(r1.right - inset, y);
  if (vertical) c.Line(x, r1.top + inset, x, r1.bottom - inset + 1);
}

}  // namespace

void renderSymbol(Canvas* canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t index, int32_t bucket,
                  bool legend) {
  // Returns before the guard is made, so nothing on the canvas changes.
  if (canvas == nullptr || index < 0 || index > 7) return;
  Canvas& c = *canvas;
  CanvasStateGuard guard(c);

  const int32_t shape = cfg.SymbolShape[index];
  // The legend caps the size at 4, except for the text symbols 23..26, which always get 6 there.
  int32_t s = std::min<int32_t>(cfg.SymbolSize[index], kMaxSymbolSize);
  if (legend) {
    s = std::min(s, 4);
    if (shape >= 23 && shape <= 26) s = 6;
  }
  // The text symbols' font size: the symbol size, held to at most 7.
  const int32_t t = std::min(s, 7);

  // Index 0 never takes an age colour, and buckets -1 and 0 keep the symbol's own colour. For
  // example, index 2 with bucket 3 is drawn in HistoryColours[3].
  const bool aged = index != 0 && bucket >= 1 && bucket <= 6;
  const uint32_t colour = aged ? cfg.HistoryColours[bucket] : cfg.SymbolColour[index];
  c.pen = CanvasPen{colour, 1, PenStyle::Solid, PenMode::Copy};
  c.brush = CanvasBrush{colour, BrushStyle::Solid};

  // For s 3 at x 10, r1 spans 7..13 and r2 spans 6..15: r2 is one pixel wider on the left and top
  // and two wider on the right and bottom.
  const IntRect r1{x - s, y - s, x + s, y + s};
  const IntRect r2{x - s - 1, y - s - 1, x + s + 2, y + s + 2};
  // Each line ends one pixel past r1's far corner, as in upright.
  auto diagonal = [&] {
    c.Line(x - s, y - s, x + s + 1, y + s + 1);
    c.Line(x + s, y - s, x - s - 1, y + s + 1);
  };
  auto upright = [&] {
    c.Line(x, y - s, x, y + s + 1);
    c.Line(x - s, y, x + s + 1, y);
  };
  // With a clear brush, the closed shapes after it show only their pen outline.
  auto outline = [&] { c.brush.style = BrushStyle::Clear; };
  auto blackMarks = [&] { c.pen.colour = kMarkColour; };

  switch (shape) {
    case 1: diagonal(); break;
    case 2: upright(); break;
    case 3: c.Line(x - s, y, x + s + 1, y); break;
    case 4:
      diagonal();
      upright();
      break;
    case 6: c.FrameRect(r1.left, r1.top, r1.right, r1.bottom); break;
    case 7: c.Ellipse(r1.left, r1.top, r1.right, r1.bottom); break;
    case 8:
      outline();
      c.Ellipse(r1.left, r1.top, r1.right, r1.bottom);
      break;
    case 9:
    case 10:
      if (shape == 10) outline();
      // Shapes 9 and 10 point up; 11 and 12 point down.
      c.Polygon({{x + s, y + s - 1}, {x, y - s}, {x - s, y + s - 1}});
      break;
    case 11:
    case 12:
      if (shape == 12) outline();
      c.Polygon({{x + s, y - s}, {x, y + s - 1}, {x - s, y - s}});
      break;
    case 13:
    case 14:
      // Filled in the symbol's colour first; the cross then goes over it in black.
      c.Ellipse(r2.left, r2.top, r2.right, r2.bottom);
      blackMarks();
      c.Line(r1.right - 1, y, r1.left, y);
      if (shape == 13) c.Line(x, r1.top + 1, x, r1.bottom);
      break;
    case 15:
    case 16:
      outline();
      c.Ellipse(r2.left, r2.top, r2.right, r2.bottom);
      c.Line(r1.right - 1, y, r1.left, y);
      if (shape == 15) c.Line(x, r1.top + 1, x, r1.bottom);
      break;
    case 17:
    case 18:
      c.Rectangle(r1.left, r1.top, r1.right + 1, r1.bottom + 1);
      blackMarks();
      UprightCross(c, r1, x, y, 1, shape == 17);
      break;
    case 19:
    case 20:
      c.FrameRect(r1.left, r1.top, r1.right + 1, r1.bottom + 1);
      UprightCross(c, r1, x, y, 2, shape == 19);
      break;
    case 21:
    case 22:
      outline();
      c.RoundRect(r1.left, r1.top, r1.right + 1, r1.bottom + 1, 2, 2);
      UprightCross(c, r1, x, y, 2, shape == 21);
      break;
    case 23:
    case 24:
    case 25:
    case 26: {
      // Shapes 23..26 index this table at shape - 23.
      static const char* const kTexts[] = {"-CG", "+CG", "-IC", "+IC"};
      outline();
      c.font.name = QStringLiteral("Small Fonts");
      c.font.size = t;
      c.font.colour = colour;
      // The text starts t + 2 pixels left of the centre and t pixels above it.
      c.TextOut(x - t - 2, y - t, QString::fromLatin1(kTexts[shape - 23]));
      break;
    }
    case 27:
      c.Rectangle(x - s + 1, y - s + 1, x + s, y + s);
      c.Line(x, y - s - 1, x, y + s + 2);
      c.Line(x - s - 1, y, x + s + 2, y);
      break;
    case 28:
      // Shape 28 ignores the configured colour and always uses these fixed colours.
      c.pen.colour = 0x000000;
      c.brush.colour = 0x00FFFF;
      c.Ellipse(r1.left, r1.top, r1.right, r1.bottom);
      // The two dots sit 0.3 s either side of the centre and 0.2 s above it. For s 5 at x 10, the
      // left one is at TruncToInt(8.5) = 8.
      c.SetPixel(TruncToInt(x - 0.3 * s), TruncToInt(y - 0.2 * s), 0x000000);
      c.SetPixel(TruncToInt(x + 0.3 * s), TruncToInt(y - 0.2 * s), 0x000000);
      break;
    default:  // 0, 5 and anything above 28: a filled square
      c.Rectangle(r1.left, r1.top, r1.right, r1.bottom);
      break;
  }
}

void renderTSymbol(Canvas* canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t level) {
  if (canvas == nullptr) return;
  Canvas& c = *canvas;
  CanvasStateGuard guard(c);
  c.brush.style = BrushStyle::Clear;
  // The level is clamped to -1..2 and shifted by one, so it picks TracColour[0..3]; a level of 5
  // takes TracColour[3].
  c.pen.colour = cfg.TracColour[std::clamp(level, -1, 2) + 1];
  // Line style 2 draws dotted and 4 dash-dot-dot; every other value draws solid.
  c.pen.style = cfg.TracLineStyle == 2 ? PenStyle::Dot : cfg.TracLineStyle == 4 ? PenStyle::DashDotDot : PenStyle::Solid;
  c.pen.width = static_cast<int32_t>(std::clamp<uint32_t>(cfg.TracLineWidth, 1, 5));
  c.pen.mode = PenMode::Copy;
  // Shape 1 is a 30-pixel square, shape 2 a 36-pixel circle, and anything else a 40-pixel diamond.
  switch (cfg.TracShape) {
    case 1: c.Polygon({{x - 15, y - 15}, {x + 15, y - 15}, {x + 15, y + 15}, {x - 15, y + 15}}); break;
    case 2: c.Ellipse(x - 18, y - 18, x + 18, y + 18); break;
    default: c.Polygon({{x - 20, y}, {x, y + 20}, {x + 20, y}, {x, y - 20}}); break;
  }
}
