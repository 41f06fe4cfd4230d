// The real program on a real X screen with a window manager: a box or dialog opened from a dialog, and a
// form the user opens, lie above every window of the program, and a form that took the stay-on-top flag
// from the report gives it back when the report closes; every minimise, into the tray or not, takes the
// open forms with the main window, and every restore brings back those it took, a modal dialog too,
// above them; every window shows the program's icon.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tests/app/stacking_screen.h"
#include "tests/support/x_server_time.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

TEST(WindowStackingProgram, BoxesOpenedFromDialogsLieAboveEveryWindowOfTheProgram) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  Fixtures f;
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start());
  const unsigned long main = program.Main();
  {
    SCOPED_TRACE("Map setup, a custom map of the wrong width");
    program.Key(main, "ctrl+m");
    const unsigned long maps = program.WaitWindow("^Map assignments");
    ASSERT_NE(maps, 0u);
    program.Key(maps, "Tab Tab Tab Tab space");  // from the custom map's path to its Load button
    program.Choose("Load Bitmap or JPeg image", (f.files / "wrong.bmp").string());
    const unsigned long box = program.WaitWindow("^Error$");
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(program.OnTop(box));
    program.KeyClosing(box, "Return");
    program.KeyClosing(maps, "Escape");
  }
  {
    SCOPED_TRACE("Vector map configuration: a colour changed, Close, Yes");
    program.Key(main, "ctrl+e");
    const unsigned long vconfig = program.WaitWindow("^Vector map configuration$");
    ASSERT_NE(vconfig, 0u);
    const unsigned long colour = OpenBackgroundColourDialog(program, vconfig);
    ASSERT_NE(colour, 0u);
    EXPECT_TRUE(program.OnTop(colour));
    program.KeyClosing(colour, "Return");
    program.Key(vconfig, "alt+c");  // Close
    const unsigned long first = program.WaitWindow("^Confirm$");
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(program.OnTop(first));
    program.Key(first, "Return");  // Yes
    const unsigned long second = program.WaitWindow("^Confirm$", first);
    ASSERT_NE(second, 0u) << "the save's question";
    EXPECT_TRUE(program.OnTop(second));
    program.KeyClosing(second, "Escape");  // No: the map file stays as it is
  }
  {
    SCOPED_TRACE("the storm-cell report open, the map's pop-up menu, Azimuth lines");
    program.Key(main, "ctrl+t");
    ASSERT_NE(program.WaitWindow("^Zarvane TRAC report$"), 0u);
    program.Click(main, 60, 80, 3);
    ASSERT_TRUE(WaitFor([&] { return MenuShown(x); }));
    x.TypeKeys("Down Down Return");
    const unsigned long colour = program.WaitWindow("^Select Colou?r$");
    ASSERT_NE(colour, 0u);
    EXPECT_TRUE(program.OnTop(colour));
    program.KeyClosing(colour, "Escape");
  }
  {
    SCOPED_TRACE("the replay window's boxes after its open dialog");
    program.Key(main, "ctrl+r");
    const unsigned long rpl = program.WaitWindow("^Archive replay$");
    ASSERT_NE(rpl, 0u);
    for (const char* file : {"bad.zrv", "empty.zrv"}) {
      SCOPED_TRACE(file);
      program.Click(rpl, 9, 24);
      program.Choose("Load Zarvane archive", (f.files / file).string());
      const unsigned long box = program.WaitWindow("^Replay$");
      ASSERT_NE(box, 0u);
      EXPECT_TRUE(program.OnTop(box));
      program.KeyClosing(box, "Return");
    }
  }
  {
    SCOPED_TRACE("the kernel editor's boxes");
    // Options, its third item: "Segmented ranging". The named kernel file is not there.
    ASSERT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));
    const unsigned long missing = program.WaitWindow("^Error$");
    ASSERT_NE(missing, 0u);
    EXPECT_TRUE(program.OnTop(missing));
    program.KeyClosing(missing, "Return");
    const unsigned long rcm = program.WaitWindow("^Segmented ranging correction kernel$");
    ASSERT_NE(rcm, 0u);
    ASSERT_TRUE(program.ChooseFromMenu(rcm, "Down", "Return"));  // Operation, Load kernel
    program.Choose("Load ranging kernel", (f.files / "bad.krn").string());
    const unsigned long refused = program.WaitWindow("^Error$", missing);
    ASSERT_NE(refused, 0u);
    EXPECT_TRUE(program.OnTop(refused));
    program.KeyClosing(refused, "Return");
  }
}

