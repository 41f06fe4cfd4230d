#include "display/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <algorithm>
#include <array>
#include <map>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Cosmetic pen patterns in pixels, on and off alternately.
const std::vector<int32_t>& PatternOf(PenStyle style) {
  static const std::vector<int32_t> kDash = {18, 6};
  static const std::vector<int32_t> kDot = {3, 3};
  static const std::vector<int32_t> kDashDot = {9, 6, 3, 6};
  static const std::vector<int32_t> kDashDotDot = {9, 3, 3, 3, 3, 3};
  static const std::vector<int32_t> kNone;
  switch (style) {
    case PenStyle::Dash: return kDash;
    case PenStyle::Dot: return kDot;
    case PenStyle::DashDot: return kDashDot;
    case PenStyle::DashDotDot: return kDashDotDot;
    default: return kNone;
  }
}

bool PatternOn(PenStyle style, int32_t pos) {
  const auto& p = PatternOf(style);
  if (p.empty()) return true;
  int32_t period = 0;
  for (int32_t v : p) period += v;
  pos %= period;
  for (size_t i = 0; i < p.size(); ++i) {
    if (pos < p[i]) return i % 2 == 0;
    pos -= p[i];
  }
  return true;
}

constexpr int64_t kLargeEllipse = 8192;

int32_t FontPixelSize(int32_t points) { return std::max(1, (points * 96 + 36) / 72); }

QFont MakeFont(const CanvasFont& f) {
  QFont q(f.name);
  q.setPixelSize(FontPixelSize(f.size));
  q.setBold(f.bold);
  q.setStyleStrategy(QFont::NoAntialias);
  return q;
}

// The window's frames draw the same few texts in the same few fonts on every pass, and laying a text
// out is by far the dearest thing the canvas does. So each text's extent and the pixels its glyphs cover
// are kept, by font and text; the glyphs are then copied in the font colour. Glyphs are drawn without
// antialiasing, so every pixel is either the font colour or untouched, and copying them gives exactly
// what drawing gives; a text whose drawing shows anything else is drawn each time, as before.
struct TextLayout {
  QSize extent;
  bool laidOut = false;  // glyphs worked out; until then the text is only measured
  int32_t drawnDirectly = 0;
  bool copyable = false;
  PixelRuns glyphs;  // offsets from the text's top-left corner
};

QString TextKey(const CanvasFont& f, const QString& text) {
  return f.name + QChar(0) + QString::number(FontPixelSize(f.size)) + (f.bold ? u'b' : u'n') + QChar(0) + text;
}

