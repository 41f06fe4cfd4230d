// The real program against what a failing machine or a hostile user leaves: a stop while a start-up box
// is up after the splash has gone, FIFOs in place of its files, and rates of billions in the graph data.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>

#include "core/config_file.h"
#include "core/config_key.h"
#include "platform/registry_store.h"
#include "setup/splash_form.h"
#include "tests/app/program_runner.h"
#include "tests/support/log_lines.h"

namespace {

using namespace zvtest::program;

std::filesystem::path RegFile(const UserDirs& dirs) { return dirs.config / "Mirevant" / "ZarvaneVesk.reg"; }

bool WaitForText(const std::function<std::string()>& read, const std::string& text, int boundMs) {
  return WaitUntil([&] { return read().find(text) != std::string::npos; }, boundMs);
}

// Ends a program the test gave up on, so that a returning fault fails the test instead of hanging it.
int StopOrKill(pid_t pid) {
  int rc = WaitExit(pid, kStartBoundMs);
  if (rc == -1) {
    kill(pid, SIGKILL);
    WaitExit(pid, kStartBoundMs);
  }
  return rc;
}

// A program a failed assertion left behind is ended with the test.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The splash closes and frees itself on its own timer, also while a start-up box waits for the user; a
// stop after that must not free it a second time.
TEST(HostileStart, StopDuringAStartUpBoxAfterTheSplashClosedItselfEndsCleanly) {
  UserDirs dirs;
  {
    RegistryStore reg(RegFile(dirs));
    // A home below a plain file can never be made: the start-up tells it in a box.
    zvtest::WriteFileBytes(dirs.root / "plainfile", "x");
    ASSERT_TRUE(reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir",
                                (dirs.root / "plainfile" / "zv").string()));
  }
  const std::string err = (dirs.root / "stderr.txt").string();
  pid_t pid = Start(dirs, {"-debug"}, err);  // the splash is on
  Reaper reaper{pid};
  ASSERT_TRUE(WaitForText([&] { return zvtest::ReadFileBytes(err); }, "cannot be written", kStartBoundMs));
  ASSERT_TRUE(WaitUntilItWaitsForEvents(pid));  // the box is up, and the splash's timer runs in its loop
  // Time for the splash's own timer to reach its last tick and close it, and a little more: the splash
  // tells nobody it has gone.
  usleep((TfrmSplash::kTickMs * (TfrmSplash::kLastTick + 1) + TfrmSplash::kTextDelayMs + 1000) * 1000);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(StopOrKill(pid), 0);
  EXPECT_EQ(zvtest::ReadFileBytes(err).find("AddressSanitizer"), std::string::npos) << zvtest::ReadFileBytes(err);
}

// A FIFO opened for reading waits for a writer: none of the program's files may be opened that way, and
// a stop must get through whatever the program is doing.
TEST(HostileStart, FifosInPlaceOfItsFilesNeitherHangTheStartNorTheStop) {
  UserDirs dirs;
  std::filesystem::create_directories(RegFile(dirs).parent_path());
  std::filesystem::create_directories(dirs.Home() / "graph");
  for (const std::filesystem::path& p :
       {RegFile(dirs), dirs.Home() / kConfigFileName, dirs.Home() / "graph" / "gdata.gr20", dirs.Home() / "error.log",
        dirs.Home() / "indicators.bmp"}) {
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p;
  }
  const std::string err = (dirs.root / "stderr.txt").string();
  pid_t pid = Start(dirs, {"-nosplash", "-debug"}, err);
  Reaper reaper{pid};
  // The settings file cannot be read: the start-up says so, and the box is up.
  ASSERT_TRUE(WaitForText([&] { return zvtest::ReadFileBytes(err); }, "cannot be read", kStartBoundMs))
      << zvtest::ReadFileBytes(err);
  ASSERT_TRUE(WaitUntilItWaitsForEvents(pid));  // the box is up
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(StopOrKill(pid), 0);
  // The settings file and the record were not replaced: what they were could not be told.
  struct stat st {};
  ASSERT_EQ(lstat(RegFile(dirs).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat((dirs.Home() / kConfigFileName).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Rates of billions in every bucket: the paint is bounded by the picture, not by the values, and ends
// at the stop before anything it paints into is freed.
TEST(HostileStart, HugeGraphValuesPaintAndStopWithoutAReport) {
  UserDirs dirs;
  std::filesystem::create_directories(dirs.Home() / "graph");
  const long long now = std::time(nullptr) / 20 * 20;
  std::string text;
  for (int i = 0; i < 4320; ++i) {
    text += std::to_string(now - 20LL * i);
    for (int v = 0; v < 7; ++v) text += ",2147483647";
    text += "\n";
  }
  zvtest::WriteFileBytes(dirs.Home() / "graph" / "gdata.gr20", text);
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, dirs.Home().string());
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  const std::string err = (dirs.root / "stderr.txt").string();
  pid_t pid = Start(dirs, {"-debug"}, err);
  Reaper reaper{pid};
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  // The graph thread paints every two seconds and tells nobody: time for its first paints.
  usleep(3500000);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(StopOrKill(pid), 0);
  const std::string errors = zvtest::ReadFileBytes(err);
  EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  const std::string log = dirs.Log();
  EXPECT_NE(log.find("Shutdown routine complete, terminating."), std::string::npos);
  EXPECT_EQ(log.find("did not stop in time"), std::string::npos) << log;
  EXPECT_EQ(log.find("did not end in time"), std::string::npos) << log;
  // The values went back to the file as they came.
  EXPECT_NE(zvtest::ReadFileBytes(dirs.Home() / "graph" / "gdata.gr20").find(",2147483647,2147483647"),
            std::string::npos);
}

}  // namespace
