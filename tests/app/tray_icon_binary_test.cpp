// The real program on an X screen with a window manager and a tray host, "Hide when minimized" on: the tray
// icon is the way back to the window while it is in the tray. It answers while a modal dialog runs, whenever
// that dialog opened, and when the tray host goes away the window comes back by itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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

INSTANTIATE_TEST_SUITE_P(TrayIconProgram, TrayIconProgram,
                         testing::Values(NamedManager{"Openbox", zvtest::Manager::Openbox},
                                         NamedManager{"Xfwm4", zvtest::Manager::Xfwm4},
                                         NamedManager{"Icewm", zvtest::Manager::Icewm}),
                         ManagerName);

}  // namespace
