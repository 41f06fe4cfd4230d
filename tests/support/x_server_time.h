#pragma once
// The X server's clock, as a client reads it: the time of a property change of its own.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/wait_bound.h"

namespace zvtest {

// The server's time of the next change of `property` on `window` that the connection hears of (it has asked
// for the window's property changes); 0 when the connection breaks first.
inline uint32_t PropertyChangeTime(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  uint32_t time = 0;
  while (time == 0) {
    xcb_generic_event_t* e = xcb_wait_for_event(c);
    if (e == nullptr) break;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window &&
        notify->atom == property)
      time = notify->time;
    free(e);
  }
  return time;
}

// The server's milliseconds now on the display; 0 when it cannot be reached.
inline uint32_t XServerTime(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  uint32_t time = 0;
  if (!xcb_connection_has_error(c)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    time = PropertyChangeTime(c, w, XCB_ATOM_WM_NAME);
  }
  xcb_disconnect(c);
  return time;
}

// A user's pause between two moves (a form minimised, then the main window), by the server's clock, which
// stamps what the window manager does: a second from now.
inline bool UsersPause(const std::string& display) {
  const uint32_t from = XServerTime(display);
  return from != 0 && WaitUntil([&] { return XServerTime(display) - from >= 1000; });
}

}  // namespace zvtest
