#pragma once
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <cstdint>
#include <functional>
#include <optional>

class QWindow;

// What the window manager announces of a window's frame on an X display. Where it announces frame
// extents at all, only its word counts: until it has announced a window's, it is still building that
// frame, and the toolkit, which then reads the frame off the window tree, may take a frame window not
// yet sized or a window not yet moved into it for the frame.
struct AnnouncedFrame {
  bool announcing = false;          // a window manager runs that announces frame extents
  std::optional<QMargins> extents;  // this window's, once announced
};
AnnouncedFrame ReadAnnouncedFrame(const QWindow& window);

// Tells when the window manager announces new frame extents for a window of the program. The toolkit
// reads the frame anew when next asked, but sends no event of its own: a window manager that redraws a
// frame it has built (a window whose size became fixed loses its resize handle) neither moves nor
// exposes the window. Only on an X display; elsewhere it never calls.
class FrameExtentsNotice : public QAbstractNativeEventFilter {
 public:
  // Installs itself on the application; `changed` runs for the window whose frame changed, from within
  // the event's delivery, before the toolkit has read it: queue what it does.
  explicit FrameExtentsNotice(std::function<void(const QWindow&)> changed);
  ~FrameExtentsNotice() override;
  FrameExtentsNotice(const FrameExtentsNotice&) = delete;
  FrameExtentsNotice& operator=(const FrameExtentsNotice&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<void(const QWindow&)> changed_;
  uint32_t atom_ = 0;  // _NET_FRAME_EXTENTS on this display, 0 where there is none
};
