#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

namespace zrvmap {

inline constexpr double kZoomStep = 4.0;
inline constexpr double kMinZoom = -250.0;
inline constexpr int kMinOutputSize = 100;
inline constexpr int kMaxOutputSize = 1400;
inline constexpr int kDefaultOutputSize = 600;

// Outer size of the image window for a W x H map: the map, or 70 % of the screen side when the map is
// more than half of it, plus the frame.
QSize ImageWindowSize(int mapWidth, int mapHeight, QSize screen);

// The pan, zoom and crop of one loaded map, without any window. The view is what the image window
// shows; the crop is its top-left square.
class MapModel {
 public:
  bool loaded() const { return loaded_; }
  int W() const { return W_; }
  int H() const { return H_; }
  int dx() const { return dx_; }
  int dy() const { return dy_; }
  QPoint committed() const { return committed_; }
  double z() const { return z_; }
  int zx() const { return zx_; }
  int zy() const { return zy_; }
  QRect cropFrame() const { return crop_; }
  const QImage& view() const { return view_; }
  const QImage& working() const { return working_; }

  // Takes a decoded bitmap as the new map: pan and zoom reset, overlay drawn.
  void SetMap(const QImage& image);

  void ResetZoom();
  void StepZoomIn();
  void StepZoomOut();
  void DrawView(bool overlay);

  // Moves the committed offset by one pixel (the arrow buttons); does nothing with no map.
  void PanBy(int stepX, int stepY);
  void Recenter();
  // The main form clears the pending offset whenever it is activated.
  void ClearPanDelta() { dx_ = dy_ = 0; }
  void ApplyPan(int dx, int dy);

  // The framed square of the view without overlay, stretched to size x size. The overlay returns.
  QImage Crop(int size);

  // Dragging in the image window.
  void DragStart(QPoint pointer);
  void DragMove(QPoint pointer);
  void DragEnd();
  bool dragging() const { return anchor_ != QPoint(-1, -1); }

 private:
  void Rezoom();

  bool loaded_ = false;
  int W_ = 0;
  int H_ = 0;
  QImage source_;
  QImage working_;
  QImage view_;
  int dx_ = 0;
  int dy_ = 0;
  QPoint committed_{0, 0};
  QPoint anchor_{-1, -1};
  double z_ = 0.0;
  double step_ = kZoomStep;
  int zx_ = 0;
  int zy_ = 0;
  QRect crop_;
};

}  // namespace zrvmap
