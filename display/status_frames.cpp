// The side column's painted frames: class distribution or GPS data, current rates, day totals and the
// system data. Each paints its own bitmap and copies it onto the window; a paint that fails is logged
// and the bitmap, as far as it got, is copied all the same.
#include <QLabel>
#include <QString>
#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <utility>

#include "core/rounding.h"
#include "core/status_panel.h"
#include "display/canvas.h"
#include "display/frame_memo.h"
#include "display/form_canvas.h"
#include "display/main_form.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Number(int64_t value) { return QString::number(value); }

int32_t FigureRowHeight(int32_t fontSize, bool highDpi) {
  return TruncToInt(fontSize * (highDpi ? 2.0 : 1.6));
}

// Right-aligned to an edge: the text ends at the edge.
void TextRightTo(Canvas& c, int32_t edge, int32_t y, const QString& text) {
  c.TextOut(edge - c.TextExtent(text).width(), y, text);
}

// A new bitmap of a frame's size; none for an empty rectangle, so that its paints are skipped.
QImage FrameBitmap(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return QImage();
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

constexpr const char* kColumnTags[4] = {"Type", "Count", "Ratio", "Multiplicity"};

// The smallest text a frame steps down to for its widest figures: still readable.
constexpr int32_t kSmallestTableSize = 6;

// The class table's face: a small size reads better in the narrower one.
QString TableFace(int32_t size) { return size < 8 ? QStringLiteral("Arial") : QStringLiteral("Tahoma"); }

// The class table's text size: the frame's own, or the largest below it at which every text fits a
// narrow side column. A percent ("100%" at its widest) needs the room between its outline and the next
// column's sign, and after the last outline the room to the bitmap's edge; a count the room to the next
// column and to the edge. Percents, counts and signs are bold, the minus four points larger.
int32_t TableTextSize(Canvas& c, const DistributionBlock& d, int32_t size,
                      const std::array<ClassShareText, 4>& texts) {
  const int32_t edge = d.bitmap.width();
  for (; size > kSmallestTableSize; --size) {
    c.font = CanvasFont{TableFace(size), size, kFrameWhite, true};
    const int32_t t = c.TextExtent("Cloud-ground").width();
    const int32_t u = c.TextExtent("+").width();
    const int32_t percent = c.TextExtent("100%").width();
    int32_t count = 0;
    for (const ClassShareText& text : texts) count = std::max(count, c.TextExtent(Q(text.count)).width());
    const int32_t x1 = 6 + t;
    const int32_t percentLeft = 12 + t + u + d.hc;
    const int32_t countLeft = x1 + u + 3;
    if (percentLeft + percent + 2 <= x1 + d.cw && percentLeft + d.cw + percent <= edge && count + 2 <= d.cw &&
        countLeft + d.cw + count <= edge)
      break;
  }
  return size;
}

}  // namespace

// ---------------------------------------------------------------- distribution block

void TForm1::InitDistributionFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
  DistributionBlock& d = Frames.distribution;
  d.x = x;
  d.y = y;
  d.w = w;
  d.h = h;
  d.cw = w / 3;
  d.rh = h / 4;
  d.hc = TruncToInt(d.cw * 0.5);
  d.fs = Frames.distribFontSize + 2;
  d.bitmap = FrameBitmap(TruncToInt(w * 0.98), TruncToInt(h * 0.9));
  LastStrikeClass = -1;
  ClassDistribution = {};
  ClassDistributionText = {};
  for (ClassShareText& t : ClassDistributionText) t.percent = PercentText(0.0);
}