TEST(WindowStackingProgram, EveryMinimiseIntoTheTrayTakesTheOpenFormsAndEveryRestoreBringsThemBack) {
  ScreenWithTray s;  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const TrayHost& tray = *s.tray;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const NamedWindows forms = OpenForms(program);
  ASSERT_EQ(Opened(forms), 6);

  // Where the user puts the window, away from the place the program chose.
  const zvtest::XWindowGeometry chosen = x.Geometry(main);
  x.Command("xdotool windowmove " + std::to_string(main) + " 30 50");
  ASSERT_TRUE(WaitFor([&] {
    const zvtest::XWindowGeometry g = x.Geometry(main);
    return g.valid && (g.x != chosen.x || g.y != chosen.y);
  }));
  const zvtest::XWindowGeometry place = x.Geometry(main);

  const std::string id = std::to_string(main);
  const std::vector<MinimiseAndRestore> cycles = {
      {"the frame's minimise button, a double click on the tray icon", [&] { program.MinimiseByFrame(main); },
       [&] { tray.DoubleClickIcon(); }, "window in the tray"},
      {"xdotool windowminimize, the tray menu's Restore", [&] { x.Command("xdotool windowminimize " + id); },
       [&] { EXPECT_TRUE(tray.ChooseFromMenu("Down Return")); }, "window in the tray"},
      {"the frame's minimise button, a second start (the routine of the tray's Restore)",
       [&] { program.MinimiseByFrame(main); }, [&] { EXPECT_EQ(program.StartSecond(), 0); }, "window in the tray"}};
  for (const MinimiseAndRestore& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ExpectTheFormsGoAndComeBack(program, forms, cycle);
    WaitFor([&] {
      const zvtest::XWindowGeometry g = x.Geometry(main);
      return g.x == place.x && g.y == place.y;
    });
    const zvtest::XWindowGeometry restored = x.Geometry(main);
    EXPECT_EQ(restored.x, place.x) << "the window comes back where the user put it";
    EXPECT_EQ(restored.y, place.y);
  }

  {
    // openbox minimises a form the main window owns together with the window: the form the user minimises
    // on its own is the kernel editor, which is made without a parent.
    SCOPED_TRACE("a form minimised on its own before the window goes into the tray stays minimised");
    const std::map<std::string, std::string> own = {{"kernel editor", "minimised"}};
    for (const auto& [name, w] : forms)
      if (own.count(name)) x.Command("xdotool windowminimize --sync " + std::to_string(w));
    auto states = [&] { return States(program, main, forms); };
    const std::string alone = Expected("window shown", forms, "shown", own);
    ASSERT_TRUE(WaitFor([&] { return states() == alone; })) << states();
    ASSERT_TRUE(zvtest::UsersPause(x.Display()));  // and then the window
    program.MinimiseByFrame(main);
    const std::string inTray = Expected("window in the tray", forms, "minimised");
    WaitFor([&] { return states() == inTray; });
    EXPECT_EQ(states(), inTray);
    tray.DoubleClickIcon();
    WaitFor([&] { return states() == alone; });
    EXPECT_EQ(states(), alone);
  }
  const unsigned long editor = forms.back().second;
  EXPECT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));  // Options, Segmented ranging
  EXPECT_TRUE(WaitFor([&] { return program.Mapped(editor) && !program.Minimised(editor); }))
      << "the menu's item shows the minimised kernel editor normal";
}

TEST(WindowStackingProgram, AModalDialogOpenAtAMinimiseIntoTheTrayComesBackAboveItsFormsByTheTray) {
  ScreenWithTray s;  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const TrayHost& tray = *s.tray;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long report = program.OpenReport();
  ASSERT_NE(report, 0u);
  // The configuration dialog's modal colour dialog.
  program.Key(main, "ctrl+c");
  const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
  ASSERT_NE(config, 0u);
  const unsigned long colour = OpenSymbolColourDialog(program, config);
  ASSERT_NE(colour, 0u);
  // The window manager is done with the new dialog once it has given it the focus.
  ASSERT_TRUE(WaitFor([&] { return program.Active() == colour; }));
  const NamedWindows forms = {{"report", report}, {"configuration", config}, {"colour dialog", colour}};
  const std::vector<MinimiseAndRestore> cycles = {
      {"a double click on the tray icon", [&] { program.MinimiseByFrame(main); }, [&] { tray.DoubleClickIcon(); },
       "window in the tray"},
      {"the tray menu's Restore", [&] { program.MinimiseByFrame(main); },
       [&] { EXPECT_TRUE(tray.ChooseFromMenu("Down Return")); }, "window in the tray"}};
  for (const MinimiseAndRestore& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ExpectTheFormsGoAndComeBack(program, forms, cycle);
    WaitFor([&] { return program.OnTop(colour, tray.Panel()) && program.Active() == colour; });
    EXPECT_TRUE(program.OnTop(colour, tray.Panel())) << "the modal dialog above the forms it blocks";
    EXPECT_EQ(program.Active(), colour) << "the keyboard with the modal dialog, not with a window it blocks";
  }
  // The dialog answered, the configuration dialog takes the keyboard again.
  program.KeyClosing(colour, "Escape");
  program.KeyClosing(config, "Escape");
}

