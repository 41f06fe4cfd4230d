#include "platform/window_manager_state_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

#include "platform/x_properties_qt.h"

namespace {
constexpr uint32_t kIconicState = 3;  // the window manager's WM_STATE of a minimised window
// Past this many windows heard of, those the program no longer has are forgotten.
constexpr size_t kKeptWindows = 64;

// The window manager's state of the window (WM_STATE) is iconic; none where it has set none.
std::optional<bool> Iconic(xcb_connection_t* c, xcb_window_t w) {
  const xcb_atom_t wmState = xprops::ExistingAtom(c, "WM_STATE");
  if (wmState == XCB_ATOM_NONE) return std::nullopt;
  const std::vector<uint32_t> state = xprops::Items(c, w, wmState, wmState);
  if (state.empty()) return std::nullopt;
  return state[0] == kIconicState;
}
}  // namespace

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
  if (!xprops::ManagerSupports(c, allowed)) return std::nullopt;
  const std::vector<uint32_t> actions = xprops::Items(c, w, allowed, XCB_ATOM_ATOM);
  if (actions.empty()) return std::nullopt;
  const xcb_atom_t minimise = xprops::ExistingAtom(c, "_NET_WM_ACTION_MINIMIZE");
  return std::find(actions.begin(), actions.end(), minimise) != actions.end();
}

ManagerMinimises::ManagerMinimises()
    : notice_("WM_STATE", [this](uint32_t window, uint32_t time) { Heard(window, time); }) {}

std::optional<uint32_t> ManagerMinimises::MinimisedSince(const QWindow& window) const {
  const auto found = states_.find(xprops::NativeWindow(window));
  if (found == states_.end() || !found->second.minimised) return std::nullopt;
  return found->second.since;
}

void ManagerMinimises::Heard(uint32_t window, uint32_t time) {
  xcb_connection_t* c = xprops::Connection();
  const std::optional<bool> iconic = c ? Iconic(c, window) : std::nullopt;
  const bool minimised = iconic.value_or(false);
  const auto [found, first] = states_.try_emplace(window, State{minimised, time});
  if (!first && found->second.minimised != minimised) found->second = State{minimised, time};
  if (states_.size() <= kKeptWindows) return;
  // Forms closed and opened again get new windows: a program that runs for days keeps only its own.
  std::unordered_map<uint32_t, State> kept;
  for (const QWindow* w : QGuiApplication::topLevelWindows()) {
    const auto own = states_.find(xprops::NativeWindow(*w));
    if (own != states_.end()) kept.insert(*own);
  }
  states_ = std::move(kept);
}
