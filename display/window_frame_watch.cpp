#include "display/window_frame_watch.h"

#include "display/frame_place.h"
#include "platform/frame_extents_notice_qt.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

WindowFrameWatch::WindowFrameWatch(QWidget& window, std::function<void(bool)> changed)
    : QObject(&window), window_(window), changed_(std::move(changed)) {
  window.installEventFilter(this);
  WatchHandle();
  // A frame redrawn in place (thinner borders for a window of fixed size) comes with no event at all.
  extents_ = std::make_unique<FrameExtentsNotice>([this](const QWindow& w) {
    if (&w == window_.windowHandle()) Queue();
  });
  // A panel that comes, goes or changes its size changes the work area, not the window.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { Queue(); });
}

WindowFrameWatch::~WindowFrameWatch() = default;

QRect WindowFrameWatch::WorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

void WindowFrameWatch::WaitUntilShown(QWidget& window, int boundMs) {
  const QWindow* handle = window.windowHandle();
  if (!window.isVisible() || handle == nullptr || handle->isExposed()) return;
  QEventLoop loop;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (handle->isExposed() || waited.elapsed() >= boundMs) loop.quit();
  });
  poll.start(10);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void WindowFrameWatch::Placed(const QMargins& frame, const QRect& workArea) {
  frame_ = frame;
  workArea_ = workArea;
}

void WindowFrameWatch::WatchHandle() {
  if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
}

bool WindowFrameWatch::eventFilter(QObject* watched, QEvent* event) {
  // A new frame size or a resize by the window manager comes with a move or a resize. A window manager
  // that starts later frames the shown window where it stands: the client neither moves nor resizes, but
  // is unmapped and mapped again into the frame, and so exposed.
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::WinIdChange:
        WatchHandle();
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WindowStateChange:
        Queue();
        break;
      default:
        break;
    }
  } else if (event->type() == QEvent::Expose && watched == window_.windowHandle()) {
    Queue();
  }
  return QObject::eventFilter(watched, event);
}

void WindowFrameWatch::Queue() {
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
}

void WindowFrameWatch::Check() {
  queued_ = false;
  const QWindow* handle = window_.windowHandle();
  if (!window_.isVisible() || handle == nullptr || !handle->isExposed()) return;
  if (window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QMargins frame = KnownFrame(&window_);
  const QRect work = WorkArea();
  // A window shown again (from the tray) is unframed for a moment before the window manager frames it
  // as before: it keeps its place meanwhile.
  if (frame.isNull() && !frame_.isNull()) return;
  if (frame == frame_ && work == workArea_) return;
  // Taken as placed before the call: whatever the placement then does, the same frame and work area
  // never call back again, so the window cannot chase its own resize.
  const bool unplaced = frame_.isNull() || work != workArea_;
  Placed(frame, work);
  changed_(unplaced);
}
