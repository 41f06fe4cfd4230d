// The real program on an X screen with openbox and a tray host: while a modal dialog runs, no window it
// blocks comes above it. A click on a blocked window, or the window manager activating one (a task bar
// entry, Alt+Tab), brings the dialog back above it with the keyboard; and a restore through any window of
// the program brings back the whole group, the modal dialog last, with the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/stacking_screen.h"

namespace {

using namespace zvtest::program;

struct Point {
  int x = 0, y = 0;
};

// A point of the window's client area, in root coordinates, that no window stacked above it covers: a
// click there reaches that window. None when every point looked at is covered.
std::optional<Point> Uncovered(const XSession& x, unsigned long w) {
  const zvtest::XWindowGeometry client = x.Geometry(w);
  if (!client.valid) return std::nullopt;
  const std::vector<unsigned long> stack = x.StackingOrder();
  auto at = std::find(stack.begin(), stack.end(), w);
  if (at == stack.end()) return std::nullopt;
  struct Box {
    int left, top, right, bottom;
  };
  std::vector<Box> above;
  for (++at; at != stack.end(); ++at) {
    const zvtest::XWindowGeometry g = x.Geometry(*at);
    std::vector<int> frame = x.FrameExtents(*at);  // left, right, top, bottom
    if (!g.valid || !x.Viewable(*at)) continue;
    if (frame.size() != 4) frame = {0, 0, 0, 0};
    above.push_back({g.x - frame[0], g.y - frame[2], g.x + g.width + frame[1], g.y + g.height + frame[3]});
  }
  constexpr int kSteps = 8;
  for (int i = 1; i < kSteps; ++i)
    for (int j = 1; j < kSteps; ++j) {
      const Point p{client.x + client.width * j / kSteps, client.y + client.height * i / kSteps};
      const bool covered = std::any_of(above.begin(), above.end(), [&](const Box& b) {
        return p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
      });
      if (!covered) return p;
    }
  return std::nullopt;
}

// The modal dialog lies above every window of the program and has the keyboard.
testing::AssertionResult AboveWithTheKeyboard(const ProgramOnScreen& program, unsigned long modal,
                                              unsigned long panel) {
  WaitFor([&] { return program.OnTop(modal, panel) && program.Active() == modal; });
  if (!program.OnTop(modal, panel)) return program.OnTop(modal, panel);
  if (program.Active() != modal)
    return testing::AssertionFailure() << "the keyboard is with \"" << program.x().Title(program.Active()) << "\"";
  return testing::AssertionSuccess();
}

// What a user does to a window the modal dialog blocks: a click on it where it shows (a window that other
// windows cover whole cannot be clicked), a raise of it, and the window manager's activation of it (as from
// its task bar entry or Alt+Tab).
void ReachForTheBlocked(const ProgramOnScreen& program, unsigned long modal, unsigned long panel,
                        const NamedWindows& blocked) {
  const XSession& x = program.x();
  int clicked = 0;
  for (const auto& [name, w] : blocked) {
    SCOPED_TRACE(name);
    if (const std::optional<Point> p = Uncovered(x, w)) {
      x.ClickOnScreen(p->x, p->y);
      ++clicked;
      EXPECT_TRUE(AboveWithTheKeyboard(program, modal, panel)) << "after a click on it";
    }
    // Raised alone, as a pager may ask: no window manager puts the dialog back above by itself.
    x.Command("xdotool windowraise " + std::to_string(w));
    EXPECT_TRUE(AboveWithTheKeyboard(program, modal, panel)) << "after it was raised";
    x.Command("wmctrl -i -a " + std::to_string(w));
    EXPECT_TRUE(AboveWithTheKeyboard(program, modal, panel)) << "after the window manager activated it";
  }
  EXPECT_GT(clicked, 0) << "no blocked window shows anywhere";
}

// The program on a screen with a tray host, with a form that stays on top by itself, the report, and the
// configuration dialog opened above it.
struct ReportAndConfiguration {
  ScreenWithTray s;
  const ProgramOnScreen& program = s.program;
  unsigned long main = 0, panel = 0, report = 0, config = 0;

