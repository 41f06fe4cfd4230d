/*
 * Holds the loaded map as three images: the source, a working copy shifted by the pan offset, and
 * the view, which is a zoomed part of the working copy scaled back to W x H with guide lines on
 * top. A pan rebuilds the working copy from the source, a zoom step sets the inset zx_/zy_, and
 * DrawView renders both. Crop renders a view without guides, copies the crop square and rescales
 * it, then restores the guided view. Most operations do nothing until SetMap has run.
 */
#include "maputil/map_model.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace zrvmap {

namespace {

// Rounds toward zero: 2.7 gives 2, -2.7 gives -2.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

int FitSide(int side, int screenSide) {
  // A side over half the screen becomes 70% of it; 64-bit math keeps the doubling from
  // overflowing.
  if (int64_t{side} * 2 > screenSide) return Trunc(0.7 * screenSide);
  return side;
}

}  // namespace

QSize ImageWindowSize(int mapWidth, int mapHeight, QSize screen) {
  return QSize(FitSide(mapWidth, screen.width()) + 30, FitSide(mapHeight, screen.height()) + 40);
}

// Resets pan, drag and zoom. crop_ becomes the largest square at the top-left corner: 800 x 600
// gives 600 x 600 at (0, 0). anchor_ takes the same (-1, -1) that DragEnd sets.
void MapModel::SetMap(const QImage& image) {
  source_ = image.convertToFormat(QImage::Format_RGB32);
  W_ = source_.width();
  H_ = source_.height();
  working_ = source_.copy();
  dx_ = dy_ = 0;
  committed_ = QPoint(0, 0);
  anchor_ = QPoint(-1, -1);
  const int s = std::min(W_, H_);
  crop_ = QRect(0, 0, s, s);
  loaded_ = true;
  ResetZoom();
  DrawView(true);
}

void MapModel::ResetZoom() {
  zx_ = zy_ = 0;
  z_ = 0.0;
  step_ = kZoomStep;
}

void MapModel::Rezoom() {
  // The vertical inset follows the aspect ratio: W 800, H 600, z 25.5 gives zx 25 and zy trunc(25
  // * 600 / 800) = 18.
  zx_ = Trunc(z_);
  zy_ = W_ > 0 ? Trunc(double(zx_) * H_ / W_) : 0;
  DrawView(true);
}

void MapModel::StepZoomIn() {
  if (!loaded_) return;
  const double next = z_ + step_;
  const int nextZx = Trunc(next);
  const int nextZy = Trunc(double(nextZx) * H_ / W_);
  // Past the middle the shown part would turn inside out and the map would be drawn mirrored.
  const bool inverted = W_ - 2 * nextZx < 1 || H_ - 2 * nextZy < 1;
  // A refused step leaves z_ as it was, but Rezoom still redraws. With W = 100, nextZx = 50 leaves
  // 100 - 100 = 0 columns, so the step is refused.
  if (!(zx_ - step_ > W_ - next) && !inverted) z_ = next;
  Rezoom();
}

void MapModel::StepZoomOut() {
  if (!loaded_) return;
  z_ -= step_;
  // Written as a negation so that any z_ not above kMinZoom, NaN included, becomes kMinZoom.
  if (!(z_ > kMinZoom)) z_ = kMinZoom;
  Rezoom();
}

void MapModel::DrawView(bool overlay) {
  if (!loaded_) return;
  // The part (zx, zy)-(W - zx, H - zy) of the working map fills the view; outside the map is black.
  const QRect part(zx_, zy_, W_ - 2 * zx_, H_ - 2 * zy_);
  QImage shown(part.size(), QImage::Format_RGB32);
  shown.fill(Qt::black);
  {
    QPainter p(&shown);
    // The negative offset puts working pixel (zx, zy) at pixel (0, 0) of the part.
    p.drawImage(QPoint(-zx_, -zy_), working_);
  }
  // At zero zoom the part is the whole map and is used unscaled; otherwise it is stretched with
  // nearest-pixel scaling.
  view_ = shown.size() == QSize(W_, H_)
              ? shown
              : shown.scaled(W_, H_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!overlay) return;
  QPainter p(&view_);
  // Both guide lines sit at half the smaller side, so they cross at the centre of the default crop
  // square.
  const int m = std::min(W_, H_) / 2;
  const QColor silver(192, 192, 192);
  p.setPen(QPen(silver, 1, Qt::SolidLine));
  p.drawLine(0, m, W_, m);
  p.drawLine(m, 0, m, H_);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(silver, 1, Qt::DotLine));
  // Shrunk by one pixel so the 1-pixel outline stays inside crop_, matching the pixels Crop
  // copies.
  p.drawEllipse(crop_.adjusted(0, 0, -1, -1));
  p.setPen(QPen(QColor(255, 255, 0), 1, Qt::SolidLine));
  p.drawRect(crop_.adjusted(0, 0, -1, -1));
}

void MapModel::ApplyPan(int dx, int dy) {
  if (!loaded_) return;
  dx_ = dx;
  dy_ = dy;
  committed_ = QPoint(dx, dy);
  // Pixel (x, y) of the working map is pixel (x + dx, y + dy) of the source, black beyond it.
  QImage moved(W_, H_, QImage::Format_RGB32);
  moved.fill(Qt::black);
  {
    QPainter p(&moved);
    p.drawImage(QPoint(-dx, -dy), source_);
  }
  working_ = moved;
  DrawView(true);
}

void MapModel::PanBy(int stepX, int stepY) {
  if (!loaded_) return;
  // Steps are relative to the committed offset; a step of +1 in x shows source pixels further
  // right, so the picture moves left.
  ApplyPan(committed_.x() + stepX, committed_.y() + stepY);
}

void MapModel::Recenter() {
  if (!loaded_) return;
  ApplyPan(0, 0);
}

QImage MapModel::Crop(int size) {
  if (!loaded_) return {};
  // Guides are left off so they are not saved, and ApplyPan then restores the guided view.
  size = std::clamp(size, kMinOutputSize, kMaxOutputSize);
  DrawView(false);
  const QImage square = view_.copy(crop_);
  ApplyPan(committed_.x(), committed_.y());
  return square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void MapModel::DragStart(QPoint pointer) {
  if (!loaded_) return;
  // The anchor is the pointer offset by the current dx_/dy_; the live offset then restarts from
  // the committed one.
  anchor_ = pointer + QPoint(dx_, dy_);
  dx_ = committed_.x();
  dy_ = committed_.y();
}

void MapModel::DragMove(QPoint pointer) {
  if (!loaded_ || !dragging()) return;
  // Each move shifts the map by at most one pixel per axis, towards the pointer.
  if (pointer.x() < anchor_.x()) {
    anchor_.setX(pointer.x());
    // The pointer moved left; +1 moves the picture left, so it follows the pointer. Each PanBy
    // rebuilds the working map, so a diagonal move redraws twice.
    PanBy(1, 0);
  } else if (pointer.x() > anchor_.x()) {
    anchor_.setX(pointer.x());
    PanBy(-1, 0);
  }
  if (pointer.y() < anchor_.y()) {
    anchor_.setY(pointer.y());
    PanBy(0, 1);
  } else if (pointer.y() > anchor_.y()) {
    anchor_.setY(pointer.y());
    PanBy(0, -1);
  }
}

void MapModel::DragEnd() {
  // Clears the anchor and keeps the offset the drag reached as the committed one.
  anchor_ = QPoint(-1, -1);
  committed_ = QPoint(dx_, dy_);
}

}  // namespace zrvmap
