// The real program on a real X screen with a window manager: the kernel editor's "Save kernel as..." asks
// before it replaces a kernel file, whether the name is typed with ".krn" or without, and the answer No
// keeps the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/program_runner.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

// Folders whose configuration names the kernel file rkernel/base.krn, which is there: the editor loads it
// at its opening without a box.
struct KernelFixture {
  UserDirs dirs;
  std::filesystem::path folder = dirs.Home() / "rkernel";
  std::filesystem::path base = folder / "base.krn";
  RangingKernelFile image{};
  KernelFixture() {
    std::filesystem::create_directories(folder);
    image.kernel[0][0] = 5;  // sector 0, band 0: the editor's first cell
    image.kernel[6][3] = -40;
    image.KernelRevMajor = 3;
    image.KernelRevMinor = 7;
    SetFieldText(image.KernelComment, "the valley site");
    EXPECT_EQ(WriteKernelFile(base, image), KernelFileResult::Ok);
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, dirs.Home().string());
    SetFieldText(cfg.KernelFileName, base.string());
    EXPECT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  }
};

TEST(KernelFileProgram, SaveKernelAsAsksBeforeReplacingAFileWhetherTheNameHasItsSuffixOrNot) {
  XSession x(1280, 1024, true);
  ASSERT_TRUE(x.Ok());
  KernelFixture f;
  const std::string before = zvtest::ReadFileBytes(f.base);
  ProgramOnScreen program(x, f.dirs);
  ASSERT_TRUE(program.Start());
  // Options, its third item: "Segmented ranging". Its kernel file loads without a word.
  ASSERT_TRUE(program.ChooseFromMenu(program.Main(), "Right Down", "Down Down Return"));
  const unsigned long rcm = program.WaitWindow("^Segmented ranging correction kernel$");
  ASSERT_NE(rcm, 0u);
  ASSERT_TRUE(WaitFor([&] { return program.Active() == rcm; })) << "the editor took no focus";
  EXPECT_EQ(program.Find("^Error$"), 0u);
  // The focus starts on the first cell's box; its up-down follows, and its Up raises the cell to 6.
  program.Key(rcm, "Tab Up");

  // "Save kernel as...", the name typed and Enter: the dialog's question, answered by its key (No closes
  // only the question, and Escape then the dialog).
  auto saveAs = [&](const std::string& name, bool replace) {
    ASSERT_TRUE(program.ChooseFromMenu(rcm, "Down", "Down Return"));  // Operation, Save kernel as...
    const unsigned long dialog = program.WaitWindow("^Save ranging kernel$");
    ASSERT_NE(dialog, 0u);
    program.Type(dialog, name);
    program.Key(dialog, "Return");
    const unsigned long question = program.WaitWindow("^Save ranging kernel$", dialog);
    ASSERT_NE(question, 0u) << "no question before replacing base.krn";
    EXPECT_TRUE(program.OnTop(question));
    program.KeyClosing(question, replace ? "y" : "n");
    if (replace) {
      EXPECT_TRUE(WaitFor([&] { return !program.Managed(dialog); })) << "the dialog stayed after Yes";
    } else {
      program.KeyClosing(dialog, "Escape");
    }
  };
  for (const char* name : {"base", "base.krn"}) {
    SCOPED_TRACE(name);
    saveAs(name, false);
    EXPECT_TRUE(zvtest::ReadFileBytes(f.base) == before) << "base.krn was replaced";
    EXPECT_EQ(zvtest::NamesIn(f.folder), std::vector<std::string>{"base.krn"});
  }

  saveAs("base", true);
  RangingKernelFile expected = f.image;
  expected.kernel[0][0] = 6;
  expected.KernelStamp = kKernelStamp;
  const std::string replaced(reinterpret_cast<const char*>(&expected), sizeof expected);
  EXPECT_TRUE(WaitFor([&] { return zvtest::ReadFileBytes(f.base) == replaced; }))
      << "base.krn does not hold the edited kernel with its revision and comment";
  EXPECT_EQ(zvtest::NamesIn(f.folder), std::vector<std::string>{"base.krn"});
  EXPECT_EQ(program.Find("^Error$"), 0u);
}

}  // namespace
