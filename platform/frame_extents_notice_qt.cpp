#include "platform/frame_extents_notice_qt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr char kFrameExtents[] = "_NET_FRAME_EXTENTS";

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The atom of the name; with `onlyIfExists`, none while no client has made it.
xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists) {
  Owned<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}
xcb_atom_t ExistingAtom(xcb_connection_t* c, const char* name) { return Atom(c, name, true); }

// The 32-bit items of a window's property, empty when it has none of that type.
std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  Owned<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr), &std::free);
  if (r == nullptr || r->type != type || r->format != 32) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  return std::vector<uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

// A window manager runs (its check window names itself) and lists frame extents among what it supports.
bool ManagerAnnouncesExtents(xcb_connection_t* c, xcb_window_t root, xcb_atom_t extents) {
  const xcb_atom_t check = ExistingAtom(c, "_NET_SUPPORTING_WM_CHECK");
  const xcb_atom_t supported = ExistingAtom(c, "_NET_SUPPORTED");
  if (check == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) return false;
  const std::vector<uint32_t> manager = Items(c, root, check, XCB_ATOM_WINDOW);
  if (manager.empty() || Items(c, manager[0], check, XCB_ATOM_WINDOW) != manager) return false;
  const std::vector<uint32_t> atoms = Items(c, root, supported, XCB_ATOM_ATOM);
  return std::find(atoms.begin(), atoms.end(), extents) != atoms.end();
}
}  // namespace

AnnouncedFrame ReadAnnouncedFrame(const QWindow& window) {
  AnnouncedFrame frame;
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (c == nullptr || window.handle() == nullptr) return frame;
  const xcb_atom_t extents = ExistingAtom(c, kFrameExtents);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  if (extents == XCB_ATOM_NONE || !ManagerAnnouncesExtents(c, root, extents)) return frame;
  frame.announcing = true;
  const std::vector<uint32_t> e = Items(c, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
  // Announced as left, right, top, bottom.
  if (e.size() == 4) frame.extents = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
  return frame;
}

FrameExtentsNotice::FrameExtentsNotice(std::function<void(const QWindow&)> changed) : changed_(std::move(changed)) {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  atom_ = Atom(connection, kFrameExtents, false);
  if (atom_ == XCB_ATOM_NONE) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtentsNotice::~FrameExtentsNotice() {
  if (atom_ != 0 && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameExtentsNotice::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (atom_ == 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != atom_) return false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() != nullptr && window->winId() == notify->window) {
      changed_(*window);
      break;
    }
  }
  return false;
}
