#include "platform/map_order_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <utility>

#include "platform/x_properties_qt.h"

MapOrder::MapOrder() {
  if (xprops::Connection() == nullptr) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

MapOrder::~MapOrder() {
  if (installed_ && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

uint64_t MapOrder::LastMapped(const QWindow& window) const {
  const auto found = last_.find(xprops::NativeWindow(window));
  return found != last_.end() ? found->second : 0;
}

void MapOrder::WhenNextMapped(const QWindow& window, std::function<void()> then) {
  awaited_ = xprops::NativeWindow(window);
  then_ = awaited_ != XCB_WINDOW_NONE ? std::move(then) : nullptr;
}

bool MapOrder::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
  const xcb_window_t window = static_cast<const xcb_map_notify_event_t*>(message)->window;
  last_[window] = ++heard_;
  xprops::KeepOwnWindows(last_);
  if (window == awaited_ && then_) {
    const std::function<void()> then = std::move(then_);
    Forget();
    then();
  }
  return false;
}
