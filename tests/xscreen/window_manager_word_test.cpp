// The program's windows on an X screen where no window manager runs: the test says, as a manager would,
// what the manager did (WM_STATE, the actions it allows), or says nothing, and the program goes by that word
// alone. Whatever a real manager would raise or refuse for it, the program does here by itself or not at all.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDialog>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/property_notice_qt.h"
#include "platform/window_manager_state_qt.h"
#include "platform/x_properties_qt.h"
#include "setup/form_helpers.h"
#include "tests/support/pump_until.h"
#include "tests/support/wait_bound.h"
#include "tests/support/x_server_time.h"

namespace {

constexpr uint32_t kNormal = 1, kIconic = 3;  // WM_STATE

// Speaks for a window manager on its own connection: what a manager writes on the program's windows.
class ManagerStandIn {
 public:
  ManagerStandIn() : c_(xcb_connect(nullptr, nullptr)), root_(xprops::Root(c_)) {}
  ~ManagerStandIn() {
    for (const char* name : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"})
      xcb_delete_property(c_, root_, Atom(name));
    xcb_flush(c_);
    xcb_disconnect(c_);
  }
  ManagerStandIn(const ManagerStandIn&) = delete;
  ManagerStandIn& operator=(const ManagerStandIn&) = delete;

  // Sets the window's WM_STATE; returns the server's time of the change once the program has heard of it, 0
  // when it has not. Two changes may come within the same millisecond: the program's notices are counted.
  uint32_t SetState(const QWindow& window, uint32_t state) {
    const xcb_window_t w = xprops::NativeWindow(window);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t wmState = Atom("WM_STATE");
    const uint32_t value[] = {state, XCB_WINDOW_NONE};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, value);
    xcb_flush(c_);
    const uint32_t time = zvtest::PropertyChangeTime(c_, w, wmState);
    ++said_;
    return time != 0 && zvtest::PumpUntil([&] { return heard_ == said_; }) ? time : 0;
  }

  // Announces a manager that tells which actions it allows each window, and allows this one `actions`.
  void Allow(const QWindow& window, const std::vector<const char*>& actions) {
    const xcb_window_t check = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, check, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t checkAtom = Atom("_NET_SUPPORTING_WM_CHECK"), allowed = Atom("_NET_WM_ALLOWED_ACTIONS");
    for (xcb_window_t w : {root_, check})
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1,
                        &allowed);
    std::vector<xcb_atom_t> atoms;
    for (const char* a : actions) atoms.push_back(Atom(a));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, xprops::NativeWindow(window), allowed, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // written before the program asks
  }

  // The program's top-level windows from bottom to top, as the server stacks them.
  std::vector<xcb_window_t> Stacking() {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    std::vector<xcb_window_t> order;
    if (tree != nullptr) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      order.assign(children, children + xcb_query_tree_children_length(tree));
    }
    free(tree);
    return order;
  }

 private:
  xcb_atom_t Atom(const char* name) { return xprops::Atom(c_, name, false); }

  xcb_connection_t* c_;
  xcb_window_t root_;
  int said_ = 0, heard_ = 0;
  PropertyNotice notice_{"WM_STATE", [this](uint32_t, uint32_t) { ++heard_; }};
};

void ShowForm(QWidget& form, const char* title) {
  form.setWindowTitle(title);
  form.resize(240, 120);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
}

