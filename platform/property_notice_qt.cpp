/*
 * Looks up one property's atom on construction and, for each X property-change event with that
 * atom, passes the event's window and server time to the callback.
 */
#include "platform/property_notice_qt.h"

#include <xcb/xcb.h>

#include "platform/x_properties_qt.h"

PropertyNotice::PropertyNotice(const char* name, std::function<void(uint32_t, uint32_t)> changed)
    : changed_(std::move(changed)) {
  xcb_connection_t* connection = xprops::Connection();
  // Without an X connection atom_ stays 0 (XCB_ATOM_NONE), so OnEvent ignores every event.
  if (connection == nullptr) return;
  atom_ = xprops::Atom(connection, name, false);
}

bool PropertyNotice::OnEvent(const void* event, uint8_t type) {
  if (atom_ == XCB_ATOM_NONE || type != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(event);
  if (notify->atom == atom_) changed_(notify->window, notify->time);
  return false;
}
