/*
 * Reports changes to the window manager's stacking order and reads that order back for this
 * program's windows. The notice reacts only to property changes on the root window, where the
 * order is kept.
 */
#include "platform/stacking_notice_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include "platform/x_properties_qt.h"

namespace {
constexpr char kStacking[] = "_NET_CLIENT_LIST_STACKING";
}  // namespace

StackingNotice::StackingNotice(std::function<void()> changed)
    : PropertyNotice(kStacking, [changed = std::move(changed)](uint32_t id, uint32_t) {
        // The window manager keeps the order on the root window.
        xcb_connection_t* c = xprops::Connection();
        if (c != nullptr && id == xprops::Root(c)) changed();
      }) {}

std::vector<QWindow*> StackedProgramWindows() {
  std::vector<QWindow*> order;
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr) return order;
  const xcb_atom_t stacking = xprops::ExistingAtom(c, kStacking);
  if (stacking == XCB_ATOM_NONE) return order;
  const QWindowList windows = QGuiApplication::topLevelWindows();
  // The root's list runs bottom first, so the outer loop keeps that order; ids of other programs'
  // windows match no top-level window and are dropped.
  for (uint32_t id : xprops::Items(c, xprops::Root(c), stacking, XCB_ATOM_WINDOW))
    for (QWindow* w : windows)
      if (xprops::NativeWindow(*w) == id) order.push_back(w);
  return order;
}
