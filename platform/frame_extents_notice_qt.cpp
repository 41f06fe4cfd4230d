/*
 * Reads the window manager's announced frame extents for a window, and turns property-change
 * notices on those extents into callbacks for the program's top-level windows. ReadAnnouncedFrame
 * gives up early, with nothing announced, when there is no X connection, no native window, or a
 * manager that does not list the extents atom as supported.
 */
#include "platform/frame_extents_notice_qt.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include <vector>

#include "platform/x_properties_qt.h"

namespace {
constexpr char kFrameExtents[] = "_NET_FRAME_EXTENTS";
}  // namespace

AnnouncedFrame ReadAnnouncedFrame(const QWindow& window) {
  AnnouncedFrame frame;
  xcb_connection_t* c = xprops::Connection();
  if (c == nullptr || window.handle() == nullptr) return frame;
  const xcb_atom_t extents = xprops::ExistingAtom(c, kFrameExtents);
  if (!xprops::ManagerSupports(c, extents)) return frame;
  // Set before the property is read, so a supporting manager that has not yet written this
  // window's extents gives announcing with no extents.
  frame.announcing = true;
  // Example: items {2, 2, 24, 2} become left 2, top 24, right 2, bottom 2; any other count leaves
  // extents unset.
  const std::vector<uint32_t> e = xprops::Items(c, xprops::NativeWindow(window), extents, XCB_ATOM_CARDINAL);
  // Announced as left, right, top, bottom.
  if (e.size() == 4) frame.extents = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
  return frame;
}

// The property notice gives only an X window id (its second argument is unused), so the id is
// matched against each top-level window; an id with no match calls nothing.
FrameExtentsNotice::FrameExtentsNotice(std::function<void(const QWindow&)> changed)
    : PropertyNotice(kFrameExtents, [changed = std::move(changed)](uint32_t id, uint32_t) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
          if (xprops::NativeWindow(*window) == id) {
            changed(*window);
            break;
          }
        }
      }) {}
