/*
 * Watches raw XCB events for keyboard focus notices and passes the matching top-level Qt window to
 * the decline callback, whose answer becomes OnEvent's result. The notices are focus in and out
 * events, except those caused by the pointer, and WM_PROTOCOLS client messages offering
 * WM_TAKE_FOCUS. The constructor looks up both atoms once.
 */
#include "platform/focus_notice_filter_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include "platform/x_properties_qt.h"

namespace {
// The X window a notice of the keyboard is for; none for any other event.
xcb_window_t NoticeFor(const void* event, uint8_t type, uint32_t protocols, uint32_t takeFocus) {
  switch (type) {
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      // Focus-out events share the focus-in layout in XCB, so one cast serves both.
      const auto* focus = static_cast<const xcb_focus_in_event_t*>(event);
      // The pointer's passing through says nothing of the keyboard.
      return focus->detail == XCB_NOTIFY_DETAIL_POINTER ? xcb_window_t{XCB_WINDOW_NONE} : focus->event;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* message = static_cast<const xcb_client_message_event_t*>(event);
      // In a WM_PROTOCOLS message, the first 32-bit data word names the protocol offered.
      const bool offer = message->format == 32 && message->type == protocols && message->data.data32[0] == takeFocus;
      return offer ? message->window : xcb_window_t{XCB_WINDOW_NONE};
    }
    default:
      return XCB_WINDOW_NONE;
  }
}
}  // namespace

FocusNoticeFilter::FocusNoticeFilter(std::function<bool(QWindow&)> decline) : decline_(std::move(decline)) {
  xcb_connection_t* c = xprops::Connection();
  // Without an X connection, the atoms are not looked up.
  if (c == nullptr) return;
  protocols_ = xprops::Atom(c, "WM_PROTOCOLS", false);
  takeFocus_ = xprops::Atom(c, "WM_TAKE_FOCUS", false);
}

bool FocusNoticeFilter::OnEvent(const void* event, uint8_t type) {
  const xcb_window_t target = NoticeFor(event, type, protocols_, takeFocus_);
  if (target == XCB_WINDOW_NONE) return false;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (xprops::NativeWindow(*w) == target) return decline_(*w);
  return false;
}
