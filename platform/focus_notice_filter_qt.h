#pragma once
#include <cstdint>
#include <functional>

#include "platform/x_event_filter_qt.h"

class QWindow;

// What the window manager tells a window of the program of the keyboard: given to it (its focus, or the offer
// of it to a window that takes the focus itself) or taken from it. The toolkit answers each of these, for a
// window that a modal dialog blocks, by asking the manager to activate the dialog, and a manager that has
// just minimised the dialog brings it back for that. The program may decline them where it must not ask:
// such a notice is dropped before the toolkit hears of it. Only on an X display; elsewhere nothing is dropped.
class FocusNoticeFilter : public XEventFilter {
 public:
  // Installs itself on the application. `decline` is asked, from within the event's delivery, of the window
  // each notice is for: true drops the notice.
  explicit FocusNoticeFilter(std::function<bool(QWindow&)> decline);

 private:
  bool OnEvent(const void* event, uint8_t type) override;

  std::function<bool(QWindow&)> decline_;
  uint32_t protocols_ = 0;  // WM_PROTOCOLS and WM_TAKE_FOCUS on this display; none where there is no display
  uint32_t takeFocus_ = 0;
};
