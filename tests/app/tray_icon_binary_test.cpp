// The real program on an X screen with a window manager and a tray host, "Hide when minimized" on: the tray
// icon is the way back to the window while it is in the tray. It answers while a modal dialog runs, whenever
// that dialog opened, and when the tray host goes away the window comes back by itself. The program never
// holds the window as shown while the window manager has let it go.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/stacking_screen.h"
#include "tests/support/log_lines.h"

namespace {

using namespace zvtest::program;

class TrayIconProgram : public testing::TestWithParam<NamedManager> {};

// The configuration dialog and its modal colour dialog, opened from the tray menu while the window is in the
// tray: the colour dialog blocks every window of the program that it did not open.
unsigned long ColourDialogFromTheTray(const ScreenWithTray& s) {
  EXPECT_TRUE(s.tray->ChooseFromMenu("Down Down Return"));  // Configuration
  const unsigned long config = s.program.WaitWindow("^Zarvane configuration options$");
  EXPECT_NE(config, 0u);
  return config != 0 ? OpenSymbolColourDialog(s.program, config) : 0;
}

TEST_P(TrayIconProgram, AnswersWhileADialogOpenedInTheTrayRuns) {
  ScreenWithTray s(true, GetParam().manager);
  ASSERT_TRUE(s.Start());
  ProgramOnScreen& program = s.program;

  ASSERT_TRUE(s.IntoTheTray());
  unsigned long colour = ColourDialogFromTheTray(s);
  ASSERT_NE(colour, 0u);
  ASSERT_TRUE(s.BackByTheIcon()) << "a double click on the icon did not bring the window back";
  WaitFor([&] { return program.Active() == colour; });
  EXPECT_EQ(program.Active(), colour) << "the dialog did not keep the keyboard";
  program.KeyClosing(colour, "Escape");

  ASSERT_TRUE(s.IntoTheTray());
  colour = ColourDialogFromTheTray(s);
  ASSERT_NE(colour, 0u);
  EXPECT_TRUE(s.tray->ChooseFromMenu("Up Return")) << "the icon's menu did not open";  // Exit
  EXPECT_EQ(program.WaitEnd(), 0);
  const auto log = zvtest::LogTexts(s.f.dirs.Log());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(zvtest::CountOf(log, "Save on exit complete"), 1);
  EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
}

// The tray host ends (a desktop panel restarting, or crashing) while the window is in its tray: nothing would
// bring the window back, so it comes back by itself with its forms. A tray host that comes again takes the
// icon again, and the window goes into it as before.
TEST_P(TrayIconProgram, TheWindowComesBackWhenTheTrayHostGoesAway) {
  ScreenWithTray s(true, GetParam().manager);
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long report = program.OpenReport();
  ASSERT_NE(report, 0u);

  ASSERT_TRUE(s.IntoTheTray());
  ASSERT_TRUE(WaitFor([&] { return !program.Mapped(report); }));
  s.tray.reset();
  EXPECT_TRUE(WaitFor([&] { return program.Mapped(main) && program.Mapped(report); }))
      << States(program, main, {{"report", report}});

  s.tray = std::make_unique<TrayHost>(s.x);
  ASSERT_TRUE(s.tray->Ok());
  ASSERT_TRUE(WaitFor([&] { return s.tray->Icon() != 0; }))
      << "the icon did not come back to the new tray host";
  ASSERT_TRUE(s.IntoTheTray());
  EXPECT_TRUE(s.BackByTheIcon());
}

// The main window let go by the window manager behind the program's back (unmapped by another client, as a
// show the manager missed while it was still letting the window go into the tray leaves it): the program,
// which holds it as shown, shows it again, whether it hears of it at once or only after a busy while. Every
// way back works after it: the icon, the tray menu's Restore and a second start.
class WindowKeptShown : public testing::TestWithParam<NamedManager> {};

TEST_P(WindowKeptShown, TheWindowLetGoWhileHeldShownComesBack) {
  ScreenWithTray s(true, GetParam().manager);
  ASSERT_TRUE(s.Start());
  ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  auto back = [&] { return WaitFor([&] { return program.Mapped(main) && program.Managed(main); }); };
  // The window the window manager framed it in: a window taken on anew gets a new frame.
  auto frame = [&] {
    const std::string tree = s.x.Command("xwininfo -tree -id " + std::to_string(main));
    const size_t at = tree.find("Parent window id: ");
    return at == std::string::npos ? std::string() : tree.substr(at, tree.find(' ', at + 18) - at);
  };
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "the program busy meanwhile" : "the program idle");
    program.Settle();
    const std::string framed = frame();
    if (busy) {
      ASSERT_TRUE(program.Hold());
    }
    s.x.Command("xdotool windowunmap " + std::to_string(main));
    if (busy) {
      ASSERT_TRUE(WaitFor([&] { return !program.Managed(main); })) << "the window manager kept the window";
      ASSERT_TRUE(program.LetGo());
    }
    EXPECT_TRUE(WaitFor([&] { return frame() != framed; })) << "the window manager never let the window go";
    EXPECT_TRUE(back()) << "the window did not come back";
  }
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"the icon", [&] { s.tray->DoubleClickIcon(); }},
      {"the tray menu's Restore", [&] { EXPECT_TRUE(s.tray->ChooseFromMenu("Down Return")); }},
      {"a second start", [&] { EXPECT_EQ(program.StartSecond(), 0); }}};
  for (const auto& [way, restore] : ways) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(s.IntoTheTray());
    restore();
    EXPECT_TRUE(back());
  }
}

// The tray host killed a moment after the window is minimised, again and again: whichever the program heard
// first, the window ends on the screen or minimised, never lost; back on the screen, the next host takes the
// icon again.
TEST_P(WindowKeptShown, TheTrayHostKilledAtTheMinimiseLosesNoWindow) {
  ScreenWithTray s(true, GetParam().manager);
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const std::string id = std::to_string(main);
  constexpr int kRounds = 5;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    program.Settle();
    s.x.Command("xdotool windowminimize " + id);
    s.tray->Kill();
    ASSERT_TRUE(WaitFor([&] { return program.Mapped(main) || (program.Managed(main) && program.Minimised(main)); }))
        << "lost: " << States(program, main, {});
    if (!program.Mapped(main)) s.x.Command("xdotool windowactivate " + id);
    ASSERT_TRUE(WaitFor([&] { return program.Mapped(main); }));
    s.tray = std::make_unique<TrayHost>(s.x);
    ASSERT_TRUE(s.tray->Ok());
    ASSERT_TRUE(WaitFor([&] { return s.tray->Icon() != 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(TrayIconProgram, TrayIconProgram,
                         testing::Values(NamedManager{"Openbox", zvtest::Manager::Openbox},
                                         NamedManager{"Xfwm4", zvtest::Manager::Xfwm4},
                                         NamedManager{"Icewm", zvtest::Manager::Icewm}),
                         ManagerName);

INSTANTIATE_TEST_SUITE_P(TrayIconProgram, WindowKeptShown,
                         testing::Values(NamedManager{"Icewm", zvtest::Manager::Icewm},
                                         NamedManager{"Openbox", zvtest::Manager::Openbox}),
                         ManagerName);

}  // namespace
