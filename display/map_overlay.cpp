// The overlay over map and strikes: azimuth lines, centre cross, range rings with labels, the close-alarm
// ring, the legend and, while the kernel editor is open, the kernel marks.
#include <QPainter>
#include <QString>
#include <vector>

#include "core/config_record.h"
#include "core/map_geometry.h"
#include "core/rounding.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "setup/kernel_editor_form.h"

// Everything is drawn into the picture. While the kernel editor is open, the background is put
// back first so the previous marks vanish, and the marks are drawn under the rings. The legend and
// the final show run even when no overlay item is enabled.
void TForm1::DrawMapOverlay(uint32_t range) {
  if (imgMap == nullptr || imgMap->picture.isNull()) return;
  range = SanitizeMapRange(range);
  if (frmRCM != nullptr && frmRCM->KernelEditorOpen) {
    BlitBackground();
    DrawKernelOverlay();
  }
  const bool rings = CFG.DrawRangeRings != 0, labels = CFG.DrawRingLabels != 0;
  const bool labelsSouth = CFG.DrawRingLabelsSouth != 0, azimuth = CFG.DrawAzimuthLines != 0;
  // The heading arrow takes the centre cross's place.
  const bool cross = CFG.DrawCenterCross != 0 && !HeadingIndicatorShown();
  if (rings || labels || labelsSouth || azimuth || cross) {
    QImage& picture = imgMap->picture;
    const int32_t W = picture.width(), H = picture.height();
    const double cx = W * 0.5, cy = H * 0.5;
    // m is half the shorter side; the vertical and horizontal azimuth lines run through it.
    const double m = std::min(cx, cy);
    Canvas c(picture);
    c.pen = CanvasPen{0xCCCCCC, 1, PenStyle::Solid, PenMode::Copy};
    c.brush = CanvasBrush{0x000000, BrushStyle::Clear};
    c.font = CanvasFont{QStringLiteral("Verdana"), 7, CFG.LabelColour};
    c.SetClipRect(0, 0, W, H);

    if (azimuth) {
      c.pen.colour = CFG.AzimuthColour;
      const int32_t t = TruncToInt(m);
      c.Line(0, 0, W, H);
      c.Line(W, 0, 0, H);
      c.Line(t, 0, t, H);
      c.Line(0, t, W, t);
    }
    if (cross) {
      c.pen.colour = CFG.CrossColour;
      c.Line(TruncToInt(cx - 3), TruncToInt(cy), TruncToInt(cx + 4), TruncToInt(cy));
      c.Line(TruncToInt(cx), TruncToInt(cy - 3), TruncToInt(cx), TruncToInt(cy + 4));
    }
    if (rings || labels || labelsSouth) {
      // Pixels per km of the overlay: half the picture is the range.
      const double k = static_cast<double>(W / 2) / range;
      double r = FirstRingDistance * k;
      const double step = SafeRangeRingSpacing(RangeRingSpacing) * k;
      c.pen.colour = CFG.RingColour;
      const int32_t count = SafeNumRangeRings(NumRangeRings);
      for (int32_t i = 0; i < count; ++i, r += step) {
        // The box of each ring is moved by one pixel to the right and down.
        const int32_t l = TruncToInt(cx - r + 1), t = TruncToInt(cy - r + 1);
        const int32_t rr = TruncToInt(cx + r + 1), b = TruncToInt(cy + r + 1);
        if (!labels && rings) {
          c.Ellipse(l, t, rr, b);
          continue;
        }
        const QString text = QString::number(RingLabelValue(r / k, CFG.DistanceUnits));
        const QSize ext = c.TextExtent(text);
        // The arc's end points are the label's left and right edges on the ring's top, so the ring
        // opens where its label is written.
        if (rings) {
          c.Arc(l, t, rr, b, TruncToInt(cx - ext.width() * 0.5), t, TruncToInt(cx + ext.width() * 0.5), t);
        }
        c.TextOut(TruncToInt(cx - ext.width() * 0.5), TruncToInt(t - ext.height() * 0.5), text);
      }
      // The close-alarm ring is drawn only when its range fits inside the current map range; its
      // radius is rounded, while the ring boxes are truncated.
      if (CFG.CloseAlarmVisible && CFG.CloseAlarmRange <= MapRangeKm()) {
        const int32_t rc = RoundToInt(CFG.CloseAlarmRange * k);
        c.pen.colour = CFG.CloseColour;
        c.Ellipse(TruncToInt(cx - rc + 1), TruncToInt(cy - rc + 1), TruncToInt(cx + rc + 1), TruncToInt(cy + rc + 1));
      }
    }
  }
  DrawMapLegend();
  ShowMapPicture();
}

void TForm1::DrawMapLegend() {
  if (CFG.StrikeLegend && imgMap != nullptr) DrawLegendInCorner(imgMap->picture);
}

void TForm1::DrawKernelOverlay() {
  {
    QPainter p(&imgMap->picture);
    TfrmRCM::DrawKernelTag(p);
  }
  Canvas c(imgMap->picture);
  c.brush.style = BrushStyle::Clear;
  static const double kBearings[] = {360, 315, 270, 225, 180, 135, 90, 45};
  // There are seven bands with n from 0.015 to 0.195 in steps of 0.03. Each band marks eight
  // bearings with green circles of radius 6 and joins them by a dotted cyan polygon, closed back
  // to the first point.
  for (int band = 0; band < 7; ++band) {
    const double n = 0.015 + 0.03 * band;
    std::vector<PixelPoint> points;
    for (double b : kBearings) {
      // The kernel value is scaled by 300 / 0.09235 into the distance given to PolarToCanvas.
      const int32_t d = TruncToInt(RangingKernelLookup(false, n, b) * 300 / 0.09235);
      const PixelPoint p = PolarToCanvas(d, false, b);
      c.pen = CanvasPen{0x00FF00, 1, PenStyle::Solid, PenMode::Copy};
      c.Ellipse(p.x - 6, p.y - 6, p.x + 6, p.y + 6);
      c.pen = CanvasPen{0x00FFFF, 1, PenStyle::Dot, PenMode::Copy};
      if (!points.empty()) c.Line(points.back().x, points.back().y, p.x, p.y);
      points.push_back(p);
    }
    c.Line(points.back().x, points.back().y, points.front().x, points.front().y);
  }
}
