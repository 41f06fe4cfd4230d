// The real program on an X screen with a window manager that will not minimise every window of the program
// (xfwm4 refuses a modal dialog, icewm a dialog, a box and a form without a minimise button) and a tray host.
// A dialog running when the main window goes, into the tray or minimised, goes with it without being
// answered: nothing of the program shows while the window is away, nor comes back before the user's restore,
// and the dialog comes back still running, modal, above the windows it blocks and with the keyboard, where its
// answer acts as it would have before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "tests/app/stacking_screen.h"
#include "tests/support/busy_loops.h"
#include "tests/support/x_server_time.h"

namespace {

using namespace zvtest::program;

struct Away {
  const char* name;
  zvtest::Manager manager;
  bool tray;  // "Hide when minimized"
};

void PrintTo(const Away& a, std::ostream* out) {
  *out << a.name;
}

class DialogsAway : public testing::TestWithParam<Away> {};

// The managed windows from bottom to top, each by its id and title: which one has the keyboard where two
// share a title.
std::string ManagedWindows(const zvtest::XSession& x) {
  std::string listed;
  for (unsigned long w : x.StackingOrder()) listed += "\n  " + std::to_string(w) + " \"" + x.Title(w) + "\"";
  return listed;
}

// The main window away and back: into the tray and back by the icon, or minimised and activated again as
// from a task bar.
MinimiseAndRestore Cycle(const ScreenWithTray& s, bool tray) {
  if (!tray) return ByTheWindowManager(s.x, s.program.Main(), "minimised, activated again");
  return {"into the tray, back by the icon", [&s] { EXPECT_TRUE(s.IntoTheTray()); },
          [&s] { EXPECT_TRUE(s.BackByTheIcon()); }, "window in the tray"};
}

// The main window goes away with the dialog open, and nothing of the program shows until it comes back;
// then the dialog is there again, on top, modal and with the keyboard.
void AwayAndBackWith(const ScreenWithTray& s, const MinimiseAndRestore& cycle, unsigned long dialog) {
  const ProgramOnScreen& program = s.program;
  const zvtest::XWindowGeometry before = program.x().Geometry(dialog);
  cycle.minimise();
  EXPECT_TRUE(WaitFor([&] { return ShownWindowsOf(program, *s.tray).empty(); }))
      << "shown while away: " << testing::PrintToString(ShownWindowsOf(program, *s.tray));
  EXPECT_FALSE(program.Mapped(program.Main()));
  cycle.restore();
  ASSERT_TRUE(WaitFor([&] { return program.Mapped(program.Main()) && program.Mapped(dialog); }))
      << program.x().Title(dialog) << " did not come back";
  WaitFor([&] { return program.OnTop(dialog, s.tray->Panel()) && program.Active() == dialog; });
  EXPECT_TRUE(program.OnTop(dialog, s.tray->Panel()));
  EXPECT_EQ(program.Active(), dialog)
      << "the keyboard is with " << program.Active() << ", \"" << program.x().Title(program.Active())
      << "\"; the managed windows:" << ManagedWindows(program.x());
  EXPECT_NE(program.x()
                .Command("xprop -id " + std::to_string(dialog) + " _NET_WM_STATE")
                .find("_NET_WM_STATE_MODAL"),
            std::string::npos)
      << program.x().Title(dialog) << " is no longer modal";
  const zvtest::XWindowGeometry after = program.x().Geometry(dialog);
  EXPECT_TRUE(after.x == before.x && after.y == before.y)
      << "came back at " << after.x << "," << after.y << ", not at " << before.x << "," << before.y;
}

// The program has handled all the window manager told it; a user then looks away a moment: nothing of the
// program has come back meanwhile.
void NothingComesBackInAPause(const ScreenWithTray& s) {
  s.program.Settle();
  ASSERT_TRUE(zvtest::UsersPause(s.x.Display()));
  EXPECT_TRUE(ShownWindowsOf(s.program, *s.tray).empty())
      << "came back by itself: " << testing::PrintToString(ShownWindowsOf(s.program, *s.tray));
}

// Back on the screen, the question has the keyboard; answered No, it closes.
void AnsweredNoWithTheKeyboard(const ProgramOnScreen& program, unsigned long question) {
  WaitFor([&] { return program.Active() == question; });
  EXPECT_EQ(program.Active(), question);
  program.KeyClosing(question, "n");
}

TEST_P(DialogsAway, ComeBackRunningAndTheirAnswerActsAsBefore) {
  ScreenWithTray s(GetParam().tray, GetParam().manager);
  ASSERT_TRUE(s.Start());
  ProgramOnScreen& program = s.program;
  const MinimiseAndRestore cycle = Cycle(s, GetParam().tray);

  {
    SCOPED_TRACE("the kernel editor's question whether to save its change, answered Yes after the cycle");
    const unsigned long question = KernelQuestion(program);
    ASSERT_NE(question, 0u);
    const unsigned long editor = program.Find("^Segmented ranging correction kernel$");
    ASSERT_NO_FATAL_FAILURE(AwayAndBackWith(s, cycle, question));
    program.Key(question, "y");
    const std::filesystem::path saved = s.f.files / "saved.krn";
    program.Choose("Save ranging kernel", saved.string());
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(saved) && !program.Managed(editor); }));
    EXPECT_EQ(zvtest::ReadFileBytes(saved).size(), sizeof(RangingKernelFile));
  }
  {
    SCOPED_TRACE("the configuration's colour dialog, answered OK after the cycle");
    program.Key(program.Main(), "ctrl+c");
    const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
    ASSERT_NE(config, 0u);
    const unsigned long colour = OpenSymbolColourDialog(program, config);
    ASSERT_NE(colour, 0u);
    ASSERT_NO_FATAL_FAILURE(AwayAndBackWith(s, cycle, colour));
    // Its HTML box, a colour no symbol has, then OK.
    program.Key(colour, "alt+h ctrl+a");
    s.x.TypeText("#123456");
    s.x.TypeKeys("Return");
    ASSERT_TRUE(WaitFor([&] { return !program.Managed(colour); }));
  }
  ASSERT_EQ(program.StopBy(SIGTERM), 0);
  ConfigRecord cfg{};
  ASSERT_TRUE(LoadConfigFile(cfg, s.f.dirs.Home() / kConfigFileName, [](const std::string&) {}));
  const uint32_t chosen = 0x563412;  // #123456 as the configuration keeps a colour (blue, green, red)
  EXPECT_NE(std::find(std::begin(cfg.SymbolColour), std::end(cfg.SymbolColour), chosen),
            std::end(cfg.SymbolColour))
      << "the colour chosen after the cycle was not applied";
}

