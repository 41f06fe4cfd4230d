#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <vector>

class QWindow;

// Tells when the window manager's stacking order changes (of any program's windows: a click that raises a
// window, an activation, a window shown or closed). Only on an X display with a window manager that
// announces the order; elsewhere it never calls.
class StackingNotice : public QAbstractNativeEventFilter {
 public:
  // Installs itself on the application; `changed` runs from within the event's delivery: queue what it does.
  explicit StackingNotice(std::function<void()> changed);
  ~StackingNotice() override;
  StackingNotice(const StackingNotice&) = delete;
  StackingNotice& operator=(const StackingNotice&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<void()> changed_;
  uint32_t atom_ = 0;  // _NET_CLIENT_LIST_STACKING on this display, 0 where there is none
  uint32_t root_ = 0;
};

// The program's windows as the window manager stacks them, bottom first; empty where it says nothing.
std::vector<QWindow*> StackedProgramWindows();
