// The real program on an X screen with openbox and a tray host: it ends only when the user ends it. With its
// main window hidden in the tray, no dialog, box or form that closes ends it, whatever else shows: it keeps
// running and comes back by its icon. The tray menu's Exit and the main window's close end it, with every
// exit save.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/stacking_screen.h"
#include "tests/support/log_lines.h"

namespace {

using namespace zvtest::program;

TEST(ProgramEnd, NothingThatClosesWhileTheWindowIsInTheTrayEndsIt) {
  ScreenWithTray s;
  ASSERT_TRUE(s.Start());
  ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();

  // The configuration dialog's colour dialog (its Strike symbols page, the Color button), a modal dialog
  // without a parent window of its own, opened from the tray menu while the window is in the tray.
  struct Answer {
    const char* name;
    std::function<void(unsigned long colour)> answer;
  };
  const std::vector<Answer> answers = {
      {"answered OK", [&](unsigned long colour) { program.Key(colour, "Return"); }},
      {"answered Cancel", [&](unsigned long colour) { program.Key(colour, "Escape"); }},
      {"closed by its frame", [&](unsigned long colour) { program.CloseByFrame(colour); }}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(std::string("the colour dialog ") + a.name);
    ASSERT_TRUE(s.IntoTheTray());
    ASSERT_TRUE(s.tray->ChooseFromMenu("Down Down Return"));  // Configuration
    const unsigned long config = program.WaitWindow("^Zarvane configuration options$");
    ASSERT_NE(config, 0u);
    const unsigned long colour = OpenSymbolColourDialog(program, config);
    ASSERT_NE(colour, 0u);
    a.answer(colour);
    ASSERT_TRUE(WaitFor([&] { return !program.Managed(colour); }));
    EXPECT_TRUE(program.Running());
    ASSERT_TRUE(s.BackByTheIcon()) << "the program did not come back from the tray";
    EXPECT_TRUE(program.Running());
    program.KeyClosing(config, "Escape");
  }

  // Forms made without a parent, closed by the window manager (as from a task bar's menu) while away with
  // the window; the kernel editor also with an unsaved change, whose question is answered No.
  struct Form {
    const char* name;
    std::function<unsigned long()> open;
    bool edited;
  };
  const std::vector<Form> forms = {
      {"the kernel editor", [&] { return OpenKernelEditor(program); }, false},
      {"the kernel editor with an unsaved change, its question answered No", [&] {
         const unsigned long editor = OpenKernelEditor(program);
         // The first cell's arrow up, from its box. The editor's menu, shown, tells that the keys were taken.
         program.Key(editor, "Tab Up");
         EXPECT_TRUE(program.ChooseFromMenu(editor, "Down", "Escape"));
         EXPECT_TRUE(WaitFor([&] { return !MenuShown(program.x()); }));
         return editor;
       }, true},
      {"the upgrade window", [&] {
         EXPECT_TRUE(program.ChooseFromMenu(main, "Left Down", "Down Down Return"));  // Help, its third item
         return program.WaitWindow("^Zarvane upgrade information$");
       }, false}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const unsigned long form = f.open();
    ASSERT_NE(form, 0u);
    ASSERT_TRUE(s.IntoTheTray());
    ASSERT_TRUE(WaitFor([&] { return program.Minimised(form); }));
    s.x.Command("wmctrl -i -c " + std::to_string(form));
    if (f.edited) {
      const unsigned long question = program.WaitWindow("^Warning$");
      ASSERT_NE(question, 0u);
      program.KeyClosing(question, "n");
    }
    ASSERT_TRUE(WaitFor([&] { return !program.Managed(form); }));
    EXPECT_TRUE(program.Running());
    ASSERT_TRUE(s.BackByTheIcon()) << "the program did not come back from the tray";
    EXPECT_TRUE(program.Running());
  }
}

// The controls: the ways the user ends the program still end it, with every exit save.
TEST(ProgramEnd, TheTrayMenusExitAndTheWindowsCloseEndItWithItsSaves) {
  struct Way {
    const char* name;
    std::function<void(ScreenWithTray&)> end;
  };
  const std::vector<Way> ways = {
      {"the tray menu's Exit, in the tray",
       [](ScreenWithTray& s) {
         ASSERT_TRUE(s.IntoTheTray());
         EXPECT_TRUE(s.tray->ChooseFromMenu("Up Return"));
       }},
      {"the main window's close", [](ScreenWithTray& s) { s.program.CloseByFrame(s.program.Main()); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ScreenWithTray s;
    ASSERT_TRUE(s.Start());
    way.end(s);
    EXPECT_EQ(s.program.WaitEnd(), 0);
    const auto log = zvtest::LogTexts(s.f.dirs.Log());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(zvtest::CountOf(log, "Save on exit complete"), 1);
    EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
  }
}

}  // namespace