// The window minimised again and again with the kernel editor's question open, beside busy loops: whatever the
// window manager tells the program of the keyboard as the windows go, nothing of the program comes back until
// the user's restore.
class QuestionAway : public testing::TestWithParam<Away> {};

TEST_P(QuestionAway, NothingComesBackBeforeTheUsersRestore) {
  ScreenWithTray s(GetParam().tray, GetParam().manager);
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long question = KernelQuestion(program);
  ASSERT_NE(question, 0u);
  const MinimiseAndRestore cycle = Cycle(s, GetParam().tray);
  const zvtest::BusyLoops busy(2);
  constexpr int kRounds = 4;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    cycle.minimise();
    ASSERT_TRUE(WaitFor([&] { return ShownWindowsOf(program, *s.tray).empty(); }))
        << "shown while away: " << testing::PrintToString(ShownWindowsOf(program, *s.tray));
    ASSERT_NO_FATAL_FAILURE(NothingComesBackInAPause(s));
    cycle.restore();
    ASSERT_TRUE(WaitFor([&] { return program.Mapped(program.Main()) && program.Mapped(question); }));
  }
  program.KeyClosing(question, "n");
}

INSTANTIATE_TEST_SUITE_P(DialogsAway, QuestionAway,
                         testing::Values(Away{"FluxboxInTheTray", zvtest::Manager::Fluxbox, true},
                                         Away{"FluxboxMinimised", zvtest::Manager::Fluxbox, false},
                                         Away{"Xfwm4InTheTray", zvtest::Manager::Xfwm4, true},
                                         Away{"Xfwm4Minimised", zvtest::Manager::Xfwm4, false}),
                         [](const testing::TestParamInfo<Away>& info) { return std::string(info.param.name); });

