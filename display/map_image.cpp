#include "display/map_image.h"

#include <QPaintEvent>
#include <QPainter>

void MapImage::SetSide(int side) {
  picture = QImage(side, side, QImage::Format_RGB32);
  picture.fill(Qt::black);
  setFixedSize(side, side);
}

void MapImage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.drawImage(event->rect().topLeft(), picture, event->rect());
}
