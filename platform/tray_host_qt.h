#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/x_event_filter_qt.h"

// The tray host as the X server has it at this moment, not as the toolkit last heard: a host killed a moment
// ago still holds the tray for the toolkit until it gets to the news, and a window hidden into that tray
// meanwhile would have no way back. Only on an X display; elsewhere none is known.

// Whether a tray host holds the screen's tray now; none off X.
std::optional<bool> TrayHeldNow();

// Tells when the tray host being watched goes away.
class TrayHostGoneNotice : public XEventFilter {
 public:
  explicit TrayHostGoneNotice(std::function<void()> gone);
  // Watches the host that holds the tray now. False when none holds it, or it went as it was being watched;
  // true off X, where there is nothing to watch.
  bool WatchHost();

 private:
  bool OnEvent(const void* event, uint8_t type) override;

  std::function<void()> gone_;
  uint32_t host_ = 0;  // the X window of the host watched; 0 for none
};
