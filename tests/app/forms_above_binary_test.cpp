// The real program on an X screen with a window manager and a tray host, "Hide when minimized" on: the forms
// that come back from the tray with the main window lie above it, whichever window the manager gives the
// keyboard last, and so do those opened from the tray menu while the window was in the tray. fluxbox forgets, while the main window is away in the tray, that the forms belong to it:
// back, it would neither keep them above the window nor raise them when the program asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/stacking_screen.h"

namespace {

using namespace zvtest::program;

class FormsAbove : public testing::TestWithParam<NamedManager> {};

// The forms that lie below the main window, as the X server stacks their frames.
std::string FormsBelow(const XSession& x, unsigned long main, const NamedWindows& forms) {
  const std::vector<unsigned long> order = x.FrameOrder();
  const auto at = [&](unsigned long w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  std::string below;
  for (const auto& [name, w] : forms)
    if (at(w) < at(main)) below += (below.empty() ? "" : ", ") + name;
  return below;
}

TEST_P(FormsAbove, TheMainWindowAfterEveryTrayCycle) {
  ScreenWithTray s(true, GetParam().manager);
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const NamedWindows forms = OpenOwnedFormsAndTheEditor(program);
  ASSERT_EQ(Opened(forms), 4);

  constexpr int kCycles = 3;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ASSERT_TRUE(s.IntoTheTray());
    ASSERT_TRUE(WaitFor([&] {
      return std::none_of(forms.begin(), forms.end(),
                          [&](const auto& f) { return program.Mapped(f.second); });
    }));
    ASSERT_TRUE(s.BackByTheIcon());
    ASSERT_TRUE(WaitFor([&] {
      return std::all_of(forms.begin(), forms.end(), [&](const auto& f) { return program.Mapped(f.second); });
    }));
    // Settled once the program has nothing left to do and the window manager has answered it.
    program.Settle();
    WaitFor([&] { return FormsBelow(s.x, main, forms).empty(); });
    EXPECT_EQ(FormsBelow(s.x, main, forms), "") << "forms below the main window";
  }
}

// The configuration dialog opened from the tray menu while the window is in the tray comes back above the
// window, by the menu's Restore and by the icon, as the forms that went with the window do; with the keyboard
// left as after any restore with no modal dialog, with the main window. With its colour dialog open, the
// colour dialog comes back on top with the keyboard, and the configuration dialog between it and the window.
class FormOpenedInTheTray : public testing::TestWithParam<NamedManager> {};

TEST_P(FormOpenedInTheTray, ComesBackAboveTheWindow) {
  ScreenWithTray s(true, GetParam().manager);
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  struct Way {
    const char* name;
    std::function<void()> restore;
    bool colourDialog;  // the configuration's colour dialog open too
  };
  const std::vector<Way> ways = {
      {"the tray menu's Restore", [&] { EXPECT_TRUE(s.tray->ChooseFromMenu("Down Return")); }, false},
      {"the icon, the colour dialog open", [&] { s.tray->DoubleClickIcon(); }, true}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(s.IntoTheTray());
    ASSERT_TRUE(s.tray->ChooseFromMenu("Down Down Return"));  // Configuration
    NamedWindows opened = {{"configuration", program.WaitWindow("^Zarvane configuration options$")}};
    ASSERT_NE(opened[0].second, 0u);
    if (way.colourDialog) {
      opened.emplace_back("colour dialog", OpenSymbolColourDialog(program, opened[0].second));
      ASSERT_NE(opened[1].second, 0u);
    }
    const unsigned long keyboard = opened.back().second;  // the colour dialog, else the main window
    const unsigned long expectedActive = way.colourDialog ? keyboard : main;
    way.restore();
    ASSERT_TRUE(WaitFor([&] { return program.Mapped(main); }));
    program.Settle();
    WaitFor([&] { return FormsBelow(s.x, main, opened).empty() && program.Active() == expectedActive; });
    EXPECT_EQ(FormsBelow(s.x, main, opened), "") << "below the main window";
    EXPECT_EQ(program.Active(), expectedActive) << "the keyboard is with \"" << s.x.Title(program.Active()) << "\"";
    if (way.colourDialog) {
      const std::vector<unsigned long> order = s.x.FrameOrder();
      const auto at = [&](unsigned long w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
      EXPECT_GT(at(keyboard), at(opened[0].second)) << "the colour dialog below the configuration dialog";
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) program.KeyClosing(it->second, "Escape");
  }
}

INSTANTIATE_TEST_SUITE_P(FormsAbove, FormsAbove,
                         testing::Values(NamedManager{"Fluxbox", zvtest::Manager::Fluxbox},
                                         NamedManager{"Xfwm4", zvtest::Manager::Xfwm4}),
                         ManagerName);

INSTANTIATE_TEST_SUITE_P(FormsAbove, FormOpenedInTheTray,
                         testing::Values(NamedManager{"Openbox", zvtest::Manager::Openbox},
                                         NamedManager{"Fluxbox", zvtest::Manager::Fluxbox}),
                         ManagerName);

}  // namespace
