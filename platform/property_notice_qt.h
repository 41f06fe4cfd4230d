#pragma once
#include <cstdint>
#include <functional>

#include "platform/x_event_filter_qt.h"

// Tells when a property of one name changes on an X window the program hears of (its own windows, the
// root window), and when the X server made the change. Only on an X display; elsewhere it never calls.
class PropertyNotice : public XEventFilter {
 public:
  // Installs itself on the application; `changed` gets the X window whose property changed and the server's
  // time of the change (its milliseconds), from within the event's delivery, before the toolkit has read
  // it: queue what it does.
  PropertyNotice(const char* name, std::function<void(uint32_t window, uint32_t time)> changed);

 private:
  bool OnEvent(const void* event, uint8_t type) override;

  std::function<void(uint32_t, uint32_t)> changed_;
  uint32_t atom_ = 0;  // the property's atom on this display, 0 where there is none
};
