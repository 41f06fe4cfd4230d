#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

// Tells when a property of one name changes on an X window the program hears of (its own windows, the
// root window), and when the X server made the change. Only on an X display; elsewhere it never calls.
class PropertyNotice : public QAbstractNativeEventFilter {
 public:
  // Installs itself on the application; `changed` gets the X window whose property changed and the server's
  // time of the change (its milliseconds), from within the event's delivery, before the toolkit has read
  // it: queue what it does.
  PropertyNotice(const char* name, std::function<void(uint32_t window, uint32_t time)> changed);
  ~PropertyNotice() override;
  PropertyNotice(const PropertyNotice&) = delete;
  PropertyNotice& operator=(const PropertyNotice&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<void(uint32_t, uint32_t)> changed_;
  uint32_t atom_ = 0;  // the property's atom on this display, 0 where there is none
};
