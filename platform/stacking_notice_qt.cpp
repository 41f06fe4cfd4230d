#include "platform/stacking_notice_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include "platform/x_properties_qt.h"

namespace {
constexpr char kStacking[] = "_NET_CLIENT_LIST_STACKING";
}  // namespace

StackingNotice::StackingNotice(std::function<void()> changed) : changed_(std::move(changed)) {
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr) return;
  atom_ = xprops::Atom(c, kStacking, false);
  if (atom_ == XCB_ATOM_NONE) return;
  root_ = xprops::Root(c);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

StackingNotice::~StackingNotice() {
  if (atom_ != 0 && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool StackingNotice::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (atom_ == 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom == atom_ && notify->window == root_) changed_();
  return false;
}

std::vector<QWindow*> StackedProgramWindows() {
  std::vector<QWindow*> order;
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr) return order;
  const xcb_atom_t stacking = xprops::ExistingAtom(c, kStacking);
  if (stacking == XCB_ATOM_NONE) return order;
  const QWindowList windows = QGuiApplication::topLevelWindows();
  for (uint32_t id : xprops::Items(c, xprops::Root(c), stacking, XCB_ATOM_WINDOW))
    for (QWindow* w : windows)
      if (xprops::NativeWindow(*w) == id) order.push_back(w);
  return order;
}
