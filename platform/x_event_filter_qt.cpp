/*
 * Installs itself as the application's native event filter only where an X connection exists. Each
 * xcb event reaches OnEvent with the sent-event bit cleared from its type.
 */
#include "platform/x_event_filter_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <xcb/xcb.h>

#include "platform/x_properties_qt.h"

XEventFilter::XEventFilter() {
  if (xprops::Connection() == nullptr) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

XEventFilter::~XEventFilter() {
  // The application may already be gone when the filter is destroyed.
  if (installed_ && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  // The top bit marks an event another client sent.
  return OnEvent(message, static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f);
}