void DrawTextAt(QPainter& p, const CanvasFont& f, int32_t x, int32_t y, QSize extent, const QString& text) {
  p.setFont(MakeFont(f));
  p.setPen(QColor(RgbOf(f.colour)));
  p.drawText(QRect(x, y, extent.width() + 1, extent.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

QSize MeasureText(const CanvasFont& f, const QString& text) {
  QFontMetrics fm(MakeFont(f));
  return QSize(fm.horizontalAdvance(text), fm.height());
}

TextLayout LayOutText(const CanvasFont& f, const QString& text) {
  TextLayout t;
  t.extent = MeasureText(f, text);
  t.laidOut = true;
  // Drawn in one colour over black and over white, with room for glyphs that reach past the extent.
  const int32_t margin = FontPixelSize(f.size) + 8;
  const int32_t w = t.extent.width() + 2 * margin, h = t.extent.height() + 2 * margin;
  if (w > 4096 || h > 1024) return t;
  // Any colour that is neither ground: a shaded glyph pixel would come out between it and the ground.
  constexpr uint32_t kProbeColour = 0x563412;
  const QRgb kProbe = RgbOf(kProbeColour);
  QImage drawn[2];
  for (int k = 0; k < 2; ++k) {
    drawn[k] = QImage(w, h, QImage::Format_RGB32);
    drawn[k].fill(k == 0 ? Qt::black : Qt::white);
    QPainter p(&drawn[k]);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    CanvasFont pen = f;
    pen.colour = kProbeColour;
    DrawTextAt(p, pen, margin, margin, t.extent, text);
  }
  t.copyable = RunsOfDrawing(drawn[0], drawn[1], QPoint(margin, margin), kProbe, t.glyphs);
  return t;
}

// The outline of a rounded rectangle of w x h with a thin pen and no brush, as offsets from its corner;
// null when drawing it shades pixels.
const PixelRuns* KeptRoundRectOutline(int32_t w, int32_t h, int32_t cornerW, int32_t cornerH) {
  struct Outline {
    bool copyable = false;
    PixelRuns pixels;
  };
  thread_local std::map<std::array<int32_t, 4>, Outline> kept;
  const std::array<int32_t, 4> key{w, h, cornerW, cornerH};
  auto it = kept.find(key);
  if (it == kept.end()) {
    if (kept.size() >= 32) kept.clear();
    Outline o;
    if (w <= 4096 && h <= 4096) {
      const QRgb probe = qRgb(0x12, 0x34, 0x56);
      QImage drawn[2];
      for (int k = 0; k < 2; ++k) {
        drawn[k] = QImage(w + 2, h + 2, QImage::Format_RGB32);
        drawn[k].fill(k == 0 ? Qt::black : Qt::white);
        QPainter p(&drawn[k]);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(probe), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRect(1, 1, w - 1, h - 1), cornerW * 0.5, cornerH * 0.5);
      }
      // One pixel of room on every side: an outline that reaches it may reach further.
      o.copyable = RunsOfDrawing(drawn[0], drawn[1], QPoint(1, 1), probe, o.pixels);
    }
    it = kept.emplace(key, std::move(o)).first;
  }
  return it->second.copyable ? &it->second.pixels : nullptr;
}

// Per thread (the graph is painted on a thread of its own), and bounded: texts that change all the time,
// like the clock, only ever hold a few hundred places. A text is first only measured; its glyphs are
// worked out (two drawings and a scan) once it is drawn again, because a text drawn once, like a time
// of day, costs less drawn directly.
TextLayout& CachedText(const CanvasFont& f, const QString& text) {
  thread_local QHash<QString, TextLayout> layouts;
  const QString key = TextKey(f, text);
  auto it = layouts.find(key);
  if (it != layouts.end()) return *it;
  if (layouts.size() >= 512) layouts.clear();
  TextLayout measured;
  measured.extent = MeasureText(f, text);
  return *layouts.insert(key, std::move(measured));
}

}  // namespace

bool RunsOfDrawing(const QImage& overBlack, const QImage& overWhite, QPoint origin, QRgb onlyColour, PixelRuns& out) {
  const QRgb ground[2] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  const int32_t w = overBlack.width(), h = overBlack.height();
  out = PixelRuns{};
  out.left = out.top = INT32_MAX;
  out.right = out.bottom = INT32_MIN;
  for (int32_t y = 0; y < h; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(overBlack.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
    bool inRun = false;
    for (int32_t x = 0; x < w; ++x) {
      if (a[x] == ground[0] && b[x] == ground[1]) {
        inRun = false;
        continue;
      }
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (a[x] != b[x] || edge || (onlyColour != 0 && a[x] != onlyColour)) {
        out = PixelRuns{};
        return false;
      }
      const int32_t dx = x - origin.x(), dy = y - origin.y();
      if (!inRun) {
        out.runs.push_back(PixelRun{static_cast<int16_t>(dx), static_cast<int16_t>(dy), 0,
                                    static_cast<int32_t>(out.colours.size())});
        inRun = true;
      }
      out.colours.push_back(a[x]);
      ++out.runs.back().length;
      out.left = std::min(out.left, dx);
      out.right = std::max(out.right, dx);
      out.top = std::min(out.top, dy);
      out.bottom = std::max(out.bottom, dy);
    }
  }
  if (out.runs.empty()) out = PixelRuns{};
  return true;
}

QRgb RgbOf(uint32_t colour) {
  return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
              static_cast<int>((colour >> 16) & 0xFF));
}

uint32_t ColourOfRgb(QRgb rgb) {
  return static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
         (static_cast<uint32_t>(qBlue(rgb)) << 16);
}

Canvas::Canvas(QImage& image) : image_(image) {
  if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32) {
    image_ = image_.convertToFormat(QImage::Format_RGB32);
  }
  bits_ = image_.bits();
  bytesPerLine_ = image_.bytesPerLine();
  width_ = image_.width();
  height_ = image_.height();
  ClearClip();
}

Canvas::~Canvas() {
  if (painter_) painter_->end();
}

QPainter& Canvas::Painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The painter must draw into the same memory the direct routines write to.
    if (image_.constBits() != bits_) bits_ = image_.bits();
    if (clipped_) painter_->setClipRect(QRect(clipL_, clipT_, clipR_ - clipL_, clipB_ - clipT_));
  }
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return *painter_;
}

