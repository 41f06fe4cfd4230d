#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>

// Hears the X events of the program as they come, before the toolkit handles them: installed on the
// application for the filter's life where the program runs on an X display; elsewhere it hears nothing.
class XEventFilter : public QAbstractNativeEventFilter {
 public:
  XEventFilter(const XEventFilter&) = delete;
  XEventFilter& operator=(const XEventFilter&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) final;

 protected:
  XEventFilter();
  ~XEventFilter() override;

  // Each event (an xcb_generic_event_t) with its type, whether the server or another client sent it;
  // true drops it before the toolkit hears of it.
  virtual bool OnEvent(const void* event, uint8_t type) = 0;

 private:
  bool installed_ = false;
};