void TForm1::StatFrameRender() {
  DistributionBlock& d = Frames.distribution;
  if (d.bitmap.isNull()) return;
  // Drawn again only when a value it shows changed, or the bitmap was drawn on (or made) since.
  std::string inputs = FrameInputs({d.x, d.y, d.w, d.h, d.cw, d.rh, d.hc, d.fs, Frames.distribFontSize, SRG2CGP,
                                    SRG2CGN, SRG2ICP, SRG2ICN});
  for (int cls = 0; cls < 4; ++cls) {
    inputs += FrameInputs({RoundToInt(ClassDistribution[cls].percent * 0.01 * (d.hc - 2))},
                          {ClassDistributionText[cls].percent, ClassDistributionText[cls].count});
  }
  if (frameMemos_.distribution.Unchanged(0, inputs, d.bitmap)) return;
  try {
    Canvas c(d.bitmap);
    const int32_t size = TableTextSize(c, d, Frames.distribFontSize, ClassDistributionText);
    const QString face = TableFace(size);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, d.w, d.h);
    c.font = CanvasFont{face, size, kFrameWhite};
    c.TextOut(3, 3, "Cloud-ground");
    c.font.colour = kFrameSilver;
    c.TextOut(3, d.rh, "Count");
    c.font.colour = kFrameWhite;
    c.TextOut(3, 2 * d.rh + 3, "Intracloud");
    c.font.colour = kFrameSilver;
    c.TextOut(3, 3 * d.rh, "Count");

    // The sign of each class and the outline its bar fills.
    c.font.bold = true;
    const int32_t t = c.TextExtent("Cloud-ground").width();
    const int32_t x1 = 6 + t;
    const int32_t u = c.TextExtent("+").width();
    c.font.name = QStringLiteral("Verdana");
    c.pen = CanvasPen{kFrameGrey, 1};
    c.brush.style = BrushStyle::Clear;
    const int32_t yo = d.h > 9 ? 2 : 0;
    const int32_t rows[2] = {3, 3 + 2 * d.rh};
    for (int32_t y : rows) {
      c.TextOut(x1, y, "+");
      c.RoundRect(x1 + u + 3, y + yo, x1 + u + 3 + d.hc, y + yo + d.fs, 3, 3);
      const CanvasFont normal = c.font;
      c.font.size += 4;
      c.TextOut(x1 + d.cw, y - (c.TextExtent("-").height() - 16), "-");
      c.font = normal;
      c.RoundRect(x1 + u + 3 + d.cw, y + yo, x1 + u + 3 + d.hc + d.cw, y + yo + d.fs, 3, 3);
    }

    // Percent beside each outline, count under it; classes +CG, -CG, +IC, -IC.
    c.font.name = face;
    c.font.colour = kFrameWhite;
    for (int cls = 0; cls < 4; ++cls) {
      const int32_t y = rows[cls / 2];
      const int32_t shift = (cls % 2) * d.cw;
      c.TextOut(12 + t + u + d.hc + shift, y, Q(ClassDistributionText[cls].percent));
      c.TextOut(x1 + u + 3 + shift, y + d.rh - 3, Q(ClassDistributionText[cls].count));
    }

    c.pen.style = PenStyle::Clear;
    c.brush.style = BrushStyle::Solid;
    const uint32_t colours[4] = {static_cast<uint32_t>(SRG2CGP), static_cast<uint32_t>(SRG2CGN),
                                 static_cast<uint32_t>(SRG2ICP), static_cast<uint32_t>(SRG2ICN)};
    for (int cls = 0; cls < 4; ++cls) {
      const int32_t rowOffset = cls < 2 ? 0 : 2 * d.rh;
      const int32_t left = x1 + u + 4 + (cls % 2) * d.cw;
      const int32_t length = RoundToInt(ClassDistribution[cls].percent * 0.01 * (d.hc - 2));
      c.brush.colour = colours[cls];
      c.FillRect(left, rowOffset + yo + 4, left + length, rowOffset + yo + d.fs + 2);
    }
  } catch (const std::exception&) {
    WriteLog("Exception in StatFrameRender");
  }
  CopyToWindow(d.bitmap, d.x, d.y);
  frameMemos_.distribution.Keep(0, std::move(inputs), d.bitmap);
}

