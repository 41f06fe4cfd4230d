#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class QWindow;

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