TEST(WindowStackingProgram, EveryMinimiseOutsideTheTrayTakesTheOpenFormsAndTheRestoreBringsThemBack) {
  ScreenWithTray s(false);  // "Hide when minimized" off
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  NamedWindows forms = OpenForms(program);
  OpenReplayWithItsGraph(program, s.f, forms);
  ASSERT_EQ(Opened(forms), 8);
  const std::vector<MinimiseAndRestore> cycles = {
      ByTheWindowManager(x, main, "xdotool windowminimize, the window activated (as from its task bar entry)"),
      {"the frame's minimise button, a second start", [&] { program.MinimiseByFrame(main); },
       [&] { EXPECT_EQ(program.StartSecond(), 0); }, "window minimised"}};
  for (const MinimiseAndRestore& cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ExpectTheFormsGoAndComeBack(program, forms, cycle);
  }
}


// A minimise without the tray after the tray was in use, "Hide when minimized" on at the start. The
// window manager then has forgotten which forms belong to the main window.
struct AfterTheTray {
  const char* name;
  // What the user does first: a cycle through the tray, the menu item, the tray host closed.
  std::function<void(const ProgramOnScreen& program, std::unique_ptr<TrayHost>& tray)> before;
};

void PrintTo(const AfterTheTray& c, std::ostream* out) { *out << c.name; }

class MinimiseWithoutTheTray : public testing::TestWithParam<AfterTheTray> {};

TEST_P(MinimiseWithoutTheTray, TakesTheOpenFormsWithTheWindowAndTheRestoreBringsThemBack) {
  ScreenWithTray s;
  ASSERT_TRUE(s.Start());
  const NamedWindows forms = OpenForms(s.program);
  ASSERT_EQ(Opened(forms), 6);
  GetParam().before(s.program, s.tray);
  ExpectTheFormsGoAndComeBack(
      s.program, forms, ByTheWindowManager(s.x, s.program.Main(), "xdotool windowminimize, the window activated"));
}

INSTANTIATE_TEST_SUITE_P(
    WindowStackingProgram, MinimiseWithoutTheTray,
    testing::Values(AfterTheTray{"HideWhenMinimizedTurnedOffAfterATrayCycle",
                                 [](const ProgramOnScreen& program, std::unique_ptr<TrayHost>& tray) {
                                   const unsigned long main = program.Main();
                                   ExpectTheFormsGoAndComeBack(
                                       program, {},
                                       {"a tray cycle", [&] { program.MinimiseByFrame(main); },
                                        [&] { tray->DoubleClickIcon(); }, "window in the tray"});
                                   HideWhenMinimized(program, *tray, false);
                                 }},
                    AfterTheTray{"TheTrayHostClosedWhileTheProgramRuns",
                                 [](const ProgramOnScreen&, std::unique_ptr<TrayHost>& tray) { tray.reset(); }}),
    [](const testing::TestParamInfo<AfterTheTray>& info) { return std::string(info.param.name); });

