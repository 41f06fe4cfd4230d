// The picture of the strike-rate graph: a black panel with title and span caption, the rate curves of the
// shown window, the severe-alarm line, the time axis along the bottom and the rate axis on the right.
// Every coordinate is truncated toward zero on its way to the canvas.
#include "display/zv24_graph_painter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <vector>

#include "core/rounding.h"
#include "display/canvas.h"
#include "platform/named_mutex.h"

namespace {
constexpr int kPaintLockPaintMs = 10;

int32_t Px(double v) { return TruncToInt(v); }

void DrawCurve(Canvas& c, const std::vector<GraphPoint>& points, uint32_t colour, std::vector<QPoint>& buffer) {
  buffer.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) buffer[i] = QPoint(points[i].x, points[i].y);
  c.pen = CanvasPen{colour, 1, PenStyle::Solid, PenMode::Copy};
  c.Polyline(buffer);
}

void DrawCurves(ZV24Graph& g, Canvas& c, const ZV24GraphSettings& s) {
  const GraphWindow w = g.ShownWindow();
  g.AutoScale(w.first, w.end, w.count, w.is20);
  // One buffer for every curve of the paint.
  std::vector<GraphPoint> points;
  std::vector<QPoint> buffer;
  points.reserve(static_cast<size_t>(w.k) + 1);
  auto curve = [&](GraphCurve which, uint32_t colour) {
    if (g.PaintAbandoned()) return;
    g.CurvePoints(w, which, s, points);
    DrawCurve(c, points, colour, buffer);
  };
  if (!s.SRGStacked) {
    curve(GraphCurve::Close, s.SRG2CLineCol);
    if (s.SRGShowNoise) curve(GraphCurve::Noise, s.SRG2Noise);
  }
  if (s.SRGStacked || s.SRGNormDiff) {
    curve(GraphCurve::CGP, s.SRG2CGP);
    curve(GraphCurve::CGN, s.SRG2CGN);
    curve(GraphCurve::ICP, s.SRG2ICP);
    curve(GraphCurve::ICN, s.SRG2ICN);
  }
  if (!s.SRGStacked) curve(GraphCurve::Total, s.SRG2ALineCol);
}

void DrawSevereLine(ZV24Graph& g, Canvas& c, const ZV24GraphSettings& s) {
  if (!s.SevereAlarmVisible) return;
  const double left = g.PlotLeft, right = g.PlotRight, bottom = g.PlotBottom;
  const double y = bottom - s.SevereAlarmLevel * g.YScale.load();
  if (y < g.PlotTop.load() - 1) return;  // above the plot: neither line nor label
  c.brush.style = BrushStyle::Clear;
  c.pen = CanvasPen{s.SRG2ACol, 1, PenStyle::Dot, PenMode::Copy};
  c.Line(Px(left), Px(y), Px(right), Px(y));
  if (!s.SRGTrigLabel) return;
  c.brush = CanvasBrush{0x000000, BrushStyle::Solid};
  c.font.colour = s.SRG2ALblCol;
  const int32_t th = c.TextExtent(QStringLiteral("S")).height();
  int32_t labelY = Px(y - th / 2);
  if (labelY > Px(bottom - th)) labelY = Px(bottom - th);
  c.TextOut(Px(left), labelY, QStringLiteral("SEVERE %1").arg(s.SevereAlarmLevel));
}

void DrawTimeAxis(ZV24Graph& g, Canvas& c, const ZV24GraphSettings& s, bool is20) {
  const double left = g.PlotLeft, right = g.PlotRight, bottom = g.PlotBottom;
  c.brush.style = BrushStyle::Clear;
  c.pen = CanvasPen{s.SRG2BaseLineCol, 1, PenStyle::Solid, PenMode::Copy};
  c.font.colour = s.SRG2TCol;
  c.Line(Px(left), Px(bottom), Px(right), Px(bottom));
  const double step = g.TimeTickPx, labelStep = g.TimeLabelStep;
  const bool everyOther = g.TimeSpan.load() == 7200;
  double v = g.SpanValue;
  bool odd = false;
  // A zero or broken step would never reach the right edge.
  if (!(step > 0)) return;
  for (double o = 0; o < right && !g.PaintAbandoned(); o += step) {
    const double x = o == 0 ? left : std::floor(left + o);
    if (x > right) break;
    c.Line(Px(x), Px(bottom - 2), Px(x), Px(bottom + 2));
    if (!(everyOther && odd)) c.TextOut(Px(v > 9.9 ? x - 2 : x - 1), Px(bottom + 4), QString::number(Px(v)));
    v -= labelStep;
    odd = !odd;
  }
  const QString unit = is20 ? QStringLiteral("min") : QStringLiteral("hr");
  // Two letters' room right of the axis, but never past the picture's edge: a narrow graph would cut
  // the unit's last letter.
  const int32_t unitX = std::min(Px(right + c.TextExtent(QStringLiteral("xx")).width()),
                                 c.Width() - c.TextExtent(unit).width());
  c.TextOut(unitX, Px(bottom + 4), unit);
}

