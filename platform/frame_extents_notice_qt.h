#pragma once
#include <QMargins>
#include <functional>
#include <optional>

#include "platform/property_notice_qt.h"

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
class FrameExtentsNotice : public PropertyNotice {
 public:
  // `changed` runs for the window whose frame changed, from within the event's delivery, before the toolkit
  // has read it: queue what it does.
  explicit FrameExtentsNotice(std::function<void(const QWindow&)> changed);
};
