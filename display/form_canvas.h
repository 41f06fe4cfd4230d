#pragma once
#include <QImage>
#include <QWidget>

// The main window's client area as one picture: the side frames, the lamps and the rounded frame
// outlines are copied or drawn into it, and the widget shows it. The map and the labels are child
// widgets on top of it.
class FormCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit FormCanvas(QWidget* parent = nullptr);
  QImage picture;

  // Makes the picture at least this large, keeping what it holds; new area is black.
  void EnsureSize(int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};