void Canvas::ApplyPainterPen() {
  QPainter& p = Painter();
  if (pen.style == PenStyle::Clear) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen q(QColor(RgbOf(pen.colour)));
  // Wide pens draw solid with round ends, as the platform's wide cosmetic pens always did.
  q.setWidth(std::max(1, pen.width));
  q.setCapStyle(Qt::RoundCap);
  q.setJoinStyle(Qt::RoundJoin);
  p.setPen(q);
  if (pen.mode == PenMode::MaskNotPen) p.setCompositionMode(QPainter::RasterOp_NotSourceAndDestination);
}

void Canvas::ApplyPainterBrush() {
  QPainter& p = Painter();
  if (brush.style == BrushStyle::Clear) {
    p.setBrush(Qt::NoBrush);
  } else {
    p.setBrush(QColor(RgbOf(brush.colour)));
  }
}

void Canvas::Plot(int32_t x, int32_t y, QRgb rgb, PenMode mode) {
  if (!InClip(x, y)) return;
  auto* px = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_) + x;
  if (mode == PenMode::MaskNotPen) {
    *px = (*px & ~rgb) | 0xFF000000u;
  } else {
    *px = rgb;
  }
}

void Canvas::PlotPen(int32_t x, int32_t y) { Plot(x, y, RgbOf(pen.colour), pen.mode); }

void Canvas::HSpan(int32_t x0, int32_t x1, int32_t y, QRgb rgb) {
  if (y < clipT_ || y >= clipB_) return;
  x0 = std::max(x0, clipL_);
  x1 = std::min(x1, clipR_ - 1);
  if (x0 > x1) return;
  auto* row = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_);
  std::fill(row + x0, row + x1 + 1, rgb);
}

bool Canvas::ClipToReach(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
  constexpr double kReach = 4096;
  const double l = clipL_ - kReach, t = clipT_ - kReach, r = clipR_ + kReach, b = clipB_ + kReach;
  auto inside = [&](int32_t x, int32_t y) { return x >= l && x <= r && y >= t && y <= b; };
  if (inside(x1, y1) && inside(x2, y2)) return true;
  // Liang-Barsky over the box.
  const double fx = x1, fy = y1, dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {fx - l, r - fx, fy - t, b - fy};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, u);
    } else {
      t1 = std::min(t1, u);
    }
    if (t0 > t1) return false;
  }
  const int32_t nx1 = static_cast<int32_t>(std::lround(fx + t0 * dx)), ny1 = static_cast<int32_t>(std::lround(fy + t0 * dy));
  const int32_t nx2 = static_cast<int32_t>(std::lround(fx + t1 * dx)), ny2 = static_cast<int32_t>(std::lround(fy + t1 * dy));
  x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  return true;
}

void Canvas::ThinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (pen.style == PenStyle::Clear) return;
  // A line that never meets the clip area draws nothing; skip walking it.
  if (std::max(x1, x2) < clipL_ || std::min(x1, x2) >= clipR_ || std::max(y1, y2) < clipT_ ||
      std::min(y1, y2) >= clipB_) {
    return;
  }
  // A line that reaches far outside (a rate of billions scaled into a small picture) is cut down to a
  // box around the clip area first, so the walk is bounded by the picture, not by the values. Lines
  // within the box, every ordinary one, keep their exact pixels.
  if (!ClipToReach(x1, y1, x2, y2)) return;
  const QRgb rgb = RgbOf(pen.colour);
  int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  int64_t dy = -std::llabs(static_cast<int64_t>(y2) - y1);
  int32_t sx = x1 < x2 ? 1 : -1;
  int32_t sy = y1 < y2 ? 1 : -1;
  int64_t err = dx + dy;
  int64_t x = x1;
  int64_t y = y1;
  const bool solid = pen.style == PenStyle::Solid;
  while (!(x == x2 && y == y2)) {
    if (solid || PatternOn(pen.style, stylePos_)) Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), rgb, pen.mode);
    ++stylePos_;
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Canvas::MoveTo(int32_t x, int32_t y) {
  penX_ = x;
  penY_ = y;
  stylePos_ = 0;
}

