/*
 * Wraps xcb round trips for the program's X11 windows: the connection through the toolkit's native
 * interface, the first screen's root, interning atoms, reading 32-bit property items and checking
 * the window manager's support list. xcb allocates each reply for the caller to free, so replies
 * are held in a unique_ptr that calls std::free.
 */
#include "platform/x_properties_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace xprops {
namespace {
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
}  // namespace

xcb_connection_t* Connection() {
  // qGuiApp is null before the application exists, and the X11 interface is null on any other
  // platform.
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Always the first screen's root.
xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
  Owned<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  // A failed request gives a null reply and so XCB_ATOM_NONE; with onlyIfExists the server itself
  // answers none for a name no client has made.
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  Owned<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr), &std::free);
  if (r == nullptr || r->type != type || r->format != 32) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // The value length is in bytes, hence the division by 4.
  return std::vector<uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

bool ManagerSupports(xcb_connection_t* c, xcb_atom_t atom) {
  const xcb_atom_t check = ExistingAtom(c, "_NET_SUPPORTING_WM_CHECK");
  const xcb_atom_t supported = ExistingAtom(c, "_NET_SUPPORTED");
  if (atom == XCB_ATOM_NONE || check == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) return false;
  const xcb_window_t root = Root(c);
  const std::vector<uint32_t> manager = Items(c, root, check, XCB_ATOM_WINDOW);
  // The check window must name itself: a property left by a manager that has gone points at a
  // window that no longer does.
  if (manager.empty() || Items(c, manager[0], check, XCB_ATOM_WINDOW) != manager) return false;
  const std::vector<uint32_t> atoms = Items(c, root, supported, XCB_ATOM_ATOM);
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

xcb_window_t NativeWindow(const QWindow& window) {
  // winId() would make a native window where there is none.
  return window.handle() != nullptr ? static_cast<xcb_window_t>(window.winId()) : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace xprops
