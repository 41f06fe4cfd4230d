// The real program stopped by a signal (a logout, a service stop) while a form would ask before it
// closes: unsaved changes in the kernel editor. The run ends at once with every exit save, asking nothing;
// the kernel in use is kept in the settings and its file stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <string>

#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "tests/app/program_runner.h"
#include "tests/support/log_lines.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

// A pop-up menu of the program shows: the window manager frames every other window of the program, so a
// menu is its only viewable window straight on the root.
bool MenuShown(const XSession& x) {
  std::istringstream tree(x.Command("xwininfo -root -children"));
  for (std::string line; std::getline(tree, line);) {
    const size_t id = line.find("0x");
    if (id == std::string::npos || line.find("\"ZarvaneVesk\"") == std::string::npos) continue;
    const std::string window = line.substr(id, line.find(' ', id) - id);
    if (x.Command("xwininfo -id " + window).find("IsViewable") != std::string::npos) return true;
  }
  return false;
}

// The program on the screen in its own folders, and the keys a user gives it.
class ProgramOnScreen {
 public:
  ProgramOnScreen(const XSession& x, const UserDirs& dirs) : x_(x), dirs_(dirs) {}
  ~ProgramOnScreen() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    WaitExit(pid_, kStartBoundMs);
  }

  // Started with its log; ready once its main window shows alone, the splash gone.
  bool Start() {
    std::map<std::string, std::string> env = x_.Environment();
    env["XDG_CONFIG_HOME"] = dirs_.config.string();
    env["XDG_DATA_HOME"] = dirs_.data.string();
    env["XDG_RUNTIME_DIR"] = dirs_.runtime.string();
    env["HOME"] = dirs_.root.string();
    pid_ = Spawn(env, {"-debug"}, (dirs_.root / "program.err").string());
    if (pid_ <= 0) return false;
    WaitUntilItCatchesSignals(pid_);
    if (!WaitForLogLine(dirs_, "All subsystems ready to go", kStartBoundMs)) return false;
    main_ = WaitWindow("Zarvane Vesk");
    return main_ != 0 && WaitUntil([&] { return x_.StackingOrder().size() == 1; }, kStartBoundMs);
  }
  // Sends the signal and waits for the end: the exit status, or -1 when it still runs after the bound.
  int StopBy(int signal) {
    if (kill(pid_, signal) != 0) return -1;
    const int rc = WaitExit(pid_, kStartBoundMs);
    if (rc >= 0) pid_ = -1;
    return rc;
  }
  unsigned long Main() const { return main_; }

  // The window of that title once it shows, 0 when it does not within the bound.
  unsigned long WaitWindow(const std::string& title) const {
    unsigned long id = 0;
    WaitUntil(
        [&] {
          id = x_.FindWindow(title);
          return id != 0 &&
                 x_.Command("xwininfo -id " + std::to_string(id)).find("IsViewable") != std::string::npos;
        },
        kStartBoundMs);
    return id;
  }
  void Keys(unsigned long window, const std::string& keys) const {
    x_.Command("xdotool windowactivate --sync " + std::to_string(window));
    x_.TypeKeys(keys);
  }
  // Alt and the keys that open a menu of the window's menu bar, until the menu shows: keys that come
  // before the toolkit has taken the window as active are lost.
  bool OpenMenu(unsigned long window, const std::string& menuKeys) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!MenuShown(x_)) Keys(window, "alt " + menuKeys);
      if (WaitUntil([&] { return MenuShown(x_); }, kStartBoundMs / 8)) return true;
    }
    return false;
  }

 private:
  const XSession& x_;
  const UserDirs& dirs_;
  pid_t pid_ = -1;
  unsigned long main_ = 0;
};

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
  ASSERT_TRUE(program.OpenMenu(program.Main(), "Right Down"));
  x.TypeKeys("Down Down Return");
  const unsigned long editor = program.WaitWindow("Segmented ranging correction kernel");
  ASSERT_NE(editor, 0u);
  // The first cell's arrow up, from its box. The editor's menu, shown, tells that the keys before it were
  // taken.
  program.Keys(editor, "Tab Up");
  ASSERT_TRUE(program.OpenMenu(editor, "Down"));
  x.TypeKeys("Escape");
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
