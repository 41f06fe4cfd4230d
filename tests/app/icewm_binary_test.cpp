// The real program on an X screen with icewm and a tray host. icewm reports the forms it minimises with the
// main window before the window itself, and refuses to minimise a form without a minimise button: the forms
// that showed when the window went into the tray still come back with it, a form the user minimised on its
// own stays minimised, and a box opens above the form that asks it.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/stacking_screen.h"
#include "tests/support/x_server_time.h"

namespace {

using namespace zvtest::program;

TEST(IcewmProgram, TheTrayCycleBringsBackTheFormsThatShowedAndABoxOpensAboveTheFormThatAsks) {
  ScreenWithTray s(true, zvtest::Manager::Icewm);  // "Hide when minimized" is on
  ASSERT_TRUE(s.Start());
  const ProgramOnScreen& program = s.program;
  const unsigned long main = program.Main();
  const unsigned long panel = s.tray->Panel();

  // The forms icewm holds for the main window, the kernel editor (no parent, no minimise button), and the
  // vector map configuration, which the user minimises on its own.
  NamedWindows forms = OpenOwnedFormsAndTheEditor(program);
  program.Key(main, "ctrl+e");
  const unsigned long vconfig = program.WaitWindow("^Vector map configuration$");
  forms.emplace_back("vector map configuration", vconfig);
  ASSERT_EQ(Opened(forms), 5);

  auto states = [&] { return States(program, main, forms); };
  // Away, the kernel editor is hidden: icewm would leave it on the screen.
  const std::string away = Expected("window in the tray", forms, "minimised", {{"kernel editor", "gone"}});
  const std::string back = Expected("window shown", forms, "shown", {{"vector map configuration", "minimised"}});
  auto awayAndBack = [&] {
    WaitFor([&] { return states() == away; });
    EXPECT_EQ(states(), away);
    ASSERT_TRUE(s.BackByTheIcon());
    WaitFor([&] { return states() == back; });
    EXPECT_EQ(states(), back);
  };

  // The user minimises the vector map configuration, and a moment later the main window, while the program
  // is busy: it hears of both only afterwards, all at once, and still tells the form minimised on its own
  // from those icewm minimised with the window.
  {
    SCOPED_TRACE("the program busy");
    ASSERT_TRUE(program.Hold());
    s.x.Command("xdotool windowminimize --sync " + std::to_string(vconfig));
    ASSERT_TRUE(WaitFor([&] { return program.Minimised(vconfig); }));
    ASSERT_TRUE(zvtest::UsersPause(s.x.Display()));
    s.x.Command("xdotool windowminimize --sync " + std::to_string(main));
    ASSERT_TRUE(WaitFor([&] { return program.Minimised(main); }));
    ASSERT_TRUE(program.LetGo());
    ASSERT_TRUE(s.InTheTray());
    awayAndBack();
  }
  {
    SCOPED_TRACE("the program idle");
    ASSERT_TRUE(s.IntoTheTray());
    awayAndBack();
  }

  // The editor's Operation menu, "Reset kernel": its question opens above the editor, which stays on top by
  // itself, with the keyboard, and stays there when the editor is clicked or raised.
  const unsigned long editor = forms[3].second;
  ASSERT_TRUE(program.ChooseFromMenu(editor, "Down", "Down Down Down Return"));
  const unsigned long question = program.WaitWindow("^Confirm$");
  ASSERT_NE(question, 0u);
  auto aboveWithTheKeyboard = [&] {
    WaitFor([&] { return program.OnTop(question, panel) && program.Active() == question; });
    EXPECT_TRUE(program.Above(question));
    EXPECT_TRUE(program.OnTop(question, panel));
    EXPECT_EQ(program.Active(), question);
  };
  aboveWithTheKeyboard();
  s.x.ClickAt(editor, 12, 60);
  aboveWithTheKeyboard();
  s.x.Command("xdotool windowraise " + std::to_string(editor));  // as a pager may ask
  aboveWithTheKeyboard();
  program.KeyClosing(question, "n");
}

}  // namespace
