#pragma once
#include <QMargins>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

class FrameExtentsNotice;
class QEvent;
class QWidget;

// What the window manager adds around a top-level window (caption and borders) is known only once it
// has framed the shown window, a moment after the window asked to be shown; without a window manager
// there is none, and one that starts later frames the window where it stands. The watch calls back, once
// and queued, when the frame or the work area differ from those the window was last placed for: with
// `unplaced` true when the window was placed before it had a frame or for another work area, false when
// only a frame it already had changed. A window maximised, minimised or full screen is the window
// manager's to place, and is left alone until it is normal again.
class WindowFrameWatch : public QObject {
 public:
  WindowFrameWatch(QWidget& window, std::function<void(bool unplaced)> changed);
  ~WindowFrameWatch() override;

  // The primary screen's work area: the screen less the desktop's panels.
  static QRect WorkArea();
  // Serves events, but no user input, until the window manager has shown the window (and so framed it),
  // at most boundMs. Returns at once for a hidden window or one that is shown already.
  static void WaitUntilShown(QWidget& window, int boundMs);

  // The frame and the work area the window was placed for.
  void Placed(const QMargins& frame, const QRect& workArea);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchHandle();
  void Queue();
  void Check();

  QWidget& window_;
  std::function<void(bool)> changed_;
  std::unique_ptr<FrameExtentsNotice> extents_;
  QMargins frame_;
  QRect workArea_;
  bool queued_ = false;
};
