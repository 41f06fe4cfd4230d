// The real program on an X screen with openbox and a tray host: it ends only when the user ends it. With its
// main window hidden in the tray, no dialog, box or form that closes ends it, whatever else shows: it keeps
// running and comes back by its icon. The tray menu's Exit and the main window's close end it, with every
// exit save.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_file.h"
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

// A box the program opens by itself while the window is in the tray: the replay's loop of today's archive
// opens the day anew at each round, and says so in a box when the day has no data any more (a new day
// begun, the file gone).
TEST(ProgramEnd, ABoxTheProgramOpensByItselfInTheTrayEndsNothingWhenAnswered) {
  ScreenWithTray s;
  // Today's archive with strikes of the last minutes, and the replay at its highest speed, so that the loop
  // comes round within seconds.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const uint32_t second = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  std::vector<StrikeRecord> day;
  for (uint32_t back = 600; back > 0; back -= 20) {
    StrikeRecord r = zvtest::ArchiveRecord(second > back ? second - back : 0, 40, 200.0);
    r.Year = static_cast<uint16_t>(local.tm_year + 1900);
    r.Month = static_cast<uint16_t>(local.tm_mon + 1);
    r.Day = static_cast<uint16_t>(local.tm_mday);
    day.push_back(r);
  }
  const std::filesystem::path today =
      s.f.dirs.Home() / ArchiveDayName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  zvtest::WriteFileBytes(today, zvtest::ArchiveBytes(day));
  const std::filesystem::path config = s.f.dirs.Home() / kConfigFileName;
  ConfigRecord cfg{};
  ASSERT_TRUE(LoadConfigFile(cfg, config, [](const std::string&) {}));
  cfg.ReplaySpeed = 2048;
  ASSERT_TRUE(SaveConfigFile(cfg, config));
  ASSERT_TRUE(s.Start());
  ProgramOnScreen& program = s.program;

  // The replay window, its set-up dialog, "Last 30 min", then Play: the next round of the loop comes by itself.
  program.Key(program.Main(), "ctrl+r");
  const unsigned long replay = program.WaitWindow("^Archive replay");
  ASSERT_NE(replay, 0u);
  program.Click(replay, 186, 9);
  const unsigned long setup = program.WaitWindow("^Replay setup$");
  ASSERT_NE(setup, 0u);
  program.Click(setup, 50, 110);
  program.Click(replay, 56, 9);  // Play
  auto rounds = [&] { return zvtest::CountOf(zvtest::LogTexts(s.f.dirs.Log()), "RPL/SetLoop initiated"); };
  ASSERT_TRUE(WaitFor([&] { return rounds() >= 2; })) << "the loop did not come round";

  ASSERT_TRUE(s.IntoTheTray());
  std::filesystem::remove(today);
  const unsigned long box = program.WaitWindow("^Replay$");
  ASSERT_NE(box, 0u) << "no box at the loop's next round";
  program.KeyClosing(box, "Return");
  EXPECT_TRUE(program.Running());
  ASSERT_TRUE(s.BackByTheIcon()) << "the program did not come back from the tray";
  EXPECT_TRUE(program.Running());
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
