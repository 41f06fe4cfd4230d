#include "display/form_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

FormCanvas::FormCanvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  picture = QImage(1, 1, QImage::Format_RGB32);
  picture.fill(Qt::black);
}

void FormCanvas::EnsureSize(int width, int height) {
  if (width <= picture.width() && height <= picture.height()) return;
  QImage larger(std::max(width, picture.width()), std::max(height, picture.height()), QImage::Format_RGB32);
  larger.fill(Qt::black);
  {
    QPainter p(&larger);
    p.drawImage(0, 0, picture);
  }
  picture = larger;
}

void FormCanvas::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), Qt::black);
  p.drawImage(event->rect().topLeft(), picture, event->rect());
}

void FormCanvas::resizeEvent(QResizeEvent* event) {
  EnsureSize(event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}