TEST(WindowStackingProgram, AFormTheUserOpensShowsAboveTheStormCellReport) {
  ScreenWithTray s;
  ASSERT_TRUE(s.Start());
  const XSession& x = s.x;
  const TrayHost& tray = *s.tray;
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long report = program.OpenReport();
  ASSERT_NE(report, 0u);

  auto key = [&](std::string keys) { return [&program, main, keys] { program.Key(main, keys); }; };
  auto menu = [&](std::string menuKeys, std::string itemKeys) {
    return [&program, main, menuKeys, itemKeys] { EXPECT_TRUE(program.ChooseFromMenu(main, menuKeys, itemKeys)); };
  };
  auto trayMenu = [&](std::string keys) { return [&tray, keys] { EXPECT_TRUE(tray.ChooseFromMenu(keys)); }; };
  const std::string config = "^Zarvane configuration options$";
  struct Opening {
    const char* item;
    std::function<void()> open;
    std::string title;
  };
  const std::vector<Opening> openings = {
      {"Zarvane, Map setup (Ctrl+M)", key("ctrl+m"), "^Map assignments"},
      {"Zarvane, Vector map configuration (Ctrl+E)", key("ctrl+e"), "^Vector map configuration$"},
      {"Zarvane, Replay (Ctrl+R)", key("ctrl+r"), "^Archive replay$"},
      {"Zarvane, Startup delay period", menu("Down", "Up Up Return"), "^Startup delay$"},
      {"Options, Configuration (Ctrl+C)", key("ctrl+c"), config},
      {"Options, Segmented ranging",
       [&] {
         menu("Right Down", "Down Down Return")();
         const unsigned long missing = program.WaitWindow("^Error$");  // its kernel file is not there
         ASSERT_NE(missing, 0u);
         program.KeyClosing(missing, "Return");
       },
       "^Segmented ranging correction kernel$"},
      {"Options, Ranging adjustments (Ctrl+Z)", key("ctrl+z"), config},
      {"Trend graph, its settings (Ctrl+G)", key("ctrl+g"), config},
      {"Help, Upgrade", menu("Left Down", "Down Down Return"), "^Zarvane upgrade information$"},
      {"Help, About", menu("Left Down", "Down Down Down Down Return"), "^Mirevant "},
      {"the tray menu's Configuration", trayMenu("Down Down Return"), config}};
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.item);
    o.open();
    const unsigned long form = program.WaitWindow(o.title);
    ASSERT_NE(form, 0u);
    WaitFor([&] { return program.OnTop(form, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(form, tray.Panel()));
    // Gone from the window manager's list, it has also given the focus to another window: the next key
    // goes to the main window, not to the window the focus falls back to.
    program.KeyClosing(form, "Escape");
  }
  {
    SCOPED_TRACE("the tray menu's TRAC Report, Map setup over the report");
    program.Key(main, "ctrl+m");
    const unsigned long maps = program.WaitWindow("^Map assignments");
    ASSERT_NE(maps, 0u);
    ASSERT_TRUE(WaitFor([&] { return program.OnTop(maps, tray.Panel()); }));
    EXPECT_TRUE(tray.ChooseFromMenu("Down Down Down Down Return"));
    WaitFor([&] { return program.OnTop(report, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(report, tray.Panel()));
    program.KeyClosing(maps, "Escape");
  }
  {
    SCOPED_TRACE("the report closed, a form opened above it no longer stays on top");
    program.Key(main, "ctrl+c");
    const unsigned long form = program.WaitWindow(config);
    ASSERT_NE(form, 0u);
    EXPECT_TRUE(WaitFor([&] { return program.Above(form); })) << "above the report";
    program.KeyClosing(report, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !program.Above(form); }));
    // A window of another program that the user raises lies above it.
    const pid_t other = x.StartOnDisplay({"xmessage", "another program"});
    const unsigned long otherWindow = program.WaitWindow("^xmessage$");
    ASSERT_NE(otherWindow, 0u);
    x.Command("xdotool windowactivate --sync " + std::to_string(otherWindow));
    WaitFor([&] { return program.OnTop(otherWindow, tray.Panel()); });
    EXPECT_TRUE(program.OnTop(otherWindow, tray.Panel()));
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
  }
}

TEST(WindowStackingProgram, EveryWindowShowsTheProgramsIcon) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  Fixtures f;
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start());
  const unsigned long main = program.Main();
  const std::string icon = program.Icon(main);
  ASSERT_FALSE(icon.empty()) << "the main window's icon";
  // The window of the title, once opened, gives the window manager the main window's icon. A form that
  // takes the focus has opened once the window manager has given it: keys sent to another window before
  // then would go to the form.
  auto opened = [&](const std::string& title, bool takesFocus = true) {
    const unsigned long w = program.WaitWindow("^" + title + "$");
    EXPECT_NE(w, 0u) << title << " did not open";
    if (takesFocus && w != 0) {
      EXPECT_TRUE(WaitFor([&] { return program.Active() == w; })) << title << " took no focus";
    }
    const std::string own = w != 0 ? program.Icon(w) : icon;
    EXPECT_TRUE(own == icon) << title << (own.empty() ? " shows no icon" : " shows another icon");
    return w;
  };
  program.Key(main, "ctrl+r");
  const unsigned long rpl = opened("Archive replay");
  ASSERT_NE(rpl, 0u);
  program.Click(rpl, 186, 9);  // the set-up button, at the window's right
  opened("Replay setup", false);  // shown beside the replay window, which keeps the focus
  // Options, its third item: "Segmented ranging". The named kernel file is not there.
  ASSERT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return"));
  const unsigned long missing = program.WaitWindow("^Error$");
  ASSERT_NE(missing, 0u);
  program.KeyClosing(missing, "Return");
  opened("Segmented ranging correction kernel");
  // Help, the fourth menu, its third item: the upgrade information.
  ASSERT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Return"));
  opened("Zarvane upgrade information");
  // And a form made with the main window as its parent.
  program.Key(main, "ctrl+t");
  opened("Zarvane TRAC report");
}

}  // namespace
