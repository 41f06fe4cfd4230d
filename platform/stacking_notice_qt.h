#pragma once
#include <functional>
#include <vector>

#include "platform/property_notice_qt.h"

class QWindow;

// Tells when the window manager's stacking order changes (of any program's windows: a click that raises a
// window, an activation, a window shown or closed). Only on an X display with a window manager that
// announces the order; elsewhere it never calls.
class StackingNotice : public PropertyNotice {
 public:
  // `changed` runs from within the event's delivery: queue what it does.
  explicit StackingNotice(std::function<void()> changed);
};

// The program's windows as the window manager stacks them, bottom first; empty where it says nothing.
std::vector<QWindow*> StackedProgramWindows();
