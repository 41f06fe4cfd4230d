/*
 * Reads the window manager's WM_STATE on the program's X windows to tell whether a window is
 * minimised (iconic), let go (withdrawn or no state) or off the screen. It also reads
 * _NET_WM_ALLOWED_ACTIONS to tell whether the manager allows minimising. Each query first resolves
 * the connection and the native window, and returns none where either is missing. Two classes hear
 * WM_STATE changes through a PropertyNotice. ManagerLetGoNotice hands the matching top-level
 * window to a callback once the manager drops its state. ManagerMinimises keeps, per X window, the
 * last change of minimised state with the server time of that change.
 */
#include "platform/window_manager_state_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/x_properties_qt.h"

namespace {
constexpr uint32_t kIconicState = 3;  // the window manager's WM_STATE of a minimised window

// WM_STATE's withdrawn value; LetGo also takes a window with no WM_STATE at all as this.
constexpr uint32_t kWithdrawnState = 0;

// The window manager's state of the window (WM_STATE); none where it has set none.
std::optional<uint32_t> ManagersState(xcb_connection_t* c, xcb_window_t w) {
  // If no client has interned WM_STATE, no window can carry it, so this asks without creating the
  // atom.
  const xcb_atom_t wmState = xprops::ExistingAtom(c, "WM_STATE");
  if (wmState == XCB_ATOM_NONE) return std::nullopt;
  // WM_STATE's type is its own atom, so it is passed as both property and type; a property of
  // another type or format comes back empty.
  const std::vector<uint32_t> state = xprops::Items(c, w, wmState, wmState);
  if (state.empty()) return std::nullopt;
  return state[0];
}

// The window manager's state of the window is iconic; none where it has set none.
std::optional<bool> Iconic(xcb_connection_t* c, xcb_window_t w) {
  const std::optional<uint32_t> state = ManagersState(c, w);
  if (!state) return std::nullopt;
  return *state == kIconicState;
}

// The window manager holds no state for the window.
bool LetGo(xcb_connection_t* c, xcb_window_t w) { return ManagersState(c, w).value_or(kWithdrawnState) == kWithdrawnState; }
}  // namespace

std::optional<bool> WithdrawnFromScreen(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return std::nullopt;
  // The reply is allocated by xcb and freed here; it is null when the request fails, as for a
  // window already destroyed.
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  if (a == nullptr) return std::nullopt;
  const bool unmapped = a->map_state == XCB_MAP_STATE_UNMAPPED;
  std::free(a);
  // Unmapped alone is not enough: a minimised window is unmapped too but keeps state 3, so it
  // gives false; a withdrawn one (state 0 or none) gives true.
  return unmapped && LetGo(c, w);
}

ManagerLetGoNotice::ManagerLetGoNotice(std::function<void(QWindow&)> letGo)
    : notice_("WM_STATE", [letGo = std::move(letGo)](uint32_t id, uint32_t) {
        xcb_connection_t* c = xprops::Connection();
        // Only windows whose state is now withdrawn or absent pass; the id is then matched against
        // the top-level windows, so a window that is not one of them never reaches the callback.
        if (c == nullptr || !LetGo(c, id)) return;
        for (QWindow* w : QGuiApplication::topLevelWindows())
          if (xprops::NativeWindow(*w) == id) letGo(*w);
      }) {}

std::optional<bool> ManagerMinimised(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return std::nullopt;
  return Iconic(c, w);
}

std::optional<bool> ManagerLetsMinimise(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_atom_t allowed = xprops::ExistingAtom(c, "_NET_WM_ALLOWED_ACTIONS");
  // Without a running manager that lists the atom, an absent property would mean nothing, so the
  // answer is none.
  if (!xprops::ManagerSupports(c, allowed)) return std::nullopt;
  const std::vector<uint32_t> actions = xprops::Items(c, w, allowed, XCB_ATOM_ATOM);
  // An empty list says nothing about this window, so none rather than false.
  if (actions.empty()) return std::nullopt;
  const xcb_atom_t minimise = xprops::ExistingAtom(c, "_NET_WM_ACTION_MINIMIZE");
  return std::find(actions.begin(), actions.end(), minimise) != actions.end();
}

// notice_ is declared after states_, so it is built after and destroyed before the map its
// callback writes.
ManagerMinimises::ManagerMinimises()
    : notice_("WM_STATE", [this](uint32_t window, uint32_t time) { Heard(window, time); }) {}

std::optional<uint32_t> ManagerMinimises::MinimisedSince(const QWindow& window) const {
  const auto found = states_.find(xprops::NativeWindow(window));
  if (found == states_.end() || !found->second.minimised) return std::nullopt;
  return found->second.since;
}

void ManagerMinimises::Heard(uint32_t window, uint32_t time) {
  xcb_connection_t* c = xprops::Connection();
  // No connection or no WM_STATE counts as not minimised.
  const std::optional<bool> iconic = c ? Iconic(c, window) : std::nullopt;
  const bool minimised = iconic.value_or(false);
  // A window heard of for the first time is recorded as it is; a known one is replaced only when
  // its minimised flag changes. Iconic at 1000, iconic again at 1500 keeps since at 1000; normal
  // at 2000 gives {false, 2000}; iconic at 2500 gives {true, 2500}.
  const auto [found, first] = states_.try_emplace(window, State{minimised, time});
  if (!first && found->second.minimised != minimised) found->second = State{minimised, time};
  // Prunes once past 64 entries, so the map cannot grow over a long run.
  xprops::KeepOwnWindows(states_);
}
