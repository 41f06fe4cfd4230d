#include "platform/window_manager_requests_qt.h"

#include <xcb/xcb.h>

#include <QWindow>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/x_properties_qt.h"

namespace {
constexpr uint32_t kIconicState = 3;  // the state a client asks for to be minimised
constexpr char kNetWmState[] = "_NET_WM_STATE";

// A client's message to the window manager goes to the root window, where the manager listens.
void SendToManager(xcb_connection_t* c, const void* event) {
  xcb_send_event(c, 0, xprops::Root(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 static_cast<const char*>(event));
}
}  // namespace

bool AskToMinimise(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return false;
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = w;
  event.type = xprops::Atom(c, "WM_CHANGE_STATE", false);
  event.data.data32[0] = kIconicState;
  SendToManager(c, &event);
  xcb_flush(c);
  return true;
}

std::optional<std::vector<uint32_t>> Withdraw(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return std::nullopt;
  // The manager's own marks of the moment (minimised, has the keyboard) are not the window's to keep.
  const xcb_atom_t own[] = {xprops::Atom(c, "_NET_WM_STATE_HIDDEN", false),
                            xprops::Atom(c, "_NET_WM_STATE_FOCUSED", false)};
  std::vector<uint32_t> states = xprops::Items(c, w, xprops::Atom(c, kNetWmState, false), XCB_ATOM_ATOM);
  states.erase(std::remove_if(
                   states.begin(), states.end(),
                   [&](uint32_t s) { return std::find(std::begin(own), std::end(own), s) != std::end(own); }),
               states.end());
  xcb_unmap_window(c, w);
  // A minimised window is unmapped already, and its unmap tells the manager nothing: the manager is told
  // as well, as a client withdrawing a window tells it.
  xcb_unmap_notify_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_UNMAP_NOTIFY;
  event.event = xprops::Root(c);
  event.window = w;
  SendToManager(c, &event);
  xcb_flush(c);
  return states;
}

bool GiveBack(const QWindow& window, const std::vector<uint32_t>& states) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return false;
  // A window not yet mapped tells the manager its states itself, as the toolkit does before a first show.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, xprops::Atom(c, kNetWmState, false), XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_map_window(c, w);
  xcb_flush(c);
  return true;
}

bool TellOwnerAgain(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return false;
  const std::vector<uint32_t> owner = xprops::Items(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
  if (owner.empty()) return false;
  // Written again as it is: the change itself is what the manager hears.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                      owner.data());
  xcb_flush(c);
  return true;
}
