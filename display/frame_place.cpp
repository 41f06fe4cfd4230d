#include "display/frame_place.h"

#include "platform/frame_extents_notice_qt.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// While the window manager builds a frame the platform may read it from a frame window not yet sized,
// with negative sides: not a frame to place by.
bool Plausible(const QMargins& m) { return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0; }

// What the platform says of the window's frame now; none while that cannot be trusted. A window manager
// that announces frames is believed only once it has announced this window's.
std::optional<QMargins> LiveFrame(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (handle == nullptr) return std::nullopt;
  const AnnouncedFrame announced = ReadAnnouncedFrame(*handle);
  if (announced.announcing) return announced.extents;
  const QMargins m = handle->frameMargins();
  if (!Plausible(m)) return std::nullopt;
  return m;
}

// Keeps a window at its place while the window manager frames it after a show. The frame comes after
// the window is mapped, in the manager's own time; the window's move, resize and expose events are the
// moments to look at it again.
class FramePlacer : public QObject {
  Q_OBJECT

 public:
  explicit FramePlacer(QWidget* window)
      : QObject(window),
        window_(window),
        // A frame finished after the window showed comes with no event of the window's own.
        extents_([this](const QWindow& w) {
          if (settling_ && &w == window_->windowHandle())
            QMetaObject::invokeMethod(this, [this] { Settle(false); }, Qt::QueuedConnection);
        }) {}

  void Place(FramePosition where, QMargins expected) {
    where_ = std::move(where);
    const QMargins known = KnownFrame(window_);
    settling_ = known.isNull();
    exposed_ = false;
    applied_ = settling_ ? expected : known;
    MoveClient(applied_);
    if (settling_ && window_->windowHandle()) window_->windowHandle()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (settling_ && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Expose)) {
      // Placed after the toolkit has finished with the event that brought the news.
      QMetaObject::invokeMethod(this, [this, exposed = t == QEvent::Expose] { Settle(exposed); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Placed again whenever the frame turns out other than the one placed by; a frame known once the window
  // is exposed ends the watch (no frame by then: the manager gives it none). A manager may expose the
  // window before it has finished its frame.
  void Settle(bool exposed) {
    if (!settling_) return;
    exposed_ = exposed_ || exposed;
    const std::optional<QMargins> frame = LiveFrame(window_);
    if (!frame || (frame->isNull() && !exposed_)) return;
    if (*frame != applied_) {
      applied_ = *frame;
      MoveClient(applied_);
    }
    if (exposed_) settling_ = false;
  }

  void MoveClient(const QMargins& frame) { MoveFrameTo(window_, where_(frame), frame); }

  QWidget* window_;
  FramePosition where_;
  QMargins applied_;
  bool settling_ = false;
  bool exposed_ = false;
  FrameExtentsNotice extents_;
};

FramePlacer* PlacerOf(QWidget* window) {
  auto* placer = window->findChild<FramePlacer*>(QString(), Qt::FindDirectChildrenOnly);
  return placer ? placer : new FramePlacer(window);
}

}  // namespace

QMargins KnownFrame(const QWidget* window) {
  if (window == nullptr) return {};
  // The platform's answer is fresh; the widget keeps the last one while the window is hidden.
  const std::optional<QMargins> live = LiveFrame(window);
  if (live && !live->isNull()) return *live;
  const QRect frame = window->frameGeometry(), client = window->geometry();
  const QMargins kept(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                      frame.bottom() - client.bottom());
  return Plausible(kept) ? kept : QMargins();
}

QPoint MoveFrameTo(QWidget* window, QPoint topLeft, const QMargins& frame) {
  // The client area goes where the frame puts it; the window manager builds the frame around it.
  const QPoint client = topLeft + QPoint(frame.left(), frame.top());
  if (window->geometry().topLeft() != client) window->setGeometry(QRect(client, window->size()));
  return client;
}

QPoint KeptInside(QPoint wanted, QSize size, const QRect& area) {
  if (area.isEmpty()) return wanted;
  return {std::max(area.left(), std::min(wanted.x(), area.right() + 1 - size.width())),
          std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - size.height()))};
}

QMargins ExpectedFrame(const QWidget* window, std::initializer_list<const QWidget*> likeWindows) {
  QMargins frame = KnownFrame(window);
  for (const QWidget* like : likeWindows) {
    if (!frame.isNull()) break;
    frame = KnownFrame(like);
  }
  return frame;
}

void PlaceByFrame(QWidget* window, FramePosition where, QMargins expected) {
  PlacerOf(window)->Place(std::move(where), expected);
}

#include "frame_place.moc"
