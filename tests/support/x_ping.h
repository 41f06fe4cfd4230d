#pragma once
// A round trip through a program's X event queue: the window manager's ping, which the program answers in
// the order of the events it was sent before.
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/xcb_atom.h"

namespace zvtest {

// Pings `window`'s program and waits for its answer, at most boundMs: true once it answered. What the X
// server sent the program before the ping has then been taken from its queue and handled.
inline bool PingAnswered(const std::string& display, unsigned long window, int boundMs) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool answered = false;
  if (!xcb_connection_has_error(c)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = InternedAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = InternedAtom(c, "_NET_WM_PING");
    // The answer goes to the root window, to whoever listens there for its changes or its children's.
    const uint32_t listen = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &listen);
    const uint32_t token =
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = token;
    message.data.data32[2] = static_cast<uint32_t>(window);
    xcb_send_event(c, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!answered && !xcb_connection_has_error(c)) {
      xcb_generic_event_t* e = xcb_poll_for_event(c);
      if (e == nullptr) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        continue;
      }
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      answered = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == protocols &&
                 m->data.data32[0] == ping && m->data.data32[1] == token;
      free(e);
    }
  }
  xcb_disconnect(c);
  return answered;
}

}  // namespace zvtest
