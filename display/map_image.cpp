/*
 * Keeps a copy of the last painted pixels so that redraws which change nothing cause no repaint.
 * ShowArea compares the asked rectangle with that copy and requests a repaint only on a
 * difference. paintEvent draws, then updates the copy for the painted rectangle. A stored cache
 * key marks a picture known to match the copy in full, so ShowArea can skip comparing.
 */
#include "display/map_image.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstring>

void MapImage::SetSide(int side) {
  picture = QImage(side, side, QImage::Format_RGB32);
  picture.fill(Qt::black);
  setFixedSize(side, side);
}

void MapImage::ShowArea(const QRect& area) {
  // The row comparison needs 4-byte pixels and equal layouts; otherwise the whole widget is
  // repainted and paintEvent rebuilds the copy.
  if (picture.depth() != 32 || painted_.size() != picture.size() || painted_.format() != picture.format() ||
      painted_.bytesPerLine() != picture.bytesPerLine()) {
    update();
    return;
  }
  // The idle redraw puts back the kept empty map, untouched since it was last found painted.
  if (picture.cacheKey() == sameAsPaintedKey_) return;
  const QRect inside = area.intersected(picture.rect());
  const size_t bytes = static_cast<size_t>(inside.width()) * 4;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    if (std::memcmp(painted_.constScanLine(y) + inside.left() * 4, picture.constScanLine(y) + inside.left() * 4, bytes) != 0) {
      update(inside);
      return;
    }
  }
  // Only a full-picture match may record the key; a partial match says nothing about the rest.
  if (inside == picture.rect()) sameAsPaintedKey_ = picture.cacheKey();
}

void MapImage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect r = event->rect();
  p.drawImage(r.topLeft(), picture, r);
  if (painted_.size() != picture.size() || painted_.format() != picture.format() || picture.depth() != 32) {
    painted_ = picture.copy();
    sameAsPaintedKey_ = picture.depth() == 32 ? picture.cacheKey() : 0;
    return;
  }
  // What was painted may come from another picture than the one known to match.
  if (picture.cacheKey() != sameAsPaintedKey_) sameAsPaintedKey_ = 0;
  const QRect inside = r.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    std::memcpy(painted_.scanLine(y) + inside.left() * 4, picture.constScanLine(y) + inside.left() * 4,
                static_cast<size_t>(inside.width()) * 4);
  }
}
