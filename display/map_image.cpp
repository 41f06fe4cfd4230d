#include "display/map_image.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstring>

void MapImage::SetSide(int side) {
  picture = QImage(side, side, QImage::Format_RGB32);
  picture.fill(Qt::black);
  setFixedSize(side, side);
}

void MapImage::ShowPicture() {
  const bool same = !picture.isNull() && picture.depth() == 32 && painted_.size() == picture.size() && painted_.format() == picture.format() &&
                    painted_.bytesPerLine() == picture.bytesPerLine() &&
                    std::memcmp(painted_.constBits(), picture.constBits(), static_cast<size_t>(picture.sizeInBytes())) == 0;
  if (!same) update();
}

void MapImage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect r = event->rect();
  p.drawImage(r.topLeft(), picture, r);
  if (painted_.size() != picture.size() || painted_.format() != picture.format() || picture.depth() != 32) {
    painted_ = picture.copy();
    return;
  }
  const QRect inside = r.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    std::memcpy(painted_.scanLine(y) + inside.left() * 4, picture.constScanLine(y) + inside.left() * 4,
                static_cast<size_t>(inside.width()) * 4);
  }
}