// The program on a screen without a tray, the kernel editor's question open.
class QuestionOpen : public testing::TestWithParam<NamedManager> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Start());
    main = program.Main();
    question = KernelQuestion(program);
    ASSERT_NE(question, 0u);
  }
  ScreenWithTray s{false, GetParam().manager};
  const ProgramOnScreen& program = s.program;
  unsigned long main = 0;
  unsigned long question = 0;
};

// The window restored within a moment of its minimise, while the program still waits for the window manager's
// answer to its ask to minimise the question: the question stays on the screen, and running, after the wait.
class QuickRestore : public QuestionOpen {};

TEST_P(QuickRestore, KeepsTheQuestionOnTheScreen) {
  program.Settle();
  s.x.Command("xdotool windowminimize " + std::to_string(main));
  // Activated again as soon as it shows minimised, well within the wait.
  ASSERT_TRUE(zvtest::WaitUntil([&] { return program.Minimised(main); }, kStartBoundMs, 5));
  s.x.Command("xdotool windowactivate " + std::to_string(main));
  ASSERT_TRUE(WaitFor([&] { return program.Mapped(main) && program.Mapped(question); }));
  program.Settle();
  ASSERT_TRUE(zvtest::UsersPause(s.x.Display()));  // well past the program's wait for the manager's answer
  EXPECT_TRUE(program.Mapped(question)) << "the question was taken off the screen after the restore";
  AnsweredNoWithTheKeyboard(program, question);
}

INSTANTIATE_TEST_SUITE_P(DialogsAway, QuickRestore,
                         testing::Values(NamedManager{"Icewm", zvtest::Manager::Icewm},
                                         NamedManager{"Xfwm4", zvtest::Manager::Xfwm4}),
                         ManagerName);

// The user restores the window and minimises it again before the program hears of either, as a program busy
// elsewhere may: it then reads the window as minimised all along, and the forms the window manager brought
// back with it as shown. The minimise is the user's last word: nothing of the program stays on the screen,
// and the next restore brings the question back.
class MinimisedAgain : public QuestionOpen {};

TEST_P(MinimisedAgain, BeforeTheProgramHeardOfTheRestore) {
  const std::string id = std::to_string(main);
  s.x.Command("xdotool windowminimize " + id);
  ASSERT_TRUE(WaitFor([&] { return ShownWindowsOf(program, *s.tray).empty(); }));
  program.Settle();
  ASSERT_TRUE(program.Hold());
  s.x.Command("xdotool windowactivate " + id);
  ASSERT_TRUE(WaitFor([&] { return program.Mapped(main); }));
  s.x.Command("xdotool windowminimize " + id);
  ASSERT_TRUE(WaitFor([&] { return !program.Mapped(main); }));
  ASSERT_TRUE(program.LetGo());
  program.Settle();
  EXPECT_TRUE(WaitFor([&] { return ShownWindowsOf(program, *s.tray).empty(); }))
      << "shown while away: " << testing::PrintToString(ShownWindowsOf(program, *s.tray));
  ASSERT_NO_FATAL_FAILURE(NothingComesBackInAPause(s));
  s.x.Command("xdotool windowactivate " + id);
  ASSERT_TRUE(WaitFor([&] { return program.Mapped(main) && program.Mapped(question); }));
  AnsweredNoWithTheKeyboard(program, question);
}

INSTANTIATE_TEST_SUITE_P(DialogsAway, MinimisedAgain,
                         testing::Values(NamedManager{"Xfwm4", zvtest::Manager::Xfwm4},
                                         NamedManager{"Fluxbox", zvtest::Manager::Fluxbox}),
                         ManagerName);

INSTANTIATE_TEST_SUITE_P(DialogsAway, DialogsAway,
                         testing::Values(Away{"Xfwm4InTheTray", zvtest::Manager::Xfwm4, true},
                                         Away{"Xfwm4Minimised", zvtest::Manager::Xfwm4, false},
                                         Away{"IcewmInTheTray", zvtest::Manager::Icewm, true},
                                         Away{"IcewmMinimised", zvtest::Manager::Icewm, false}),
                         [](const testing::TestParamInfo<Away>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