void Canvas::LineTo(int32_t x, int32_t y) {
  if (pen.style != PenStyle::Clear) {
    if (ThinPen()) {
      ThinLine(penX_, penY_, x, y);
    } else {
      ApplyPainterPen();
      Painter().drawLine(penX_, penY_, x, y);
    }
  }
  penX_ = x;
  penY_ = y;
}

void Canvas::FillRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (brush.style == BrushStyle::Clear) return;
  const QRgb rgb = RgbOf(brush.colour);
  for (int32_t y = std::max(t, clipT_); y < std::min(b, clipB_); ++y) HSpan(l, r - 1, y, rgb);
}

void Canvas::FrameRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (r <= l || b <= t) return;
  const QRgb rgb = RgbOf(brush.colour);
  HSpan(l, r - 1, t, rgb);
  HSpan(l, r - 1, b - 1, rgb);
  for (int32_t y = t; y < b; ++y) {
    Plot(l, y, rgb, PenMode::Copy);
    Plot(r - 1, y, rgb, PenMode::Copy);
  }
}

void Canvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (r <= l || b <= t) return;
  if (pen.style == PenStyle::Clear) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    FillRect(l, t, r - 1, b - 1);
    return;
  }
  if (!ThinPen()) {
    ApplyPainterPen();
    ApplyPainterBrush();
    Painter().drawRect(QRect(l, t, r - l - 1, b - t - 1));
    return;
  }
  FillRect(l + 1, t + 1, r - 1, b - 1);
  const QRgb rgb = RgbOf(pen.colour);
  for (int32_t x = l; x < r; ++x) {
    Plot(x, t, rgb, pen.mode);
    Plot(x, b - 1, rgb, pen.mode);
  }
  for (int32_t y = t + 1; y < b - 1; ++y) {
    Plot(l, y, rgb, pen.mode);
    Plot(r - 1, y, rgb, pen.mode);
  }
}

bool Canvas::OutlineMissesClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  if (x1 < clipL_ || x0 >= clipR_ || y1 < clipT_ || y0 >= clipB_) return true;
  // A ring much larger than the picture: when every corner of the clip area lies well inside it, no pixel of
  // its outline can show, and walking it would only cost time.
  const double cx = (static_cast<double>(x0) + x1) * 0.5, cy = (static_cast<double>(y0) + y1) * 0.5;
  const double ra = (static_cast<double>(x1) - x0) * 0.5, rb = (static_cast<double>(y1) - y0) * 0.5;
  if (ra < 4 || rb < 4) return false;
  const double margin = 1.0 - 2.0 / std::min(ra, rb);
  for (int32_t x : {clipL_, clipR_}) {
    for (int32_t y : {clipT_, clipB_}) {
      double u = (x - cx) / ra, v = (y - cy) / rb;
      if (std::sqrt(u * u + v * v) >= margin) return false;
    }
  }
  return true;
}

void Canvas::EllipsePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<QPoint>& out) const {
  out.clear();
  if (x1 < x0 || y1 < y0) return;
  // Integer midpoint ellipse inscribed in a pixel box, exact for even and odd sizes.
  int64_t a = static_cast<int64_t>(x1) - x0;
  int64_t b = static_cast<int64_t>(y1) - y0;
  if (a > kLargeEllipse || b > kLargeEllipse) {
    // Far larger than any picture: walking the whole outline would cost millions of steps for the few
    // that show. Sample it by the rows and columns of the clip area instead.
    const double cx = (static_cast<double>(x0) + x1) * 0.5, cy = (static_cast<double>(y0) + y1) * 0.5;
    const double ra = a * 0.5, rb = b * 0.5;
    for (int32_t y = clipT_; y < clipB_; ++y) {
      double v = (y - cy) / rb;
      if (v < -1.0 || v > 1.0) continue;
      double dx = ra * std::sqrt(1.0 - v * v);
      for (double x : {cx - dx, cx + dx}) {
        if (x >= clipL_ && x < clipR_) out.emplace_back(static_cast<int>(std::lround(x)), y);
      }
    }
    for (int32_t x = clipL_; x < clipR_; ++x) {
      double u = (x - cx) / ra;
      if (u < -1.0 || u > 1.0) continue;
      double dy = rb * std::sqrt(1.0 - u * u);
      for (double y : {cy - dy, cy + dy}) {
        if (y >= clipT_ && y < clipB_) out.emplace_back(x, static_cast<int>(std::lround(y)));
      }
    }
    return;
  }
  int64_t b1 = b & 1;
  double dx = 4.0 * (1.0 - a) * b * b;
  double dy = 4.0 * (b1 + 1) * a * a;
  double err = dx + dy + b1 * a * a;
  int64_t px0 = x0, px1 = x1;
  int64_t py0 = y0 + (b + 1) / 2;
  int64_t py1 = py0 - b1;
  double aa = 8.0 * a * a;
  double bb = 8.0 * b * b;
  auto add = [&out](int64_t x, int64_t y) { out.emplace_back(static_cast<int>(x), static_cast<int>(y)); };
  do {
    add(px1, py0);
    add(px0, py0);
    add(px0, py1);
    add(px1, py1);
    double e2 = 2 * err;
    if (e2 <= dy) {
      py0++;
      py1--;
      err += dy += aa;
    }
    if (e2 >= dx || 2 * err > dy) {
      px0++;
      px1--;
      err += dx += bb;
    }
  } while (px0 <= px1);
  while (py0 - py1 <= b) {
    add(px0 - 1, py0);
    add(px1 + 1, py0++);
    add(px0 - 1, py1);
    add(px1 + 1, py1--);
  }
}

void Canvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (r <= l || b <= t) return;
  if (!ThinPen() && pen.style != PenStyle::Clear) {
    ApplyPainterPen();
    ApplyPainterBrush();
    Painter().drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    return;
  }
  const bool noPen = pen.style == PenStyle::Clear;
  if (OutlineMissesClip(l, t, r - 1, b - 1) && (brush.style == BrushStyle::Clear || r - 1 < clipL_ || l >= clipR_ ||
                                                b - 1 < clipT_ || t >= clipB_)) {
    return;
  }
  std::vector<QPoint> pts;
  EllipsePixels(l, t, noPen ? r - 2 : r - 1, noPen ? b - 2 : b - 1, pts);
  if (brush.style == BrushStyle::Solid) {
    // Each row's outline extent, then the inside between.
    int64_t rows64 = static_cast<int64_t>(b) - t;
    if (rows64 > 1 << 20) return;  // no symbol or ring is that large
    int32_t rows = static_cast<int32_t>(rows64);
    std::vector<int32_t> minX(rows, INT32_MAX), maxX(rows, INT32_MIN);
    for (const QPoint& p : pts) {
      int32_t row = p.y() - t;
      if (row < 0 || row >= rows) continue;
      minX[row] = std::min(minX[row], p.x());
      maxX[row] = std::max(maxX[row], p.x());
    }
    const QRgb rgb = RgbOf(brush.colour);
    for (int32_t row = 0; row < rows; ++row) {
      if (minX[row] > maxX[row]) continue;
      if (noPen) {
        HSpan(minX[row], maxX[row], t + row, rgb);
      } else {
        HSpan(minX[row] + 1, maxX[row] - 1, t + row, rgb);
      }
    }
  }
  if (!noPen) {
    for (const QPoint& p : pts) PlotPen(p.x(), p.y());
  }
}

void Canvas::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  if (r <= l || b <= t || pen.style == PenStyle::Clear) return;
  const double cx = (static_cast<double>(l) + r - 1) * 0.5;
  const double cy = (static_cast<double>(t) + b - 1) * 0.5;
  auto angle = [cx, cy](double x, double y) {
    double a = std::atan2(cy - y, x - cx);
    return a < 0 ? a + 2 * std::numbers::pi : a;
  };
  const double start = angle(x3, y3);
  double span = angle(x4, y4) - start;
  if (span <= 0) span += 2 * std::numbers::pi;
  if (!ThinPen()) {
    ApplyPainterPen();
    Painter().setBrush(Qt::NoBrush);
    Painter().drawArc(QRect(l, t, r - l - 1, b - t - 1), static_cast<int>(start * 180 / std::numbers::pi * 16),
                      static_cast<int>(span * 180 / std::numbers::pi * 16));
    return;
  }
  if (OutlineMissesClip(l, t, r - 1, b - 1)) return;
  // The overlay draws the same arcs on every redraw, and the angle of every outline pixel is dear: the
  // pixels of an arc are kept by its box, its end points and the clip.
  thread_local std::map<std::array<int32_t, 12>, std::vector<QPoint>> kept;
  const std::array<int32_t, 12> key{l, t, r, b, x3, y3, x4, y4, clipL_, clipT_, clipR_, clipB_};
  auto it = kept.find(key);
  if (it == kept.end()) {
    if (kept.size() >= 64) kept.clear();
    std::vector<QPoint> pts, arc;
    EllipsePixels(l, t, r - 1, b - 1, pts);
    for (const QPoint& p : pts) {
      double d = angle(p.x(), p.y()) - start;
      if (d < 0) d += 2 * std::numbers::pi;
      if (d <= span) arc.push_back(p);
    }
    it = kept.emplace(key, std::move(arc)).first;
  }
  for (const QPoint& p : it->second) PlotPen(p.x(), p.y());
}

