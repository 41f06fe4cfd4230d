/*
 * Holds an off-screen 32-bit picture that other code draws into, and repaints only the parts of
 * the widget that actually changed. ShowArea gathers drawn areas into one region and queues a
 * single ShowPending call on the event loop. ShowPending compares each area row by row with
 * painted_, the copy of what paintEvent last put on screen, and asks for repaints only where they
 * differ. paintEvent draws the picture and brings painted_ up to date for the region it painted.
 */
#include "display/form_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>

FormCanvas::FormCanvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Starts as 1x1 black; EnsureSize only ever grows it.
  picture = QImage(1, 1, QImage::Format_RGB32);
  picture.fill(Qt::black);
}

void FormCanvas::EnsureSize(int width, int height) {
  if (width <= picture.width() && height <= picture.height()) return;
  // Each side grows independently, so 800x600 asked for 700x900 becomes 800x900.
  QImage larger(std::max(width, picture.width()), std::max(height, picture.height()), QImage::Format_RGB32);
  larger.fill(Qt::black);
  {
    QPainter p(&larger);
    p.drawImage(0, 0, picture);
  }
  picture = larger;
}

void FormCanvas::ShowArea(const QRect& area) {
  pending_ += area;
  // Areas drawn in the same pass share one queued call; ShowPending clears the flag when it runs.
  if (showQueued_) return;
  showQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void FormCanvas::ShowPending() {
  showQueued_ = false;
  const QRegion pending = pending_;
  pending_ = QRegion();
  // With no matching 32-bit painted_ there is nothing to compare against, so every pending area is
  // repainted.
  if (painted_.size() != picture.size() || painted_.format() != picture.format() || picture.depth() != 32) {
    update(pending);
    return;
  }
  for (const QRect& r : pending) {
    // Only what the widget shows: a picture larger than the widget would otherwise differ forever in
    // the part that is never painted.
    const QRect inside = r.intersected(picture.rect()).intersected(rect());
    bool differs = false;
    for (int y = inside.top(); y <= inside.bottom() && !differs; ++y) {
      // RGB32 uses 4 bytes per pixel, so column x starts at byte x*4; the loop stops at the first
      // row that differs.
      differs = std::memcmp(painted_.constScanLine(y) + inside.left() * 4, picture.constScanLine(y) + inside.left() * 4,
                            static_cast<size_t>(inside.width()) * 4) != 0;
    }
    if (differs) update(inside);
  }
}

void FormCanvas::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), Qt::black);
  p.drawImage(event->rect().topLeft(), picture, event->rect());
  if (painted_.size() != picture.size() || painted_.format() != picture.format() || picture.depth() != 32) {
    // Nothing known of what was painted before: what is not painted now counts as unlike the picture.
    painted_ = QImage(picture.size(), picture.format());
    painted_.fill(Qt::black);
    painted_.invertPixels();
    // For other depths painted_ is never filled, so ShowPending keeps repainting every pending
    // area in full.
    if (picture.depth() != 32) return;
  }
  for (const QRect& r : event->region()) {
    const QRect inside = r.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      // Records exactly the pixels just painted, so the next ShowPending compares against what is
      // on screen.
      std::memcpy(painted_.scanLine(y) + inside.left() * 4, picture.constScanLine(y) + inside.left() * 4,
                  static_cast<size_t>(inside.width()) * 4);
    }
  }
}

void FormCanvas::resizeEvent(QResizeEvent* event) {
  EnsureSize(event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}