void TForm1::DrawColumnTag(Canvas& c, int32_t x, int32_t y, bool highlighted, int column) {
  const QString tag = QString::fromLatin1(kColumnTags[column & 3]);
  c.font.bold = true;
  c.font.colour = kFrameWhite;
  if (!highlighted) {
    c.TextOut(x, y, tag);
    return;
  }
  c.brush = CanvasBrush{column < 2 ? kFrameRed : kFrameBlue, BrushStyle::Solid};
  c.pen = CanvasPen{kFrameYellow, 1};
  const QSize first = c.TextExtent(QString::fromLatin1(kColumnTags[0]));
  c.RoundRect(x - 3, y - 1, x + first.width() + 4, y + first.height() + 1, 5, 5);
  c.font.colour = kFrameYellow;
  c.TextOut(x, y, tag);
  c.brush.style = BrushStyle::Clear;
  c.font.colour = kFrameWhite;
  c.font.bold = false;
}

void TForm1::DistributionFrameRender() {
  DistributionBlock& d = Frames.distribution;
  if (d.bitmap.isNull()) return;
  try {
    Canvas c(d.bitmap);
    const int32_t size = Frames.distribFontSize;
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, d.w, d.h);
    c.font = CanvasFont{QStringLiteral("Verdana"), size, kFrameWhite};
    const int32_t top = d.rh - size + 5;
    c.TextOut(0, top, "Cloud-ground");
    c.TextOut(0, top + d.rh - 5, "Count");
    for (int col = 0; col < 4; ++col) DrawColumnTag(c, d.cw * (col + 1), 2, col == LastStrikeClass, col);
    c.font.bold = false;
    for (int col = 0; col < 4; ++col) {
      c.TextOut(d.cw * (col + 1), top, Q(ClassDistributionText[col].count));
      c.TextOut(d.cw * (col + 1), top + d.rh - 5, Q(ClassDistributionText[col].percent));
    }
  } catch (const std::exception&) {
    WriteLog("Exception in StatFrameRender");
  }
  CopyToWindow(d.bitmap, d.x, d.y);
}

void TForm1::GpsFrameRender() {
  DistributionBlock& d = Frames.distribution;
  if (d.bitmap.isNull()) return;
  try {
    Canvas c(d.bitmap);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, d.w, d.h);
    c.font = CanvasFont{QStringLiteral("Verdana"), Frames.systimeFontSize - 1, kFrameSilver, true};
    const GpsTexts g = GpsFrameTexts(GpsHeading, GpsSpeed, GpsAltitude, GpsSatellites, TripDistance, CFG.DistanceUnits);
    const int32_t col = TruncToInt(d.w * 2 / 7.0);
    const int32_t rs = TruncToInt(d.rh * 0.9);
    c.TextOut(0, 0, "Heading");
    c.TextOut(col, 0, "Speed");

    c.font.size = Frames.systimeFontSize + 2;
    c.font.colour = kFrameWhite;
    const int32_t y = TruncToInt(rs * 1.3);
    c.TextOut(0, y, Q(g.heading));
    const QSize speed = c.TextExtent(Q(g.speed));
    c.TextOut(col, y, Q(g.speed));
    // The unit sits beside the number, its bottom one pixel above the number's.
    c.font.size = Frames.distribFontSize;
    c.font.bold = false;
    const QSize unit = c.TextExtent(Q(g.speedUnit));
    c.TextOut(col + speed.width() + 5, y + speed.height() - unit.height() - 1, Q(g.speedUnit));

    // Trip, altitude and satellites: a long trip steps their size down until it ends inside the frame.
    const int32_t valueX = TruncToInt(col * 2.6);
    for (; c.font.size > kSmallestTableSize; --c.font.size) {
      int32_t widest = 0;
      for (const std::string& value : {g.trip, g.altitude, g.satellites})
        widest = std::max(widest, c.TextExtent(Q(value)).width());
      if (valueX + widest <= d.bitmap.width()) break;
    }
    c.font.colour = kFrameSilver;
    const int32_t tagX = TruncToInt(col * 2.2);
    c.TextOut(tagX, 0, "Trip");
    c.TextOut(tagX, rs, "Alt");
    c.TextOut(tagX, 2 * rs, "Sat");
    c.font.colour = kFrameWhite;
    c.TextOut(valueX, 0, Q(g.trip));
    c.TextOut(valueX, rs, Q(g.altitude));
    c.font.colour = g.satellitesColour;
    c.TextOut(valueX, 2 * rs, Q(g.satellites));
  } catch (const std::exception&) {
    WriteLog("Exception in StatFrameRender");
  }
  CopyToWindow(d.bitmap, d.x, d.y);
}

