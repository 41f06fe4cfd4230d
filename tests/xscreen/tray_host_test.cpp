// The tray host as the X server has it, against what the toolkit last heard: a stand-in host on a connection
// of its own holds the screen's tray and then goes, as a killed host does, while the program hears nothing.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QSystemTrayIcon>
#include <cstdlib>

#include "display/tray_icon.h"
#include "platform/tray_host_qt.h"
#include "platform/x_properties_qt.h"
#include "tests/support/pump_until.h"

namespace {

class TrayHostStandIn {
 public:
  TrayHostStandIn() : c_(xcb_connect(nullptr, nullptr)), window_(xcb_generate_id(c_)) {
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, xprops::Root(c_), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c_, window_, xprops::Atom(c_, "_NET_SYSTEM_TRAY_S0", false), XCB_CURRENT_TIME);
    Sync();
  }
  ~TrayHostStandIn() { xcb_disconnect(c_); }
  TrayHostStandIn(const TrayHostStandIn&) = delete;
  TrayHostStandIn& operator=(const TrayHostStandIn&) = delete;

  // Its window ends, and with it its hold on the tray, by the time this returns.
  void Go() {
    xcb_destroy_window(c_, window_);
    Sync();
  }

 private:
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_;
  xcb_window_t window_;
};

TEST(TrayHostNow, AHostGoneIsToldOnceAndHoldsTheTrayNoLongerBeforeTheToolkitHears) {
  int told = 0;
  TrayHostGoneNotice gone([&] { ++told; });
  EXPECT_EQ(TrayHeldNow(), false);
  EXPECT_FALSE(gone.WatchHost()) << "watched a host where none holds the tray";

  TrayHostStandIn host;
  ASSERT_EQ(TrayHeldNow(), true);
  ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
  EXPECT_TRUE(TrayIcon::TrayHeld());
  ASSERT_TRUE(gone.WatchHost());
  EXPECT_TRUE(gone.WatchHost()) << "the same host watched again";

  host.Go();
  // Not one event handled yet: the window may not go into a tray that no host holds.
  EXPECT_EQ(TrayHeldNow(), false);
  EXPECT_FALSE(TrayIcon::TrayHeld());
  EXPECT_TRUE(zvtest::PumpUntil([&] { return told > 0; })) << "the host's end was not told";
  zvtest::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(gone.WatchHost());
}

}  // namespace
