#include "platform/tray_host_qt.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/x_properties_qt.h"

namespace {
// The window of the host that holds the first screen's tray; none while none does.
xcb_window_t TrayOwner(xcb_connection_t* c) {
  const xcb_atom_t tray = xprops::Atom(c, "_NET_SYSTEM_TRAY_S0", false);
  xcb_get_selection_owner_reply_t* r =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, tray), nullptr);
  if (r == nullptr) return XCB_WINDOW_NONE;
  const xcb_window_t owner = r->owner;
  std::free(r);
  return owner;
}
}  // namespace

std::optional<bool> TrayHeldNow() {
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr) return std::nullopt;
  return TrayOwner(c) != XCB_WINDOW_NONE;
}

TrayHostGoneNotice::TrayHostGoneNotice(std::function<void()> gone) : gone_(std::move(gone)) {}

bool TrayHostGoneNotice::WatchHost() {
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr) return true;
  const xcb_window_t owner = TrayOwner(c);
  if (owner == XCB_WINDOW_NONE) return false;
  if (owner == host_) return true;
  // Added to what the program hears of that window already (the toolkit listens to it too).
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, owner), nullptr);
  if (a == nullptr) return false;  // gone already
  const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  std::free(a);
  if (xcb_generic_error_t* e =
          xcb_request_check(c, xcb_change_window_attributes_checked(c, owner, XCB_CW_EVENT_MASK, &mask))) {
    std::free(e);
    return false;
  }
  // A host gone between the two asks is not heard of by its window's end: asked again.
  if (TrayOwner(c) != owner) return false;
  host_ = owner;
  return true;
}

bool TrayHostGoneNotice::OnEvent(const void* event, uint8_t type) {
  if (host_ == XCB_WINDOW_NONE || type != XCB_DESTROY_NOTIFY) return false;
  if (static_cast<const xcb_destroy_notify_event_t*>(event)->window != host_) return false;
  host_ = 0;
  gone_();
  return false;
}
