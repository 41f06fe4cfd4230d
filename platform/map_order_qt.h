#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/x_event_filter_qt.h"

class QWindow;

// The order in which the X server last mapped each window of the program: the window manager brought it on
// the screen (a show, a restore from minimised). Heard as the events come, before the toolkit reads the
// windows' states: a program busy elsewhere reads a state only when it gets to it, and a restore soon
// followed by a minimise then reads as no change at all. Only on an X display; elsewhere it hears nothing.
class MapOrder : public XEventFilter {
 public:
  // How many maps of the program's windows have been heard so far.
  uint64_t Heard() const { return heard_; }
  // Which of those maps was the window's last: a window mapped later has a higher number; 0 when none.
  uint64_t LastMapped(const QWindow& window) const;
  // Calls then, once, when the window's next map is heard; a later call replaces an earlier one that has not
  // come. Called from inside the event's handling: what it asks of the server should wait for the loop.
  void WhenNextMapped(const QWindow& window, std::function<void()> then);
  // Drops the call still waiting, if any.
  void Forget() { awaited_ = 0; then_ = nullptr; }

 private:
  bool OnEvent(const void* event, uint8_t type) override;

  uint64_t heard_ = 0;
  std::unordered_map<uint32_t, uint64_t> last_;  // by X window
  uint32_t awaited_ = 0;  // the X window whose next map then_ waits for
  std::function<void()> then_;
};
