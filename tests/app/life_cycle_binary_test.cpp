// The program itself, started as a user starts it: a fresh home, the log switch, a clean stop by signal,
// and a second start while the first runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <memory>
#include <map>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include "core/config_file.h"
#include "core/config_key.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/registry_store.h"
#include "platform/single_instance_qt.h"
#include "platform/watch_thread_qt.h"
#include "tests/support/log_lines.h"
#include "tests/support/test_env.h"
#include "tests/app/program_runner.h"

namespace {

using zvtest::LogTexts;
using namespace zvtest::program;

TEST(ProgramLifeCycle, DebugStartLogsTheStartUpAndASignalClosesItCleanly) {
  UserDirs dirs;
  pid_t pid = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);
  auto log = LogTexts(dirs.Log());
  EXPECT_TRUE(zvtest::InOrder(
      log, {"Init subsystem 1.0 OK...", "Main LOP timer set", "Init subsystem 1.1 OK...", "Init subsystem 2.0 OK...",
            "Init subsystem 3.0 OK...", "Init subsystem 3.1 OK...", "Init subsystem 3.2 OK...",
            "Init subsystem 3.3 OK...", "Init subsystem 3.4 OK...", "Init subsystem 3.5 OK...",
            "Init subsystem 4.0 - Process affinity CPU0", "Init subsystem 5.0 - Map Reload Interval set",
            "Init subsystem 6.0 - SRG initialization", "All subsystems ready to go", "OnClose event detected",
            "Passed OnClose", "RPL Destructor", "RPL DESTROY/SC instance memory released", "RPL/Clean exit",
            "Destroy event detected", "Main LOP Timer released", "Hardware speaker disabled",
            "Save on exit complete", "All in-memory images destroyed", "SunCalc class released",
            "Storm objects released", "Counters deallocated", "In memory sounds deallocated", "SRG-memory released",
            "Internal buffer released", "Shutdown routine complete, terminating."}))
      << ::testing::PrintToString(log);
  // Nothing of the shutdown before the start-up ended, nothing after the last line.
  auto ready = std::find(log.begin(), log.end(), "All subsystems ready to go");
  EXPECT_EQ(std::find(log.begin(), ready, "OnClose event detected"), ready);
  EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
  ConfigRecord cfg{};
  EXPECT_TRUE(LoadConfigFile(cfg, dirs.Home() / kConfigFileName, [](const std::string&) {}));
  EXPECT_EQ(cfg.ConfigStamp, kConfigStamp);
  // The lock went with the process.
  InstanceLock lock;
  EXPECT_TRUE(lock.TryAcquire(dirs.runtime / "ZarvaneVeskInstance.lock"));
}

// Started without the splash, the whole program is built before the signal: whatever it leaks shows at
// exit, since only leaks inside system libraries are suppressed. Without the splash there is no log, so
// the restore socket, opened once the start-up is through and every form exists, tells it is running.
TEST(ProgramLifeCycle, StartWithoutSplashAndStopLeaveNothingAllocated) {
  UserDirs dirs;
  const std::string err = (dirs.root / "stderr.txt").string();
  std::map<std::string, std::string> env = OffscreenEnvironment(dirs);
  env["LSAN_OPTIONS"] = "suppressions=" ZV_TEST_DATA_DIR "/../support/lsan_system.supp:print_suppressions=0";
  pid_t pid = Spawn(env, {"-nosplash"}, err);
  auto listening = [&] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dirs.runtime, ec))
      if (e.is_socket(ec)) return true;
    return false;
  };
  if (!WaitUntil(listening)) {
    kill(pid, SIGKILL);
    WaitExit(pid, kStartBoundMs);
    FAIL() << "no start: " << zvtest::ReadFileBytes(err);
  }
  // A widget lost at start-up still shows as reachable for the first seconds of the run (stale copies
  // of its address in the toolkit's memory); after this long the leak checker sees it.
  constexpr int kRunMs = 25000;
  ASSERT_EQ(WaitExit(pid, kRunMs), -1) << "still running: " << zvtest::ReadFileBytes(err);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 0) << zvtest::ReadFileBytes(err);
  EXPECT_FALSE(std::filesystem::exists(dirs.Home() / "error.log")) << "no log without the debug switch";
}

TEST(ProgramLifeCycle, HideWhenMinimizedSurvivesAStartAndAStop) {
  UserDirs dirs;
  {
    RegistryStore registry(dirs.config / "Mirevant" / "ZarvaneVesk.reg");
    ASSERT_TRUE(registry.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "MinSysTray", 1));
  }
  pid_t pid = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);
  auto log = LogTexts(dirs.Log());
  EXPECT_TRUE(zvtest::InOrder(log, {"Hide Minimized=1 sender=TMenuItem", "All subsystems ready to go",
                                    "TrayIcon_Delete()", "Shutdown routine complete, terminating."}))
      << ::testing::PrintToString(log);
  RegistryStore registry(dirs.config / "Mirevant" / "ZarvaneVesk.reg");
  uint32_t value = 0;
  ASSERT_TRUE(registry.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "MinSysTray", value));
  EXPECT_EQ(value, 1u);
}