void DrawRateAxis(ZV24Graph& g, Canvas& c, const ZV24GraphSettings& s) {
  const double top = g.PlotTop, right = g.PlotRight, bottom = g.PlotBottom, yScale = g.YScale;
  c.font.colour = s.SRG2VCol;
  c.Line(Px(right), Px(top), Px(right), Px(bottom));
  const int32_t h = c.TextExtent(QStringLiteral("8")).height() / 2;
  const double rateMax = g.RateMax;
  double tickStep = g.RateTickStep;
  // In 64 bits: the axis maximum of the largest rates lies above the 32-bit range.
  int64_t labelStep = g.RateLabelStep;
  if (!(tickStep > 0)) return;
  // Ticks closer than a pixel (rates of millions) are thinned by a whole factor, labels alike, so the
  // work stays bounded by the picture's height.
  const double ticks = rateMax / tickStep, room = std::max(bottom - top, 1.0);
  if (ticks > room) {
    const double factor = std::ceil(ticks / room);
    tickStep *= factor;
    labelStep = static_cast<int64_t>(static_cast<double>(labelStep) * factor);
  }
  auto whole = [](double v) { return static_cast<int64_t>(std::clamp(v, -9e18, 9e18)); };
  int64_t next = whole(rateMax);
  for (double v = rateMax; v > 0 && !g.PaintAbandoned(); v -= tickStep) {
    const double y = bottom - yScale * v;
    if (whole(v) == next) {
      c.Line(Px(right - 4), Px(y), Px(right + 2), Px(y));
      c.TextOut(Px(right + 4), Px(y - h), QString::number(next));
      next -= labelStep;
    } else {
      c.Line(Px(right - 2), Px(y), Px(right + 2), Px(y));
    }
  }
}
}  // namespace

void GraphBitmap::Allocate(int32_t width, int32_t height) {
  std::lock_guard<std::mutex> lock(canvasLock_);
  ++paintCount_;
  if (width <= 0 || height <= 0) {
    image_ = QImage();
    exists_ = false;
    return;
  }
  image_ = QImage(width, height, QImage::Format_RGB32);
  image_.fill(Qt::black);
  exists_ = true;
}

void GraphBitmap::Paint(ZV24Graph& g) {
  std::lock_guard<std::mutex> lock(canvasLock_);
  ++paintCount_;
  const int32_t w = g.GraphWidth, h = g.GraphHeight;
  if (w <= 0 || h <= 0) return;
  if (image_.width() != w || image_.height() != h) image_ = QImage(w, h, QImage::Format_RGB32);
  exists_ = true;
  Canvas c(image_);
  const ZV24GraphSettings s = g.Settings();
  c.brush = CanvasBrush{0x000000, BrushStyle::Solid};
  c.pen = CanvasPen{0x000000, 1, PenStyle::Solid, PenMode::Copy};
  c.FillRect(0, 0, w, h);

  c.font = CanvasFont{QStringLiteral("Verdana"), g.GraphFontSize, 0xC0C0C0};
  c.brush.style = BrushStyle::Clear;
  const QString title = QString::fromStdString(g.GraphTitle);
  const int32_t th = c.TextExtent(title).height();
  const double titleTop = g.TitleBase - th;
  c.TextOut(Px(g.TitleX), Px(titleTop), title);
  c.font.colour = 0xFFFFFF;
  c.TextOut(Px(0.25 * w + 15), Px(titleTop), QString::fromStdString(g.SpanCaption()));

  // A busy paint lock leaves the panel with its title only, until the next paint.
  NamedMutexLock paintLock(g.LockName, kPaintLockPaintMs);
  if (!paintLock.Locked()) return;
  const bool is20 = g.TimeSpan.load() <= 7200;
  try {
    DrawCurves(g, c, s);
  } catch (const std::bad_alloc&) {
    g.ReportError("ZV24Graph::PaintGraph() out of memory");
  } catch (const std::exception& e) {
    g.ReportError(std::string("ZV24Graph::PaintGraph() ") + e.what());
  }
  c.font = CanvasFont{QStringLiteral("Tahoma"), g.GraphFontSize, 0xC0C0C0};
  DrawSevereLine(g, c, s);
  DrawTimeAxis(g, c, s, is20);
  DrawRateAxis(g, c, s);
}

bool GraphBitmap::CopyTo(Canvas& destination, int32_t x, int32_t y, bool* changed) {
  std::unique_lock<std::mutex> lock(canvasLock_, std::try_to_lock);
  if (!lock.owns_lock() || image_.isNull()) return false;
  const bool differs = destination.Draw(x, y, image_);
  if (changed != nullptr) *changed = differs;
  return true;
}

QImage GraphBitmap::Snapshot() const {
  std::lock_guard<std::mutex> lock(canvasLock_);
  return image_.copy();
}

std::unique_ptr<ZV24GraphBitmap> MakeGraphBitmap() { return std::make_unique<GraphBitmap>(); }