  explicit ReportAndConfiguration(bool hideWhenMinimised = true) : s(hideWhenMinimised) {}
  void Open() {
    ASSERT_TRUE(s.Start());
    main = program.Main();
    panel = s.tray->Panel();
    report = program.OpenReport();
    ASSERT_NE(report, 0u);
    program.Key(main, "ctrl+c");
    config = program.WaitWindow("^Zarvane configuration options$");
    ASSERT_NE(config, 0u);
    ASSERT_TRUE(WaitFor([&] { return program.Active() == config; }));
  }
};

// The map's pop-up menu, Azimuth lines: the main window's modal colour dialog.
void ChooseAzimuthColour(const ProgramOnScreen& program) {
  program.Click(program.Main(), 60, 80, 3);
  ASSERT_TRUE(WaitFor([&] { return MenuShown(program.x()); }));
  program.x().TypeKeys("Down Down Return");
}

TEST(ModalDialogsProgram, NoWindowAModalDialogBlocksComesAboveIt) {
  ReportAndConfiguration r;
  ASSERT_NO_FATAL_FAILURE(r.Open());
  const ProgramOnScreen& program = r.program;
  const unsigned long main = r.main, panel = r.panel, report = r.report, config = r.config;
  const NamedWindows forms = {{"main window", main}, {"report", report}, {"configuration", config}};

  struct Modal {
    const char* name;
    std::function<void()> open;
    std::string title;
  };
  const std::vector<Modal> modals = {
      {"the map's pop-up menu, Azimuth lines", [&] { ChooseAzimuthColour(program); }, "^Select Colou?r$"},
      {"the Strike symbols page's Color button",
       [&] { OpenSymbolColourDialog(program, config); },
       "^Select Colou?r$"},
      // Options, Segmented ranging: the kernel file the settings name is not there.
      {"the kernel editor's box at its opening",
       [&] { EXPECT_TRUE(program.ChooseFromMenu(main, "Right Down", "Down Down Return")); }, "^Error$"}};
  for (const Modal& m : modals) {
    SCOPED_TRACE(m.name);
    m.open();
    const unsigned long modal = program.WaitWindow(m.title);
    ASSERT_NE(modal, 0u);
    ASSERT_TRUE(AboveWithTheKeyboard(program, modal, panel)) << "at its opening";
    ReachForTheBlocked(program, modal, panel, forms);
    program.KeyClosing(modal, "Escape");
  }

  // The kernel editor's file dialogs, which block the editor too.
  const unsigned long editor = program.WaitWindow("^Segmented ranging correction kernel$");
  ASSERT_NE(editor, 0u);
  NamedWindows withEditor = forms;
  withEditor.emplace_back("kernel editor", editor);
  struct FileDialog {
    const char* itemKeys;  // in the editor's Operation menu
    std::string title;
  };
  for (const FileDialog& d : {FileDialog{"Return", "^Load ranging kernel$"}, FileDialog{"Down Return", "^Save ranging kernel$"}}) {
    SCOPED_TRACE(d.title);
    ASSERT_TRUE(program.ChooseFromMenu(editor, "Down", d.itemKeys));
    const unsigned long modal = program.WaitWindow(d.title);
    ASSERT_NE(modal, 0u);
    ASSERT_TRUE(AboveWithTheKeyboard(program, modal, panel)) << "at its opening";
    ReachForTheBlocked(program, modal, panel, withEditor);
    program.KeyClosing(modal, "Escape");
  }
}

// A way the main window goes away, and the window manager's activation of a form that went with it.
struct AwayThenAForm {
  const char* name;
  bool tray;                // "Hide when minimized"
  const char* activated;    // the form the window manager activates
};

void PrintTo(const AwayThenAForm& c, std::ostream* out) { *out << c.name; }

class RestoreThroughAForm : public testing::TestWithParam<AwayThenAForm> {};

TEST_P(RestoreThroughAForm, BringsBackTheWholeGroupWithTheModalDialogLastAndWithTheKeyboard) {
  ReportAndConfiguration r(GetParam().tray);
  ASSERT_NO_FATAL_FAILURE(r.Open());
  const ProgramOnScreen& program = r.program;
  const unsigned long main = r.main, panel = r.panel, report = r.report, config = r.config;
  ASSERT_NO_FATAL_FAILURE(ChooseAzimuthColour(program));
  const unsigned long colour = program.WaitWindow("^Select Colou?r$");
  ASSERT_NE(colour, 0u);
  ASSERT_TRUE(AboveWithTheKeyboard(program, colour, panel));

  const NamedWindows forms = {{"report", report}, {"configuration", config}, {"colour dialog", colour}};
  auto states = [&] { return States(program, main, forms); };
  program.MinimiseByFrame(main);
  const std::string away = Expected(GetParam().tray ? "window in the tray" : "window minimised", forms, "minimised");
  ASSERT_TRUE(WaitFor([&] { return states() == away; })) << states();
  const unsigned long activated = std::string(GetParam().activated) == "report" ? report : config;
  program.x().Command("wmctrl -i -a " + std::to_string(activated));
  const std::string back = Expected("window shown", forms, "shown");
  WaitFor([&] { return states() == back; });
  EXPECT_EQ(states(), back);
  EXPECT_TRUE(AboveWithTheKeyboard(program, colour, panel));
  program.KeyClosing(colour, "Escape");
}

INSTANTIATE_TEST_SUITE_P(
    ModalDialogsProgram, RestoreThroughAForm,
    testing::Values(AwayThenAForm{"MinimisedThenTheBlockedConfigurationDialog", false, "configuration"},
                    AwayThenAForm{"InTheTrayThenTheBlockedConfigurationDialog", true, "configuration"},
                    AwayThenAForm{"InTheTrayThenTheReport", true, "report"}),
    [](const testing::TestParamInfo<AwayThenAForm>& info) { return std::string(info.param.name); });

}  // namespace
