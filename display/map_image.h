#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

// The visible map: a widget that shows its picture 1:1. Everything is drawn into the picture, never into
// the widget, so tests read the pixels from the picture.
class MapImage : public QWidget {
  Q_OBJECT

 public:
  explicit MapImage(QWidget* parent = nullptr) : QWidget(parent) {}
  QImage picture;

  // Sets the widget and a black picture to side x side.
  void SetSide(int side);
  // Repaints when the picture differs from what the widget last painted; a redraw of an unchanged map
  // (every redraw of the idle program) repaints nothing.
  void ShowPicture() { ShowArea(picture.rect()); }
  // The same for a part of the picture: only that area is compared and repainted.
  void ShowArea(const QRect& area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage painted_;  // the picture as the widget last painted it
  // The cache key of a picture known to be painted_ in full; any write to the picture changes its key.
  int64_t sameAsPaintedKey_ = 0;
};
