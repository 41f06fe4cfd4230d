#include "platform/frame_extents_notice_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
constexpr char kFrameExtents[] = "_NET_FRAME_EXTENTS";
}  // namespace

FrameExtentsNotice::FrameExtentsNotice(std::function<void(const QWindow&)> changed) : changed_(std::move(changed)) {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(kFrameExtents)), kFrameExtents);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                       &std::free);
  if (reply == nullptr) return;
  atom_ = reply->atom;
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