TEST(ProgramLifeCycle, SecondStartQuitsWithoutTouchingAnythingWhileTheFirstRuns) {
  UserDirs dirs;
  pid_t first = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  UserDirs secondData;  // the second start shares the runtime folder only
  pid_t second = Spawn({{"QT_QPA_PLATFORM", "offscreen"},
                        {"XDG_RUNTIME_DIR", dirs.runtime.string()},
                        {"XDG_DATA_HOME", secondData.data.string()},
                        {"XDG_CONFIG_HOME", secondData.config.string()}},
                       {"-debug"});
  EXPECT_EQ(WaitExit(second, kStartBoundMs), 0);
  EXPECT_FALSE(std::filesystem::exists(secondData.Home()));
  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);  // the first one still runs
  ASSERT_EQ(kill(first, SIGINT), 0);
  EXPECT_EQ(WaitExit(first, kStartBoundMs), 0);
  EXPECT_EQ(LogTexts(dirs.Log()).back(), "Shutdown routine complete, terminating.");
}

// The user's folders of dirs, but another runtime folder.
pid_t StartWithRuntimeFolder(const UserDirs& dirs, const std::filesystem::path& runtime,
                             const std::vector<std::string>& args) {
  std::map<std::string, std::string> env = OffscreenEnvironment(dirs);
  env["XDG_RUNTIME_DIR"] = runtime.string();
  return Spawn(env, args);
}

// A second copy on the same data folder but with its own runtime folder (or one that does not exist)
// is a second start: it writes nothing there and quits, and the first runs on.
TEST(ProgramLifeCycle, SecondCopyOnTheSameDataFolderQuitsWhateverItsRuntimeFolder) {
  UserDirs dirs;
  pid_t first = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  const auto ownRuntime = dirs.root / "runtime2";
  std::filesystem::create_directory(ownRuntime);
  std::filesystem::permissions(ownRuntime, std::filesystem::perms::owner_all);
  for (const auto& runtime : {ownRuntime, dirs.root / "missing"}) {
    SCOPED_TRACE(runtime.string());
    pid_t second = StartWithRuntimeFolder(dirs, runtime, {"-debug"});
    int rc = WaitExit(second, kStartBoundMs);
    if (rc < 0) {
      kill(second, SIGKILL);
      WaitExit(second, kStartBoundMs);
    }
    EXPECT_EQ(rc, 0);
    auto log = LogTexts(dirs.Log());
    EXPECT_EQ(std::count(log.begin(), log.end(), "Init subsystem 1.0 OK..."), 1) << ::testing::PrintToString(log);
  }
  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);  // the first one still runs
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(WaitExit(first, kStartBoundMs), 0);
  EXPECT_EQ(LogTexts(dirs.Log()).back(), "Shutdown routine complete, terminating.");
}

TEST(ProgramLifeCycle, SecondStartRestoresTheRunningWindow) {
  // This process plays the first instance; the real program is the second start, which shares either
  // the runtime folder or only the data folder. The program listens on its watch thread; the request
  // must still reach the window on the GUI thread.
  for (auto [sameRuntime, watched] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    SCOPED_TRACE(sameRuntime ? "same runtime folder" : "same data folder only");
    SCOPED_TRACE(watched ? "listening on a watch thread" : "listening on the GUI thread");
    UserDirs dirs;
    WatchThread watch;
    std::unique_ptr<SingleInstance> instance =
        sameRuntime ? std::make_unique<SingleInstance>(dirs.runtime) : SingleInstance::ForDataFolder(dirs.Home());
    ASSERT_EQ(instance->Acquire(), LockResult::Acquired);
    ASSERT_TRUE(instance->Listen(watched ? &watch : nullptr));
    RegistryStore registry(dirs.config / "ZarvaneVesk.reg");
    TForm1 form(SystemClock::Instance(), registry);
    form.RestoreMessageId = RegisteredMessageId(ZarvaneState::kRestoreMessageName);
    int handled = 0;
    QObject::connect(instance.get(), &SingleInstance::restoreRequested, &form,
                     [&](uint32_t message) { handled += form.RestoreHook(message); });
    form.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.isMinimized());

    pid_t second = sameRuntime ? Start(dirs, {}) : StartWithRuntimeFolder(dirs, dirs.root / "missing", {});
    int rc = WaitExit(second, kStartBoundMs, true);
    if (rc < 0) {
      kill(second, SIGKILL);
      WaitExit(second, kStartBoundMs);
    }
    EXPECT_EQ(rc, 0);
    WaitUntil([&] {
      QCoreApplication::processEvents();
      return handled != 0;
    }, kStartBoundMs, 5);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
    if (sameRuntime) {
      EXPECT_FALSE(std::filesystem::exists(dirs.Home()));  // the second start created nothing
    }
    EXPECT_FALSE(std::filesystem::exists(dirs.Home() / "error.log"));
    EXPECT_FALSE(form.RestoreHook(form.RestoreMessageId + 1));  // any other message takes its normal course
  }
}

}  // namespace
