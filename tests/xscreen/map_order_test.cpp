// A window's map as the program hears it, on an X screen with no window manager, where a stand-in on a
// connection of its own takes the window off the screen as a manager's minimise would: the window shown with
// an activation asked, then minimised before the program has handled one event. With no manager, the toolkit
// carries out an activation by giving the window the keyboard itself.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/map_order_qt.h"
#include "platform/x_properties_qt.h"
#include "tests/support/pump_until.h"
#include "tests/support/wait_bound.h"

namespace {

class MinimiseStandIn {
 public:
  MinimiseStandIn() : c_(xcb_connect(nullptr, nullptr)) {}
  ~MinimiseStandIn() { xcb_disconnect(c_); }
  MinimiseStandIn(const MinimiseStandIn&) = delete;
  MinimiseStandIn& operator=(const MinimiseStandIn&) = delete;

  bool Viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
  }
  void Minimise(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  xcb_window_t Focus() {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    const xcb_window_t focus = r != nullptr ? r->focus : XCB_WINDOW_NONE;
    std::free(r);
    return focus;
  }

 private:
  xcb_connection_t* c_;
};

TEST(MapOrder, AWindowMinimisedBeforeTheProgramHearsOfItsMapIsNotActivatedBack) {
  MinimiseStandIn manager;
  MapOrder maps;
  QWidget form;
  form.show();
  form.activateWindow();  // put off by the toolkit until it hears of the map
  const auto w = static_cast<xcb_window_t>(form.winId());
  xcb_flush(xprops::Connection());
  ASSERT_TRUE(zvtest::WaitUntil([&] { return manager.Viewable(w); }));
  manager.Minimise(w);
  ASSERT_TRUE(zvtest::PumpUntil([&] { return maps.LastMapped(*form.windowHandle()) != 0; }));
  zvtest::PumpUntil([] { return false; }, 200);
  EXPECT_FALSE(manager.Viewable(w));

  // The activation put off was not spent on the window off the screen (where a manager would have brought it
  // back): it comes when the window shows again, heard while it shows.
  form.hide();
  form.show();
  EXPECT_TRUE(zvtest::PumpUntil([&] { return manager.Focus() == w; }, 3000))
      << "the activation was spent at the map undone";
}

}  // namespace