bool Canvas::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cornerW, int32_t cornerH) {
  if (r <= l || b <= t) return false;
  if (ThinPen() && pen.style == PenStyle::Solid && pen.mode == PenMode::Copy && brush.style == BrushStyle::Clear &&
      image_.format() == QImage::Format_RGB32) {
    // Frame outlines are drawn again on every pass: their pixels are kept by size and corner.
    const PixelRuns* outline = KeptRoundRectOutline(r - l, b - t, cornerW, cornerH);
    if (outline != nullptr) return PutMask(l, t, *outline, RgbOf(pen.colour));
  }
  ApplyPainterPen();
  ApplyPainterBrush();
  Painter().drawRoundedRect(QRect(l, t, r - l - 1, b - t - 1), cornerW * 0.5, cornerH * 0.5);
  return true;
}

void Canvas::Polygon(const std::vector<QPoint>& points) {
  if (points.size() < 2) return;
  if (brush.style == BrushStyle::Solid) {
    QPainter& p = Painter();
    p.setPen(Qt::NoPen);
    ApplyPainterBrush();
    p.drawPolygon(QPolygon(QList<QPoint>(points.begin(), points.end())));
  }
  if (pen.style == PenStyle::Clear) return;
  MoveTo(points.front().x(), points.front().y());
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
  LineTo(points.front().x(), points.front().y());
}

void Canvas::Polyline(const std::vector<QPoint>& points) {
  if (points.empty()) return;
  MoveTo(points.front().x(), points.front().y());
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
}

QSize Canvas::TextExtent(const QString& text) { return CachedText(font, text).extent; }

void Canvas::TextOut(int32_t x, int32_t y, const QString& text) {
  TextLayout& layout = CachedText(font, text);
  const QSize ext = layout.extent;
  if (brush.style == BrushStyle::Solid) FillRect(x, y, x + ext.width(), y + ext.height());
  if (!layout.laidOut && layout.drawnDirectly++ > 0) layout = LayOutText(font, text);
  if (layout.copyable && image_.format() == QImage::Format_RGB32) {
    PutMask(x, y, layout.glyphs, RgbOf(font.colour));
    return;
  }
  DrawTextAt(Painter(), font, x, y, ext, text);
}

void Canvas::TextOutDrawn(int32_t x, int32_t y, const QString& text) {
  const QSize ext = MeasureText(font, text);
  if (brush.style == BrushStyle::Solid) FillRect(x, y, x + ext.width(), y + ext.height());
  DrawTextAt(Painter(), font, x, y, ext, text);
}

void Canvas::FloodFill(int32_t x, int32_t y) {
  if (!InClip(x, y)) return;
  const QRgb target = reinterpret_cast<const QRgb*>(bits_ + y * bytesPerLine_)[x] | 0xFF000000u;
  const QRgb fill = RgbOf(brush.colour);
  if (target == fill) return;
  auto at = [this](int32_t px, int32_t py) -> QRgb& { return reinterpret_cast<QRgb*>(bits_ + py * bytesPerLine_)[px]; };
  std::vector<QPoint> stack{QPoint(x, y)};
  while (!stack.empty()) {
    const QPoint p = stack.back();
    stack.pop_back();
    int32_t l = p.x();
    const int32_t row = p.y();
    if ((at(l, row) | 0xFF000000u) != target) continue;
    while (l > clipL_ && (at(l - 1, row) | 0xFF000000u) == target) --l;
    int32_t r = p.x();
    while (r + 1 < clipR_ && (at(r + 1, row) | 0xFF000000u) == target) ++r;
    for (int32_t i = l; i <= r; ++i) {
      at(i, row) = fill;
      for (int32_t ny : {row - 1, row + 1}) {
        if (ny >= clipT_ && ny < clipB_ && (at(i, ny) | 0xFF000000u) == target) stack.emplace_back(i, ny);
      }
    }
  }
}

