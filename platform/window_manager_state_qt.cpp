#include "platform/window_manager_state_qt.h"

#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

#include "platform/x_properties_qt.h"

namespace {
constexpr uint32_t kIconicState = 3;  // the window manager's WM_STATE of a minimised window
}  // namespace

std::optional<bool> ManagerMinimised(const QWindow& window) {
  xcb_connection_t* c = xprops::Connection();
  const xcb_window_t w = xprops::NativeWindow(window);
  if (c == nullptr || w == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_atom_t wmState = xprops::ExistingAtom(c, "WM_STATE");
  if (wmState == XCB_ATOM_NONE) return std::nullopt;
  const std::vector<uint32_t> state = xprops::Items(c, w, wmState, wmState);
  if (state.empty()) return std::nullopt;
  return state[0] == kIconicState;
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
