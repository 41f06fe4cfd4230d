#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "platform/property_notice_qt.h"

class QWindow;

// What the window manager says of a window of the program. None where it says nothing: no X display, no
// window manager, or a window it does not manage now (not made yet, hidden, destroyed). The toolkit's own
// word then stands. Each call asks the X server.

// The window manager has minimised the window (its state is iconic). The toolkit takes a window as
// minimised as soon as the program asks, whether or not the window manager does it.
std::optional<bool> ManagerMinimised(const QWindow& window);

// The window manager lets the window be minimised: a manager may refuse a window without a minimise
// button.
std::optional<bool> ManagerLetsMinimise(const QWindow& window);

// The window is off the screen and the window manager holds no state for it: it was withdrawn, or never
// taken on. A window the toolkit holds as shown should not be so.
std::optional<bool> WithdrawnFromScreen(const QWindow& window);

// Tells when the window manager lets a window of the program go (withdraws it, its state removed).
class ManagerLetGoNotice {
 public:
  // `letGo` gets the window, from within the event's delivery: queue what it does.
  explicit ManagerLetGoNotice(std::function<void(QWindow& window)> letGo);

 private:
  PropertyNotice notice_;
};

// When the window manager last minimised each window of the program, in the X server's milliseconds, heard
// as its changes come. A state read later tells only the state now: a program busy elsewhere hears of
// several changes at once, and could not tell their order; and a manager may say again of a minimised
// window that it is minimised, which is no new minimise.
class ManagerMinimises {
 public:
  ManagerMinimises();
  // The server's time the window manager minimised the window; none when it is not minimised, as last
  // heard, or nothing has been heard of it.
  std::optional<uint32_t> MinimisedSince(const QWindow& window) const;

 private:
  struct State {
    bool minimised = false;
    uint32_t since = 0;  // the server's time of the change to it
  };
  void Heard(uint32_t window, uint32_t time);

  std::unordered_map<uint32_t, State> states_;  // by X window
  PropertyNotice notice_;
};
