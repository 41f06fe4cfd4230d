// The real program ended while a form would ask before it closes (unsaved changes in the kernel editor, altered
// vector map colours). A stop by a signal (a logout, a service stop) ends the run at once with every exit
// save, asking nothing; the kernel in use is kept in the settings and its file stays as it was. The user's
// Exit, from the tray menu, answers nothing for the user: a question already open stays, on the screen even
// with the window in the tray, and its answer acts as at any close before the program ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/program_runner.h"
#include "tests/app/stacking_screen.h"
#include "tests/support/log_lines.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

TEST(ExitQuestionsProgram, AStopBySignalWithUnsavedKernelChangesAsksNothingAndKeepsTheKernelInUse) {
  XSession x(1024, 768, true);
  ASSERT_TRUE(x.Ok());
  UserDirs dirs;
  const std::filesystem::path kernelFile = dirs.Home() / "rkernel" / "site.krn";
  std::filesystem::create_directories(kernelFile.parent_path());
  RangingKernelFile site{};
  site.kernel[0][0] = 5;  // sector 0, band 0: the editor's first cell
  ASSERT_EQ(WriteKernelFile(kernelFile, site), KernelFileResult::Ok);
  const std::string kernelBytes = zvtest::ReadFileBytes(kernelFile);
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, dirs.Home().string());
  SetFieldText(cfg.KernelFileName, kernelFile.string());
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));

  ProgramOnScreen program(x, dirs);
  ASSERT_TRUE(program.Start());
  // Options, its third item: "Segmented ranging".
  ASSERT_TRUE(program.ChooseFromMenu(program.Main(), "Right Down", "Down Down Return"));
  const unsigned long editor = program.WaitWindow("Segmented ranging correction kernel");
  ASSERT_NE(editor, 0u);
  // The first cell's arrow up, from its box. The editor's menu, shown, tells that the keys before it were
  // taken.
  program.Key(editor, "Tab Up");
  ASSERT_TRUE(program.ChooseFromMenu(editor, "Down", "Escape"));
  ASSERT_TRUE(WaitUntil([&] { return !MenuShown(x); }, kStartBoundMs));

  ASSERT_EQ(program.StopBy(SIGTERM), 0)
      << (x.FindWindow("Warning") != 0 ? "a question waits for an answer" : "the program did not end");

  const auto log = zvtest::LogTexts(dirs.Log());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
  EXPECT_EQ(zvtest::CountOf(log, "Save on exit complete"), 1);
  EXPECT_EQ(zvtest::CountOf(log,
                            "Not asked at a stop by a signal: Latest kernel changes have not been saved, "
                            "save changes now?"),
            1);
  ConfigRecord saved{};
  ASSERT_TRUE(LoadConfigFile(saved, dirs.Home() / kConfigFileName, [](const std::string&) {}));
  EXPECT_EQ(saved.RangingKernel[0][0], 6.0) << "the kernel in use";
  EXPECT_EQ(FieldText(saved.KernelFileName), kernelFile.string());
  EXPECT_TRUE(zvtest::ReadFileBytes(kernelFile) == kernelBytes) << "the kernel file was rewritten";
}

struct ExitCase {
  const char* name;
  zvtest::Manager manager;
  bool tray;    // the main window in the tray when the user chooses Exit, else shown
  bool kernel;  // the kernel editor's question, else the vector map configuration's
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class UserExitWhileAsked : public testing::TestWithParam<ExitCase> {};

// The vector map configuration with the background's colour changed to #123456, closed: its question whether
// to save the colours.
unsigned long VectorQuestion(const ProgramOnScreen& program) {
  program.Key(program.Main(), "ctrl+e");
  const unsigned long vconfig = program.WaitWindow("^Vector map configuration$");
  EXPECT_NE(vconfig, 0u);
  const unsigned long colour = OpenBackgroundColourDialog(program, vconfig);
  EXPECT_NE(colour, 0u);
  program.Key(colour, "alt+h ctrl+a");  // its HTML box
  program.x().TypeText("#123456");
  program.x().TypeKeys("Return");
  EXPECT_TRUE(WaitFor([&] { return !program.Managed(colour); }));
  program.Key(vconfig, "alt+c");  // Close
  return program.WaitWindow("^Confirm$");
}

TEST_P(UserExitWhileAsked, TheQuestionStaysOnTheScreenAndItsAnswerActsBeforeTheEnd) {
  const ExitCase& c = GetParam();
  ScreenWithTray s(true, c.manager);
  ASSERT_TRUE(s.Start());
  ProgramOnScreen& program = s.program;
  const std::filesystem::path map = s.f.files / "area.cvm";
  const std::string mapBefore = zvtest::ReadFileBytes(map);
  const unsigned long question = c.kernel ? KernelQuestion(program) : VectorQuestion(program);
  ASSERT_NE(question, 0u);
  if (c.tray) {
    ASSERT_TRUE(s.IntoTheTray());
    ASSERT_TRUE(WaitFor([&] { return ShownWindowsOf(program, *s.tray).empty(); }))
        << "shown while away: " << testing::PrintToString(ShownWindowsOf(program, *s.tray));
  }

  ASSERT_TRUE(s.tray->ChooseFromMenu("Up Return"));  // Exit
  // Asked: on the screen with the keyboard, and the program not yet ending.
  ASSERT_TRUE(WaitFor([&] { return program.Mapped(question) && program.Active() == question; }))
      << (program.Running() ? "the question is not on the screen with the keyboard" : "the program ended");
  EXPECT_TRUE(program.Running());

  if (c.kernel) {
    program.Key(question, "y");
    const std::filesystem::path saved = s.f.files / "saved.krn";
    program.Choose("Save ranging kernel", saved.string());
    ASSERT_EQ(program.WaitEnd(), 0);
    EXPECT_EQ(zvtest::ReadFileBytes(saved).size(), sizeof(RangingKernelFile));
  } else {
    program.Key(question, "Return");  // Yes
    const unsigned long save = program.WaitWindow("^Confirm$", question);
    ASSERT_NE(save, 0u) << "the save's question";
    program.Key(save, "Return");  // Yes
    ASSERT_EQ(program.WaitEnd(), 0);
    const std::string mapAfter = zvtest::ReadFileBytes(map);
    ASSERT_EQ(mapAfter.size(), mapBefore.size());
    EXPECT_EQ(mapAfter.substr(80 + 3 * 4, 3), "\x12\x34\x56") << "the background's colour in the map file";
  }
  const auto log = zvtest::LogTexts(s.f.dirs.Log());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(zvtest::CountOf(log, "Save on exit complete"), 1);
  EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
}

INSTANTIATE_TEST_SUITE_P(
    ExitQuestionsProgram, UserExitWhileAsked,
    testing::Values(ExitCase{"KernelQuestionShownOpenbox", zvtest::Manager::Openbox, false, true},
                    ExitCase{"KernelQuestionInTheTrayIcewm", zvtest::Manager::Icewm, true, true},
                    ExitCase{"VectorQuestionShownIcewm", zvtest::Manager::Icewm, false, false},
                    ExitCase{"VectorQuestionInTheTrayOpenbox", zvtest::Manager::Openbox, true, false}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