// ---------------------------------------------------------------- rates and totals

void TForm1::InitCountersFrame(int32_t x, int32_t y, int32_t w, int32_t gap) {
  FigureRowFrame& f = Frames.counters;
  const int32_t p = WindowLayout.subPanelWidth;
  f.x = x;
  f.y = y;
  f.w = w;
  f.h = FigureRowHeight(CountersFontSize, Frames.highDpi);
  f.edges[0] = p;
  f.edges[1] = 2 * p + gap;
  f.edges[2] = 3 * p + 2 * gap;
  f.bitmap = FrameBitmap(f.w, f.h);
}

void TForm1::CountersRender() {
  FigureRowFrame& f = Frames.counters;
  if (f.bitmap.isNull()) return;
  const bool severe = StrikeRate >= CFG.SevereAlarmLevel;
  // The alarm is asked for on every pass at the level, drawn or not.
  if (severe && CFG.SevereAlarmArmed && !SevereAlarmPending) SevereAlarmPending = true;
  const uint32_t noiseColour = NoiseRateColour(StrikeRate, NoiseRate);
  std::string inputs = FrameInputs({f.x, f.y, f.w, f.h, f.edges[0], f.edges[1], f.edges[2], CountersFontSize, severe,
                                    noiseColour, StrikeRate, CloseStrikeRate, NoiseRate});
  if (frameMemos_.counters.Unchanged(0, inputs, f.bitmap)) return;
  try {
    Canvas c(f.bitmap);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, f.w, f.h);
    c.font = CanvasFont{QStringLiteral("Verdana"), CountersFontSize, kFrameWhite, true};
    if (severe) c.font.colour = kFrameRed;
    TextRightTo(c, f.edges[0], 0, Number(StrikeRate));
    c.font.colour = kFrameWhite;
    TextRightTo(c, f.edges[1], 0, Number(CloseStrikeRate));
    c.font.colour = noiseColour;
    TextRightTo(c, f.edges[2], 0, Number(NoiseRate));
  } catch (const std::exception&) {
    WriteLog("Exception in CountersRender");
  }
  CopyToWindow(f.bitmap, f.x, f.y);
  frameMemos_.counters.Keep(0, std::move(inputs), f.bitmap);
}

void TForm1::InitTotalsFrame(int32_t x, int32_t y, int32_t w, int32_t gap) {
  (void)gap;  // the titles carry the gaps already
  FigureRowFrame& f = Frames.totals;
  f.x = x;
  f.y = y;
  f.w = w;
  f.h = FigureRowHeight(TotalsFontSize, Frames.highDpi);
  const char* titles[3] = {"lbStrikeTitle", "lbCloseTitle", "lbNoiseTitle"};
  for (int i = 0; i < 3; ++i) {
    const QLabel* title = SideLabel(titles[i]);
    f.edges[i] = title != nullptr ? title->x() + title->width() - x : w * (i + 1) / 3;
  }
  f.bitmap = FrameBitmap(f.w, f.h);
}

void TForm1::TotalsRender() {
  FigureRowFrame& f = Frames.totals;
  if (f.bitmap.isNull()) return;
  const DayTotals totals = ActiveStatistics().Totals();
  std::string inputs = FrameInputs({f.x, f.y, f.w, f.h, f.edges[0], f.edges[1], f.edges[2], TotalsFontSize,
                                    totals.strikes, totals.close, totals.noise});
  if (frameMemos_.totals.Unchanged(0, inputs, f.bitmap)) return;
  try {
    Canvas c(f.bitmap);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, f.w, f.h);
    c.font = CanvasFont{QStringLiteral("Verdana"), TotalsFontSize, kFrameWhite};
    TextRightTo(c, f.edges[0], 0, Number(totals.strikes));
    TextRightTo(c, f.edges[1], 0, Number(totals.close));
    TextRightTo(c, f.edges[2], 0, Number(totals.noise));
  } catch (const std::exception&) {
    WriteLog("Exception in TotalsRender");
  }
  CopyToWindow(f.bitmap, f.x, f.y);
  frameMemos_.totals.Keep(0, std::move(inputs), f.bitmap);
}

