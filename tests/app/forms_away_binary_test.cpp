// The real program on an X screen with openbox and a tray host: a form closed while it was away with the
// main window (minimised with it, or with it in the tray) opens again normal, on the screen, above the
// other programs' windows by its own stay-on-top flag; and a form away with the window lends no flag.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/stacking_screen.h"

namespace {

using namespace zvtest::program;

struct Away {
  const char* name;
  bool tray;  // "Hide when minimized"
};

void PrintTo(const Away& a, std::ostream* out) { *out << a.name; }

class FormsClosedWhileAway : public testing::TestWithParam<Away> {};

// The main window away and back: by the window manager outside the tray, by the tray icon into it.
MinimiseAndRestore AwayAndBack(const ScreenWithTray& s, bool tray) {
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  if (!tray) return ByTheWindowManager(s.x, main, "xdotool windowminimize, the window activated");
  return {"the frame's minimise button, a double click on the tray icon", [&program, main] { program.MinimiseByFrame(main); },
          [&s] { s.tray->DoubleClickIcon(); }, "window in the tray"};
}

// Where the window lies in the window manager's stacking order, bottom first; -1 when it is not there.
long StackIndex(const XSession& x, unsigned long w) {
  const auto stack = x.StackingOrder();
  const auto at = std::find(stack.begin(), stack.end(), w);
  return at == stack.end() ? -1 : at - stack.begin();
}

TEST_P(FormsClosedWhileAway, OpenAgainNormalOnTheScreenWithTheirOwnStayOnTopFlag) {
  ScreenWithTray s(GetParam().tray);
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long panel = s.tray->Panel();

  // The stay-on-top forms of the issue, the replay window with its set-up dialog and its activity graph.
  NamedWindows forms = {{"report", program.OpenReport()}};
  program.Key(main, "ctrl+e");
  forms.emplace_back("vector map configuration", program.WaitWindow("^Vector map configuration$"));
  OpenReplayWithItsGraph(program, s.f, forms);
  const unsigned long rpl = forms[2].second;
  program.Click(rpl, 186, 9);  // the set-up button, at the window's right
  forms.emplace_back("replay setup", program.WaitWindow("^Replay setup$"));
  program.Key(main, "ctrl+m");
  forms.emplace_back("Map setup", program.WaitWindow("^Map assignments"));
  forms.emplace_back("kernel editor", OpenKernelEditor(program));
  ASSERT_EQ(Opened(forms), 7);
  // Where each shows: it opens there again, however it was closed.
  std::map<std::string, std::pair<int, int>> places;
  auto place = [&](unsigned long w) {
    const zvtest::XWindowGeometry g = x.Geometry(w);
    return std::make_pair(g.x, g.y);
  };
  for (const auto& [name, w] : forms) places[name] = place(w);
  auto expectInPlace = [&](const NamedWindows& opened, const char* after) {
    for (const auto& [name, w] : opened) EXPECT_EQ(place(w), places[name]) << name << ", opened again after " << after;
  };

  // Away with the main window, each is closed by the window manager (as from a task bar's menu); the
  // replay window closes its set-up dialog with it.
  const MinimiseAndRestore cycle = AwayAndBack(s, GetParam().tray);
  auto states = [&] { return States(program, main, forms); };
  cycle.minimise();
  const std::string away = Expected(cycle.away, forms, "minimised");
  ASSERT_TRUE(WaitFor([&] { return states() == away; })) << states();
  for (const auto& [name, w] : forms)
    if (name != "replay setup") x.Command("wmctrl -i -c " + std::to_string(w));
  const std::string closed = Expected(cycle.away, forms, "gone");
  ASSERT_TRUE(WaitFor([&] { return states() == closed; })) << states();
  cycle.restore();
  ASSERT_TRUE(WaitFor([&] { return program.Mapped(main) && !program.Minimised(main); }));

  // Opened again by the user, each shows normal, on top and with its own flag.
  NamedWindows again;
  auto expectNormal = [&](size_t from) {
    for (size_t i = from; i < again.size(); ++i) {
      SCOPED_TRACE(again[i].first);
      const unsigned long w = again[i].second;
      EXPECT_TRUE(program.Mapped(w) && !program.Minimised(w));
      EXPECT_TRUE(program.Above(w)) << "its own stay-on-top flag";
    }
  };
  again.emplace_back("report", program.OpenReport());
  program.Key(main, "ctrl+e");
  again.emplace_back("vector map configuration", program.WaitWindow("^Vector map configuration$"));
  ASSERT_EQ(Opened(again), 2);
  EXPECT_TRUE(WaitFor([&] { return program.Active() == again[1].second; }));
  EXPECT_TRUE(program.OnTop(again[1].second, panel)) << "a form opened comes above the others";
  expectNormal(0);
  OpenReplayWithItsGraph(program, s.f, again);
  ASSERT_EQ(again.size(), 4u);
  program.Click(again[2].second, 186, 9);
  again.emplace_back("replay setup", program.WaitWindow("^Replay setup$"));
  ASSERT_EQ(Opened(again), 5);
  EXPECT_TRUE(program.OnTop(again[4].second, panel));
  program.Key(main, "ctrl+m");
  again.emplace_back("Map setup", program.WaitWindow("^Map assignments"));
  again.emplace_back("kernel editor", OpenKernelEditor(program));
  ASSERT_EQ(Opened(again), 7);
  expectNormal(2);
  expectInPlace(again, "a close while away");

  // Closed while shown, the forms that place themselves nowhere open again where they were too.
  const NamedWindows unplaced(again.end() - 2, again.end());
  for (const auto& [name, w] : unplaced) program.KeyClosing(w, "Escape");
  program.Key(main, "ctrl+m");
  again.end()[-2].second = program.WaitWindow("^Map assignments");
  again.end()[-1].second = OpenKernelEditor(program);
  ASSERT_EQ(Opened(again), 7);
  expectInPlace(NamedWindows(again.end() - 2, again.end()), "a close while shown");

  // Above the main window after a later cycle, and above a window of another program the user raises.
  ExpectTheFormsGoAndComeBack(program, again, cycle);
  const pid_t other = x.StartOnDisplay({"xmessage", "another program"});
  const unsigned long otherWindow = program.WaitWindow("^xmessage$");
  ASSERT_NE(otherWindow, 0u);
  x.Command("xdotool windowactivate --sync " + std::to_string(otherWindow));
  ASSERT_TRUE(WaitFor([&] { return program.Active() == otherWindow; }));
  for (const auto& [name, w] : again) {
    SCOPED_TRACE(name);
    EXPECT_GT(StackIndex(x, w), StackIndex(x, main));
    EXPECT_GT(StackIndex(x, w), StackIndex(x, otherWindow));
  }
  kill(other, SIGTERM);
  waitpid(other, nullptr, 0);
}

// The configuration dialog, opened while a form that stays on top by itself is minimised, takes no
// stay-on-top flag: above the user's other programs it would stay there, with no form of the program to
// stay above. The form is the report, away with the window in the tray, or the kernel editor minimised on
// its own. openbox minimises a form the main window owns together with the window, and brings back every
// form of the program when the main window is activated: the configuration dialog opens from the tray menu.
TEST(FormsAwayProgram, AMinimisedFormLendsNoStayOnTopFlag) {
  ScreenWithTray s;  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  struct Case {
    const char* name;
    std::function<unsigned long()> open;  // the form that stays on top by itself
    std::function<void(unsigned long form)> minimise;
    std::function<void()> openConfiguration;
  };
  const std::vector<Case> cases = {
      {"the report in the tray with the window, the tray menu's Configuration", [&] { return program.OpenReport(); },
       [&](unsigned long) { program.MinimiseByFrame(main); },
       [&] { EXPECT_TRUE(s.tray->ChooseFromMenu("Down Down Return")); }},
      {"the kernel editor minimised on its own, the tray menu's Configuration",
       [&] { return OpenKernelEditor(program); },
       [&](unsigned long editor) { x.Command("xdotool windowminimize --sync " + std::to_string(editor)); },
       [&] { EXPECT_TRUE(s.tray->ChooseFromMenu("Down Down Return")); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!program.Mapped(main)) s.tray->DoubleClickIcon();
    ASSERT_TRUE(WaitFor([&] { return program.Mapped(main); }));
    const unsigned long form = c.open();
    ASSERT_NE(form, 0u);
    program.Settle();  // the form has the keyboard the program asked for it: a minimise now stays
    c.minimise(form);
    ASSERT_TRUE(WaitFor([&] { return program.Minimised(form); }));
    program.Settle();  // the program has heard of the minimise, as it has by the time a user acts again
    c.openConfiguration();
    const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
    ASSERT_NE(config, 0u);
    ASSERT_TRUE(WaitFor([&] { return program.Active() == config; }));
    EXPECT_FALSE(program.Above(config));
    program.KeyClosing(config, "Escape");
    x.Command("wmctrl -i -c " + std::to_string(form));  // no lender left for the next case
    ASSERT_TRUE(WaitFor([&] { return !program.Managed(form); }));
  }
}

// The same under icewm, which will not minimise the kernel editor (no minimise button): the editor, which stays
// on top by itself, is taken off the screen with the window into the tray, and the configuration dialog opened
// from the tray menu then borrows no flag from it.
TEST(FormsAwayProgram, AFormTakenOffTheScreenLendsNoStayOnTopFlag) {
  ScreenWithTray s(true, zvtest::Manager::Icewm);
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long editor = OpenKernelEditor(program);
  ASSERT_NE(editor, 0u);
  ASSERT_TRUE(program.Above(editor));
  ASSERT_TRUE(s.IntoTheTray());
  ASSERT_TRUE(WaitFor([&] { return !program.Managed(editor); })) << "the editor was not taken off the screen";
  program.Settle();
  ASSERT_TRUE(s.tray->ChooseFromMenu("Down Down Return"));  // Configuration
  const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
  ASSERT_NE(config, 0u);
  ASSERT_TRUE(WaitFor([&] { return program.Active() == config; }));
  EXPECT_FALSE(program.Above(config));
}

// A form that comes back with the window lies above it, as it did before it went, once the window manager
// has given the window the keyboard (which raises it). One that was lent the stay-on-top flag gives it back
// when its lender closed while away: it neither stays above the user's other programs nor drops below the
// main window.
TEST(FormsAwayProgram, AFormComesBackAboveTheWindowAndGivesBackAFlagWhoseLenderClosedWhileAway) {
  ScreenWithTray s;  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  for (const bool lent : {true, false}) {
    SCOPED_TRACE(lent ? "the configuration dialog over the report, which closes while away" : "the configuration dialog alone");
    const unsigned long report = lent ? program.OpenReport() : 0;
    if (lent) {
      ASSERT_NE(report, 0u);
    }
    program.Key(main, "ctrl+c");
    const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
    ASSERT_NE(config, 0u);
    ASSERT_TRUE(WaitFor([&] { return program.Active() == config; }));
    EXPECT_EQ(program.Above(config), lent);
    ASSERT_TRUE(s.IntoTheTray());
    ASSERT_TRUE(WaitFor([&] { return program.Minimised(config) && (!lent || program.Minimised(report)); }));
    if (lent) {
      x.Command("wmctrl -i -c " + std::to_string(report));
      ASSERT_TRUE(WaitFor([&] { return !program.Managed(report); }));
    }
    ASSERT_TRUE(s.BackByTheIcon());
    // Settled: the window has the keyboard, and the flag is given back.
    WaitFor([&] {
      return program.Active() == main && !program.Above(config) && StackIndex(x, config) > StackIndex(x, main);
    });
    EXPECT_TRUE(program.Mapped(config) && !program.Minimised(config));
    EXPECT_EQ(program.Active(), main);
    EXPECT_FALSE(program.Above(config)) << "the flag was not given back";
    EXPECT_GT(StackIndex(x, config), StackIndex(x, main)) << "the dialog lies below the main window";
    program.KeyClosing(config, "Escape");
  }
}

INSTANTIATE_TEST_SUITE_P(FormsAwayProgram, FormsClosedWhileAway,
                         testing::Values(Away{"MinimisedWithTheWindow", false}, Away{"InTheTrayWithTheWindow", true}),
                         [](const testing::TestParamInfo<Away>& info) { return std::string(info.param.name); });

}  // namespace