bool OnTop(const QWidget& w) {
  return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// A form counts as minimised once the window manager has minimised it; where it says nothing, the toolkit's
// word stands. A box opened beside a form that stays on top takes the flag, so as not to open below it,
// unless that form is minimised.
TEST(ManagerWord, AFormCountsAsMinimisedOnlyOnceTheManagerHasMinimisedIt) {
  ManagerStandIn manager;
  QWidget form(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  ShowForm(form, "form");
  const QWindow& handle = *form.windowHandle();
  auto boxOnTop = [] {
    QDialog box;
    box.setWindowTitle("box");
    ShowAboveForms(&box);
    const bool onTop = OnTop(box);
    box.close();
    return onTop;
  };

  {
    SCOPED_TRACE("the manager says nothing, the program minimises the form");
    form.showMinimized();
    EXPECT_EQ(ManagerMinimised(handle), std::nullopt);
    EXPECT_TRUE(MinimisedByManager(&form));
    EXPECT_FALSE(boxOnTop());
  }
  ShowRestored(&form);
  ASSERT_NE(manager.SetState(handle, kNormal), 0u);
  {
    SCOPED_TRACE("the manager refuses the minimise the program asks");
    form.showMinimized();
    EXPECT_TRUE(form.isMinimized());  // the toolkit takes it as done
    EXPECT_EQ(ManagerMinimised(handle), std::optional<bool>(false));
    EXPECT_FALSE(MinimisedByManager(&form));
    EXPECT_TRUE(boxOnTop());
  }
  {
    SCOPED_TRACE("the manager minimises the form");
    ASSERT_NE(manager.SetState(handle, kIconic), 0u);
    EXPECT_TRUE(MinimisedByManager(&form));
    EXPECT_FALSE(boxOnTop());
  }
}

// A minimise is timed by the server when the manager makes it. A manager that says again of a minimised
// window that it is minimised makes no new minimise; one that shows it and minimises it again does.
TEST(ManagerWord, AMinimiseIsTimedWhenTheManagerMakesItNotWhenItSaysItAgain) {
  ManagerStandIn manager;
  const ManagerMinimises minimises;
  QWidget form;
  ShowForm(form, "form");
  const QWindow& handle = *form.windowHandle();

  ASSERT_NE(manager.SetState(handle, kNormal), 0u);
  EXPECT_EQ(minimises.MinimisedSince(handle), std::nullopt);
  const uint32_t first = manager.SetState(handle, kIconic);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(minimises.MinimisedSince(handle), std::optional<uint32_t>(first));

  uint32_t again = 0;
  ASSERT_TRUE(zvtest::WaitUntil([&] { return (again = manager.SetState(handle, kIconic)) != first; }));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(minimises.MinimisedSince(handle), std::optional<uint32_t>(first)) << "said again at " << again;

  ASSERT_NE(manager.SetState(handle, kNormal), 0u);
  EXPECT_EQ(minimises.MinimisedSince(handle), std::nullopt);
  const uint32_t second = manager.SetState(handle, kIconic);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(minimises.MinimisedSince(handle), std::optional<uint32_t>(second));
}

// Whether the manager lets a window be minimised: only a manager that tells which actions it allows can say
// no; where none tells, the program minimises as asked.
TEST(ManagerWord, AManagerRefusesAMinimiseOnlyByTheActionsItTellsItAllows) {
  struct Case {
    const char* name;
    bool announced;
    std::vector<const char*> actions;
    std::optional<bool> lets;
  };
  const std::vector<Case> cases = {
      {"no manager tells", false, {}, std::nullopt},
      {"no minimise button", true, {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"}, false},
      {"a minimise button", true, {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerStandIn manager;
    QWidget form;
    ShowForm(form, "form");
    if (c.announced) manager.Allow(*form.windowHandle(), c.actions);
    EXPECT_EQ(ManagerLetsMinimise(*form.windowHandle()), c.lets);
  }
}

// A form lent the stay-on-top flag gives it back when the form that lent it closes, and stays where it
// showed, above the windows it lay above: without the flag, nothing else keeps it there.
TEST(ManagerWord, AFormThatGivesBackALentFlagStaysAboveTheWindowsItLayAbove) {
  ManagerStandIn manager;
  QWidget main;
  ShowForm(main, "main window");
  QWidget lender(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  ShowForm(lender, "stays on top");
  QWidget form;
  form.setWindowTitle("form");
  form.resize(240, 120);
  ShowAboveForms(&form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(OnTop(form));
  // The main window raised: with no manager to keep the flagged form above it, it now lies below.
  main.raise();
  const auto above = [&](const QWidget& upper, const QWidget& lower) {
    const std::vector<xcb_window_t> order = manager.Stacking();
    const auto at = [&](const QWidget& w) {
      return std::find(order.begin(), order.end(), w.winId()) - order.begin();
    };
    return at(upper) > at(lower);
  };
  ASSERT_TRUE(zvtest::PumpUntil([&] { return above(main, form); }));

  lender.close();
  ASSERT_TRUE(zvtest::PumpUntil([&] { return !OnTop(form); }));
  EXPECT_TRUE(zvtest::PumpUntil([&] { return above(form, main); }));
}

}  // namespace
