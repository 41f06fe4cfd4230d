// The indicator strip at the top of the side column: the STRIKE and NOISE lamps and the last-strike box.
#include <QString>
#include <exception>

#include "core/rounding.h"
#include "display/canvas.h"
#include "display/main_form.h"

namespace {

// Values with 0x02 in the top byte are palette-relative; the canvas ignores the top byte.
constexpr uint32_t kStrikeLit = 0x001111FF;
constexpr uint32_t kStrikeDark = 0x02000055;
constexpr uint32_t kNoiseBackground = 0x02333333;
constexpr uint32_t kNoiseLitText = 0x0231A4FF;
constexpr const char* kBoxSample = "Bng 000 9999km";

}  // namespace

void TForm1::DrawIndicatorBevels(Canvas& c) {
  const IndicatorStrip& s = Frames.indicators;
  const int32_t boxes[3][2] = {{1, s.L}, {1 + s.L + 8, s.L}, {s.W - s.B, s.B}};
  for (const auto& box : boxes) {
    const int32_t bx = box[0], bw = box[1];
    c.pen = CanvasPen{kFrameWhite, 1};
    c.MoveTo(bx - 1, s.Y);
    c.LineTo(bx - 1, 2);
    c.LineTo(bx + bw, 2);
    c.pen = CanvasPen{kFrameGrey, 1};
    c.MoveTo(bx - 1, s.Y + 1);
    c.LineTo(bx + bw, s.Y + 1);
    c.LineTo(bx + bw, 1);
  }
}

void TForm1::InitIndicatorsFrame(int32_t x, int32_t y, bool redrawOnly, int32_t height, int32_t width) {
  (void)height;  // the strip's height follows the counters' font
  IndicatorStrip& s = Frames.indicators;
  if (!redrawOnly) {
    s.W = width;
    s.H = TruncToInt(CountersFontSize * 1.6);
    s.x = x - 2;
    s.y = y + 2;
    if (s.W <= 0 || s.H <= 0) {
      s.bitmap = QImage();
      return;
    }
    s.bitmap = QImage(s.W + 4, s.H, QImage::Format_RGB32);
  }
  if (s.bitmap.isNull()) return;
  {
    Canvas c(s.bitmap);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, s.W + 4, s.H);
    c.font = CanvasFont{QStringLiteral("Verdana"), IndicatorsFontSize - (Frames.highDpi ? 1 : 0), kNoiseLitText, true};
    s.L = c.TextExtent("STRIKE").width() + 7;
    const QSize box = c.TextExtent(kBoxSample);
    s.B = box.width() + 10;
    s.Y = box.height() + 4;
    DrawIndicatorBevels(c);
    c.brush = CanvasBrush{kNoiseBackground, BrushStyle::Solid};
    c.FloodFill(1 + s.L + 8 + 3, 6);
    c.FloodFill(s.W - s.B + 3, 6);
  }
  // A fresh strip shows its lamps and box as drawn here: nothing is lit and no text is shown yet.
  StrikeLampOn = false;
  NoiseLampOn = false;
  IndicatorBearingText.clear();
  IndicatorDistanceText.clear();
  if (!redrawOnly) CopyToWindow(s.bitmap, s.x, s.y);
  IndicatorsShown = !redrawOnly;
}

void TForm1::IndicatorsRender(const std::string& b, const std::string& d, bool strike, bool noise, bool force) {
  IndicatorStrip& s = Frames.indicators;
  if (s.bitmap.isNull()) return;
  // The tick asks for a lamp-off render on every tick while a lamp is off; one that would change nothing
  // (lamps as they are, the same texts) is left out once the window shows the strip.
  if (!force && IndicatorsShown && strike == StrikeLampOn && noise == NoiseLampOn && b == IndicatorBearingText &&
      d == IndicatorDistanceText) {
    return;
  }
  try {
    Canvas c(s.bitmap);
    CanvasFont font{QStringLiteral("Verdana"), IndicatorsFontSize - (Frames.highDpi ? 1 : 0), kFrameSilver, true};
    c.font = font;
    c.brush.style = BrushStyle::Solid;
    if (strike != StrikeLampOn) {
      c.brush.colour = strike ? kStrikeLit : kStrikeDark;
      c.FillRect(1, 4, 1 + s.L, s.Y + 1);
      c.font.colour = strike ? kFrameYellow : kFrameSilver;
      c.TextOut(5, 4, "STRIKE");
      StrikeLampOn = strike;
    }
    c.brush.colour = static_cast<uint32_t>(LSIBGND);
    c.font.colour = static_cast<uint32_t>(LSIBNGCOL);
    // The distance is compared too: a new strike on the same bearing still shows its own distance.
    if (b != IndicatorBearingText || d != IndicatorDistanceText || force) {
      c.FillRect(s.W - s.B + 1, 4, s.W, s.Y + 1);
      c.TextOut(s.W - s.B + 3, 4, QString::fromStdString(b));
      c.font.colour = static_cast<uint32_t>(LSIDISTCOL);
      const QString distance = QString::fromStdString(d);
      c.TextOut(s.W - c.TextExtent(distance).width() - 3, 4, distance);
      IndicatorBearingText = b;
      IndicatorDistanceText = d;
    }
    c.brush.colour = kNoiseBackground;
    c.font.colour = kFrameSilver;
    if (noise != NoiseLampOn) {
      if (noise) c.font.colour = kNoiseLitText;
      c.TextOut(1 + s.L + 8 + 6, 4, "NOISE");
      NoiseLampOn = noise;
    }
    DrawIndicatorBevels(c);
  } catch (const std::exception&) {
    WriteLog("GFX-exception IndicatorsRender(), resuming");
  }
  CopyToWindow(s.bitmap, s.x, s.y);
  IndicatorsShown = true;
}