// ---------------------------------------------------------------- system data

void TForm1::InitSysdataFrame(int32_t x, int32_t y, int32_t c2, int32_t c3, int32_t width, int32_t height,
                              int32_t secondRowY) {
  SysdataFrame& f = Frames.sysdata;
  f.x = x;
  f.y = y;
  f.width = width;
  f.height = height;
  f.column2 = c2 - x;
  f.column3 = c3 - x;
  f.secondRowY = secondRowY;
  f.bitmap = FrameBitmap(width, height);
  SysdataRender(UptimeText, 0);
  SysdataRender(PeakRateText, 1);
}

void TForm1::SysdataRender(const std::string& text, int row) {
  SysdataFrame& f = Frames.sysdata;
  if (f.bitmap.isNull()) return;
  const size_t part = row == 0 ? 0 : 1;
  std::string inputs = FrameInputs({f.x, f.y, f.width, f.height, f.column2, f.secondRowY, LabelFontSize},
                                   {text, part == 0 ? std::string() : PeakTimeText});
  if (!frameMemos_.sysdata.Unchanged(part, inputs, f.bitmap)) {
    try {
      Canvas c(f.bitmap);
      c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
      if (row == 0) {
        c.FillRect(0, 0, f.width, f.height / 2);
      } else {
        c.FillRect(0, f.height / 2, f.width, f.height);
      }
      c.font = CanvasFont{QStringLiteral("Verdana"), LabelFontSize, kFrameWhite};
      c.TextOut(0, row == 0 ? 0 : f.secondRowY, Q(text));
      if (row == 0) {
        c.font.colour = kFrameSilver;
        c.TextOut(f.column2, 0, "Peak time");
      } else {
        c.TextOut(f.column2, f.secondRowY, Q(PeakTimeText));
      }
    } catch (const std::exception&) {
      WriteLog("Exception in SysdataRender");
    }
    CopyToWindow(f.bitmap, f.x, f.y);
    frameMemos_.sysdata.Keep(part, std::move(inputs), f.bitmap);
  }
  DrawActivityOutline();
}

void TForm1::DrawActivityOutline() {
  if (FormImage == nullptr) return;
  const FrameRect& a = ActivityFrameRect;
  // Drawn again only after something was drawn on the window (a copy there may have covered it) or the
  // frame moved; the window is repainted only when that changed a pixel.
  const QRect rect(a.left, a.top, a.width, a.height);
  if (FormImage->picture.cacheKey() == frameMemos_.outlineWindowKey && rect == frameMemos_.outline) return;
  {
    Canvas w(FormImage->picture);
    w.pen = CanvasPen{kFrameSilver, 1};
    w.brush.style = BrushStyle::Clear;
    if (w.RoundRect(a.left, a.top, a.left + a.width, a.top + a.height, 10, 10)) FormImage->ShowArea(rect);
  }
  frameMemos_.outlineWindowKey = FormImage->picture.cacheKey();
  frameMemos_.outline = rect;
}
void TForm1::KeepOutlineAcross(int64_t keyBefore, const QRect& drawn) {
  // The peak time is copied onto the window every second: a copy that kept clear of the outline leaves
  // it standing, and it is not drawn again for that.
  if (FormImage == nullptr || keyBefore != frameMemos_.outlineWindowKey) return;
  if (drawn.intersects(frameMemos_.outline.adjusted(-1, -1, 1, 1))) return;
  frameMemos_.outlineWindowKey = FormImage->picture.cacheKey();
}
