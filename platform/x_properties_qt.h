#pragma once
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Reading what the X server and its window manager hold on the program's windows. Every call is a round
// trip to the server: for answers at a moment that matters, not in a loop of paint.
namespace xprops {

// The program's connection to the X server; null on any other display (offscreen, a test's platform).
xcb_connection_t* Connection();
xcb_window_t Root(xcb_connection_t* c);
// The atom of the name; with `onlyIfExists`, none while no client has made it.
xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists);
inline xcb_atom_t ExistingAtom(xcb_connection_t* c, const char* name) { return Atom(c, name, true); }
// The 32-bit items of a window's property, empty when it has none of that type.
std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
// A window manager runs (its check window names itself) and lists the atom among what it supports.
bool ManagerSupports(xcb_connection_t* c, xcb_atom_t atom);
// The X window of a window of the program that has one now; none before it is made or after it is destroyed.
xcb_window_t NativeWindow(const QWindow& window);

// What is held of windows by their X window, past a few dozen of them, keeps only the program's windows now:
// forms closed and opened again get new windows, and a program runs for days.
template <typename T>
void KeepOwnWindows(std::unordered_map<uint32_t, T>& byWindow) {
  constexpr size_t kKept = 64;
  if (byWindow.size() <= kKept) return;
  std::unordered_map<uint32_t, T> kept;
  for (const QWindow* w : QGuiApplication::topLevelWindows()) {
    const auto own = byWindow.find(NativeWindow(*w));
    if (own != byWindow.end()) kept.insert(*own);
  }
  byWindow = std::move(kept);
}

}  // namespace xprops
