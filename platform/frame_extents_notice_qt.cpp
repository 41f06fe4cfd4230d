#include "platform/frame_extents_notice_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <vector>

#include "platform/x_properties_qt.h"

namespace {
constexpr char kFrameExtents[] = "_NET_FRAME_EXTENTS";
}  // namespace

AnnouncedFrame ReadAnnouncedFrame(const QWindow& window) {
  AnnouncedFrame frame;
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr || window.handle() == nullptr) return frame;
  const xcb_atom_t extents = xprops::ExistingAtom(c, kFrameExtents);
  if (!xprops::ManagerSupports(c, extents)) return frame;
  frame.announcing = true;
  const std::vector<uint32_t> e = xprops::Items(c, xprops::NativeWindow(window), extents, XCB_ATOM_CARDINAL);
  // Announced as left, right, top, bottom.
  if (e.size() == 4) frame.extents = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
  return frame;
}

FrameExtentsNotice::FrameExtentsNotice(std::function<void(const QWindow&)> changed) : changed_(std::move(changed)) {
  xcb_connection_t* connection = xprops::Connection();
  if (connection == nullptr) return;
  atom_ = xprops::Atom(connection, kFrameExtents, false);
  if (atom_ == XCB_ATOM_NONE) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtentsNotice::~FrameExtentsNotice() {
  if (atom_ != 0 && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameExtentsNotice::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (atom_ == 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != atom_) return false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() != nullptr && window->winId() == notify->window) {
      changed_(*window);
      break;
    }
  }
  return false;
}
