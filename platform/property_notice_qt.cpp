#include "platform/property_notice_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <xcb/xcb.h>

#include "platform/x_properties_qt.h"

PropertyNotice::PropertyNotice(const char* name, std::function<void(uint32_t, uint32_t)> changed)
    : changed_(std::move(changed)) {
  xcb_connection_t* connection = xprops::Connection();
  if (connection == nullptr) return;
  atom_ = xprops::Atom(connection, name, false);
  if (atom_ == XCB_ATOM_NONE) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
}

PropertyNotice::~PropertyNotice() {
  if (atom_ != 0 && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool PropertyNotice::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (atom_ == 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom == atom_) changed_(notify->window, notify->time);
  return false;
}
