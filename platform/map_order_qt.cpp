/*
 * Numbers each X map notification of the program's windows as it arrives, and can run one callback
 * on a chosen window's next map. A later map has a higher number, and 0 means never mapped.
 */
#include "platform/map_order_qt.h"

#include <QWindow>
#include <xcb/xcb.h>

#include <utility>

#include "platform/x_properties_qt.h"

uint64_t MapOrder::LastMapped(const QWindow& window) const {
  const auto found = last_.find(xprops::NativeWindow(window));
  return found != last_.end() ? found->second : 0;
}

void MapOrder::WhenNextMapped(const QWindow& window, std::function<void()> then) {
  awaited_ = xprops::NativeWindow(window);
  // A window with no native X window leaves nothing waiting.
  then_ = awaited_ != XCB_WINDOW_NONE ? std::move(then) : nullptr;
}

bool MapOrder::OnEvent(const void* event, uint8_t type) {
  if (type != XCB_MAP_NOTIFY) return false;
  const xcb_window_t window = static_cast<const xcb_map_notify_event_t*>(event)->window;
  // Pre-increment makes the first map 1, keeping 0 for a window never heard.
  last_[window] = ++heard_;
  xprops::KeepOwnWindows(last_);
  if (window == awaited_ && then_) {
    // Moved out and cleared before the call, so the callback may register a new wait without
    // erasing it.
    const std::function<void()> then = std::move(then_);
    Forget();
    then();
  }
  // Never consumes the event; the toolkit still handles every map.
  return false;
}
