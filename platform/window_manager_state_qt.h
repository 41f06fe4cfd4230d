#pragma once
#include <optional>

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
