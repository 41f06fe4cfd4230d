/*
 * Paints the colour box and passes on mouse presses. SetColour stores a colour and drops the
 * hatch, SetHatched shows the hatch instead, and both repaint through update().
 */
#include "display/colour_swatch.h"

#include <QMouseEvent>
#include <QPainter>

#include "display/canvas.h"

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) { setFixedSize(28, 16); }

void ColourSwatch::SetColour(uint32_t colour) {
  colour_ = colour;  // kept whole: stored settings may carry a high byte the drawing ignores
  hatched_ = false;
  update();
}

void ColourSwatch::SetHatched() {
  hatched_ = true;
  update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  if (hatched_) {
    p.fillRect(inside, Qt::white);
    p.fillRect(inside, QBrush(Qt::black, Qt::BDiagPattern));
  } else {
    p.fillRect(inside, QColor::fromRgb(RgbOf(colour_)));
  }
  p.setPen(Qt::gray);
  p.setBrush(Qt::NoBrush);
  // Shrunk by one because a one-pixel stroked rectangle covers one pixel past its right and bottom
  // edges.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourSwatch::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (onPress) onPress();
}