void Canvas::SetPixel(int32_t x, int32_t y, uint32_t colour) { Plot(x, y, RgbOf(colour), PenMode::Copy); }

uint32_t Canvas::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return ColourOfRgb(reinterpret_cast<const QRgb*>(bits_ + y * bytesPerLine_)[x]);
}

void Canvas::PutRuns(int32_t x, int32_t y, const PixelRuns& pixels) {
  const QRgb* colours = pixels.colours.data();
  if (x + pixels.left >= clipL_ && x + pixels.right < clipR_ && y + pixels.top >= clipT_ && y + pixels.bottom < clipB_) {
    // Wholly inside: the common case on a map full of small symbols, with no clipping per run.
    uchar* origin = bits_ + y * bytesPerLine_ + x * static_cast<qsizetype>(sizeof(QRgb));
    for (const PixelRun& run : pixels.runs) {
      auto* d = reinterpret_cast<QRgb*>(origin + run.dy * bytesPerLine_) + run.dx;
      const QRgb* s = colours + run.first;
      // Runs are a few pixels long: a plain loop, which the compiler would otherwise dress up for long ones.
      for (const QRgb* end = s + run.length; s != end;) *d++ = *s++;
    }
    return;
  }
  for (const PixelRun& run : pixels.runs) {
    const int32_t row = y + run.dy;
    if (row < clipT_ || row >= clipB_) continue;
    const int32_t x0 = x + run.dx;
    const int32_t from = std::max(x0, clipL_), to = std::min(x0 + run.length, clipR_);
    if (from >= to) continue;
    std::memcpy(reinterpret_cast<QRgb*>(bits_ + row * bytesPerLine_) + from, colours + run.first + (from - x0),
                static_cast<size_t>(to - from) * sizeof(QRgb));
  }
}

bool Canvas::PutMask(int32_t x, int32_t y, const PixelRuns& mask, QRgb rgb) {
  bool changed = false;
  for (const PixelRun& run : mask.runs) {
    const int32_t row = y + run.dy;
    if (row < clipT_ || row >= clipB_) continue;
    const int32_t from = std::max(x + run.dx, clipL_), to = std::min(x + run.dx + run.length, clipR_);
    auto* line = reinterpret_cast<QRgb*>(bits_ + row * bytesPerLine_);
    for (int32_t i = from; i < to; ++i) {
      changed = changed || line[i] != rgb;
      line[i] = rgb;
    }
  }
  return changed;
}

bool Canvas::Draw(int32_t x, int32_t y, const QImage& source) {
  const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                         ? source
                         : source.convertToFormat(QImage::Format_RGB32);
  int32_t x0 = std::max(x, clipL_), x1 = std::min(x + src.width(), clipR_);
  if (x0 >= x1) return false;
  QRgb differ = 0;  // any bit that changed, gathered without a branch so that the copy stays fast
  for (int32_t row = std::max(y, clipT_); row < std::min(y + src.height(), clipB_); ++row) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(row - y)) + (x0 - x);
    auto* d = reinterpret_cast<QRgb*>(bits_ + row * bytesPerLine_) + x0;
    for (int32_t i = 0; i < x1 - x0; ++i) {
      const QRgb v = s[i] | 0xFF000000u;
      differ |= d[i] ^ v;
      d[i] = v;
    }
  }
  return differ != 0;
}

void Canvas::StretchDraw(const IntRect& destination, const QImage& source, const IntRect& sourceRect) {
  if (destination.right <= destination.left || destination.bottom <= destination.top) return;
  if (sourceRect.right <= sourceRect.left || sourceRect.bottom <= sourceRect.top || source.isNull()) return;
  QPainter& p = Painter();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QRect(destination.left, destination.top, destination.right - destination.left,
                    destination.bottom - destination.top),
              source,
              QRect(sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left,
                    sourceRect.bottom - sourceRect.top));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::SetClipRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  clipL_ = std::max(0, l);
  clipT_ = std::max(0, t);
  clipR_ = std::min(width_, r);
  clipB_ = std::min(height_, b);
  clipped_ = true;
  if (painter_) painter_->setClipRect(QRect(clipL_, clipT_, clipR_ - clipL_, clipB_ - clipT_));
}

void Canvas::ClearClip() {
  clipL_ = 0;
  clipT_ = 0;
  clipR_ = width_;
  clipB_ = height_;
  clipped_ = false;
  if (painter_) painter_->setClipping(false);
}
