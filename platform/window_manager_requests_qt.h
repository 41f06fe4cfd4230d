#pragma once
#include <cstdint>
#include <optional>
#include <vector>

class QWindow;

// What the program asks of the window manager for a window of its own, at the X level, behind the toolkit's
// back: the toolkit's idea of the window (shown, normal) and what runs in it (a dialog's own loop) stay as
// they were. Each returns false where there is no X display or the window has no native window now.

// Asks the window manager to minimise the window, as its minimise button would. The manager may refuse; the
// toolkit hears of it only if the manager does it.
bool AskToMinimise(const QWindow& window);

// Takes the window off the screen: the window manager lets it go, as for a closed window, yet the toolkit
// still takes it as shown, so no close, hide or show handler runs and a dialog running in it runs on.
// Returns the states the manager showed it in (modal, stays on top, maximised ...), which it forgets of a
// window it lets go; none where the window could not be taken off.
std::optional<std::vector<uint32_t>> Withdraw(const QWindow& window);
// Puts a window taken off the screen back on it, where it was and in the states it showed in: the window
// manager takes it on again.
bool GiveBack(const QWindow& window, const std::vector<uint32_t>& states);

// Tells the window manager again which window the window belongs to (the owner it is transient for). A
// manager that let the owner go (hidden in the tray) may forget it of the windows that kept it, and then
// no longer keeps them above the owner once it is back.
bool TellOwnerAgain(const QWindow& window);
