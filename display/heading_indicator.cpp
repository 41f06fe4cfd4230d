#include <vector>

#include "core/map_geometry.h"
#include "core/rounding.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"

// The vehicle's heading from the serial detector's GPS: an arrowhead at the map centre, notch at the
// centre, tip a tenth of the map range out along the heading.
void TForm1::DrawHeadingIndicator() {
  if (imgMap == nullptr || imgMap->picture.isNull()) return;
  QImage& picture = imgMap->picture;
  const uint32_t range = MapRangeKm();
  const double L = range * 0.1;
  const double heading = GpsHeading;
  auto at = [&](int32_t distance, double bearing) {
    PixelPoint p = ::PolarToCanvas(distance, false, bearing, picture.width(), range, PlotScale);
    return QPoint(p.x, p.y);
  };
  double left = heading - 120.0;
  if (left < 0) left += 360.0;
  double right = heading + 120.0;
  if (right > 360.0) right -= 360.0;
  const QPoint tip = at(RoundToInt(L), heading);
  std::vector<QPoint> arrow = {tip, at(RoundToInt(0.625 * L), left), at(0, heading + 180.0),
                               at(RoundToInt(0.625 * L), right), tip};
  Canvas c(picture);
  CanvasStateGuard guard(c);
  c.pen = CanvasPen{0x00FF00, 1, PenStyle::Solid};
  c.brush = CanvasBrush{0x808080, BrushStyle::Solid};
  c.Polygon(arrow);
}
