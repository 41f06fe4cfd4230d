#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>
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
  // Shows an area drawn into: once the drawing queued on the GUI thread is done, the widget repaints the
  // parts that then differ from what it last painted. Frames are drawn on every pass, and two that
  // overlap overwrite each other's pixels and put them back within the same pass; the idle window then
  // repaints nothing.
  void ShowArea(const QRect& area);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowPending();

  QImage painted_;  // the picture as the widget last painted it
  QRegion pending_;
  bool showQueued_ = false;
};
