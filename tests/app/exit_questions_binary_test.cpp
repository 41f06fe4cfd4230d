// The real program stopped by a signal (a logout, a service stop) while a form would ask before it
// closes: unsaved changes in the kernel editor. The run ends at once with every exit save, asking nothing;
// the kernel in use is kept in the settings and its file stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/program_runner.h"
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

}  // namespace
