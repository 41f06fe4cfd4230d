// Drawing the loaded vector map into a picture, and the colour table its dialog edits.
#include <QGuiApplication>
#include <QPoint>
#include <algorithm>
#include <vector>

#include "display/canvas.h"
#include "display/main_form.h"
#include "display/vector_config_form.h"

namespace {

// Far beyond any zoom the range steps reach; keeps the painter away from coordinates near the int limits.
constexpr int32_t kCoordinateLimit = 1 << 20;

// The limit is 2^20 = 1048576 in either direction.
int32_t Limit(int32_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

}  // namespace

int32_t TForm1::VectorLineWidth(int layer) const {
  // A layer index outside the table gets width 2. A stored width is clamped, so 0 draws as 1 and 9
  // as 6.
  if (layer < 0 || layer >= kVectorLayers) return 2;
  return std::clamp(VectorLnThickness[layer], 1, 6);
}

void TForm1::SetVectorLayerPen(Canvas& canvas, int32_t colourClass) const {
  const VectorClassColours c = VectorClassIndices(colourClass);
  canvas.pen.colour = VecMap.Header.LayerColours[c.pen];
  // The class's pen entry gives the outline colour and its brush entry a solid fill.
  canvas.brush = CanvasBrush{VecMap.Header.LayerColours[c.brush], BrushStyle::Solid};
}

void TForm1::GetVectorLayerColours(int32_t colourClass, uint32_t& outline, uint32_t& fill) const {
  const VectorClassColours c = VectorClassIndices(colourClass);
  outline = VecMap.Header.LayerColours[c.pen];
  fill = VecMap.Header.LayerColours[c.brush];
}

void TForm1::RenderVectorMap(QImage& target) {
  if (!VecMap.Loaded() || target.isNull()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t W = target.width(), H = target.height();
  const int32_t mapWidth = MapRect.right - MapRect.left;
  // k converts map-rectangle units to target pixels and is 1 when the rectangle has no width.
  const double k = mapWidth > 0 ? static_cast<double>(W) / mapWidth : 1.0;
  // The offsets are scaled by 1200 over the range. At 300 km, each offset unit moves the map 4
  // units, then times k.
  const double perRange = 1200.0 / MapRangeKm();
  const VectorTransform t = VecMap.Transform(W, H, perRange * CFG.VectorOffsetX * k, perRange * CFG.VectorOffsetY * k);

  // Everything is drawn into a separate image, which is copied to the target in one step at the
  // end.
  QImage work(W, H, QImage::Format_RGB32);
  work.fill(RgbOf(VecMap.Header.LayerColours[3]));
  {
    Canvas c(work);
    c.pen = CanvasPen{0, 2, PenStyle::Solid};
    // Objects before layer 0's first object keep the starting pen width of 2 and are always drawn.
    int layer = 0;
    bool hidden = false;
    std::vector<QPoint> points;
    for (size_t i = 0; i < VecMap.Objects.size(); ++i) {
      // A layer starts at its first object; a layer without one stops the walk through the layers.
      if (layer < kVectorLayers && VecMap.LayerFirstObject(layer) != -1 &&
          static_cast<size_t>(VecMap.LayerFirstObject(layer)) == i) {
        c.pen.width = VectorLineWidth(layer);
        hidden = CFG.VectorLayerVisible[layer] == 0;
        ++layer;
      }
      if (hidden) continue;
      const VectorMapObject& o = VecMap.Objects[i];
      // Objects of any kind other than 0 (polygon) or 1 (polyline) are skipped.
      if (o.ObjectKind != 0 && o.ObjectKind != 1) continue;
      SetVectorLayerPen(c, o.ColourClass);
      points.clear();
      for (const VectorPoint& p : o.Points) points.emplace_back(Limit(t.X(p.x)), Limit(t.Y(p.y)));
      if (o.ObjectKind == 0) {
        c.Polygon(points);
      } else {
        c.Polyline(points);
      }
    }
  }
  Canvas out(target);
  out.SetClipRect(0, 0, W, H);
  out.Draw(0, 0, work);
  QGuiApplication::restoreOverrideCursor();
}

void TForm1::SetVectorLayerColour(uint32_t colour) {
  // Without the dialog there is no edit in progress, so the colour is dropped.
  if (Forms == nullptr || Forms->frmVConfig == nullptr) return;
  const TfrmVConfig& dialog = *Forms->frmVConfig;
  const int index = VectorColourEditIndex(dialog.EditClass(), dialog.EditOutline());
  // Only the low 24 bits are kept.
  VecMap.Header.LayerColours[index] = colour & 0xFFFFFF;
  SetMapScale(false);
}

bool TForm1::WriteVectorMapHeader(const std::string& path) {
  const bool ok = WriteVectorMapHeaderFile(path, VecMap.Header);
  if (!ok) WriteLog("WriteVectorMapHeader: " + path + " not written");
  return ok;
}
