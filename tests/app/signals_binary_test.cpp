// The real program stopped the ways a desktop stops it, with a serial detector sending strikes: a hang-up
// alone, SIGTERM with a hang-up a millisecond behind it (a session's logout), a stream of all three
// signals through the whole shutdown, and a standard error whose reader has gone. Every exit save is
// done each time: the strikes and the day's counters, the settings and the graph data.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>

#include "archive/archive_file.h"
#include "core/config_file.h"
#include "core/config_key.h"
#include "platform/registry_store.h"
#include "tests/app/program_runner.h"
#include "tests/support/log_lines.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace zvtest::program;

// A run of the program on a serial detector whose strikes carry their number in the bearing.
struct SerialRun {
  UserDirs dirs;
  zvtest::PseudoTerminal detector;
  ConfigRecord cfg{};
  int sent = 0;

  SerialRun() {
    std::filesystem::create_directories(dirs.Home());
    cfg = SerialDetectorConfig(dirs.Home());
    RegistryStore reg(RegFile());
    RegistryStore::Batch batch(reg);
    reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM1", detector.Path());
    // Always false once loaded: only a settings save writes the 0 back.
    reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "AutoZoomOn", 1);
  }
  std::filesystem::path RegFile() const { return dirs.config / "Mirevant" / "ZarvaneVesk.reg"; }
  std::filesystem::path GraphFile() const { return dirs.Home() / "graph" / "gdata.gr20"; }

  pid_t Start(const SpawnOptions& options = {}) {
    EXPECT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
    pid_t pid = zvtest::program::Start(dirs, {"-debug"}, options);
    EXPECT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
    return pid;
  }
  void SendStrike() {
    ++sent;
    char line[64];
    std::snprintf(line, sizeof line, "$WIMLI,1,50,%d.%02d\r\n", sent / 100, sent % 100);
    detector.Send(line);
    usleep(40000);  // the detector's pace
    detector.Received(0);  // what the program sends the detector is not looked at
  }
  // The strikes of the day files by number, and whether each file's counters claim its records.
  std::multiset<int> StoredStrikes(bool* countersMatch = nullptr) const {
    std::multiset<int> ids;
    if (countersMatch) *countersMatch = true;
    for (const auto& e : std::filesystem::directory_iterator(dirs.Home())) {
      if (e.path().extension() != ".zrv") continue;
      ArchiveReader reader;
      if (!reader.Open(e.path())) continue;
      uint32_t strikes = 0, noise = 0;
      for (StrikeRecord r; reader.Next(r);) {
        if (IsNoiseRecord(r)) {
          ++noise;
          continue;
        }
        ++strikes;
        ids.insert(static_cast<int>(std::lround(r.BearingMeasured * 100.0)));
      }
      if (countersMatch && (reader.Counters().CumStrikes != strikes || reader.Counters().CumNoises != noise))
        *countersMatch = false;
    }
    return ids;
  }
  bool WaitUntilStored() const {
    return WaitUntil([&] { return static_cast<int>(StoredStrikes().size()) >= sent; }, kStartBoundMs, 50);
  }
  // Every exit save of a clean stop, and every strike sent exactly once.
  void ExpectEveryExitSave() const {
    const auto log = zvtest::LogTexts(dirs.Log());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
    EXPECT_EQ(zvtest::CountOf(log, "Save on exit complete"), 1);
    bool countersMatch = false;
    const std::multiset<int> stored = StoredStrikes(&countersMatch);
    EXPECT_TRUE(countersMatch) << "the day's counters do not claim its records";
    EXPECT_EQ(static_cast<int>(stored.size()), sent);
    for (int id = 1; id <= sent; ++id) EXPECT_EQ(stored.count(id), 1u) << "strike " << id;
    RegistryStore reg(RegFile());
    uint32_t autoZoom = 1;
    EXPECT_TRUE(reg.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "AutoZoomOn", autoZoom));
    EXPECT_EQ(autoZoom, 0u) << "the settings were not saved";
    ConfigRecord back{};
    EXPECT_TRUE(LoadConfigFile(back, dirs.Home() / kConfigFileName, [](const std::string&) {}));
    // Written at the exit only in a run this short (the periodic save comes after ~165 s).
    std::ifstream graph(GraphFile());
    int lines = 0;
    for (std::string line; std::getline(graph, line);) ++lines;
    EXPECT_EQ(lines, 4320) << "the graph data were not saved";
  }
};

enum class Stop { Hangup, TermThenHangup, StreamOfAllThree };

class SignalsAtTheEnd : public ::testing::TestWithParam<Stop> {};

TEST_P(SignalsAtTheEnd, EveryExitSaveIsDone) {
  SerialRun run;
  pid_t pid = run.Start();
  for (int i = 0; i < 20; ++i) run.SendStrike();
  ASSERT_TRUE(run.WaitUntilStored());
  ASSERT_FALSE(std::filesystem::exists(run.GraphFile()));
  int rc = -1;
  switch (GetParam()) {
    case Stop::Hangup:
      ASSERT_EQ(kill(pid, SIGHUP), 0);
      rc = WaitExit(pid, kStartBoundMs);
      break;
    case Stop::TermThenHangup:
      ASSERT_EQ(kill(pid, SIGTERM), 0);
      usleep(1000);  // a session's hang-up comes a moment after its SIGTERM
      ASSERT_EQ(kill(pid, SIGHUP), 0);
      rc = WaitExit(pid, kStartBoundMs);
      break;
    case Stop::StreamOfAllThree: {
      // One every two milliseconds until it has ended: some land in the loop, most in the saves.
      const int order[] = {SIGTERM, SIGHUP, SIGINT};
      int status = 0;
      for (int n = 0; n < kStartBoundMs / 2; ++n) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          break;
        }
        kill(pid, order[n % 3]);
        usleep(2000);
      }
      break;
    }
  }
  ASSERT_EQ(rc, 0);
  run.ExpectEveryExitSave();
}

INSTANTIATE_TEST_SUITE_P(Logout, SignalsAtTheEnd,
                         ::testing::Values(Stop::Hangup, Stop::TermThenHangup, Stop::StreamOfAllThree),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                           switch (info.param) {
                             case Stop::Hangup: return std::string("Hangup");
                             case Stop::TermThenHangup: return std::string("TermThenHangupOneMillisecondLater");
                             case Stop::StreamOfAllThree: return std::string("StreamOfAllThree");
                           }
                           return std::string("?");
                         });

// Started under nohup the program outlives the hang-up, and SIGTERM still stops it cleanly.
TEST(SignalsAtTheEnd, HangupIgnoredAtStartStaysIgnored) {
  SerialRun run;
  SpawnOptions options;
  options.hangUpIgnored = true;
  pid_t pid = run.Start(options);
  run.SendStrike();
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  // A strike read and stored after the hang-up: a program that took the hang-up would have begun to
  // close on the way.
  run.SendStrike();
  ASSERT_TRUE(run.WaitUntilStored());
  EXPECT_EQ(WaitExit(pid, 0), -1) << "a hang-up ended a program started under nohup";
  EXPECT_EQ(run.dirs.Log().find("OnClose event detected"), std::string::npos) << "a hang-up closed the window";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);
  run.ExpectEveryExitSave();
}

// Standard error is a pipe whose reader has gone (a terminal closed, a log reader killed). A notice the
// program writes there mid-run (a base map that cannot be read, at the periodic map reload) fails with
// EPIPE and ends nothing: the strikes received before and after it all land in the day file.
TEST(SignalsAtTheEnd, StandardErrorWhoseReaderHasGoneLosesNoStrike) {
  SerialRun run;
  const auto broken = run.dirs.Home() / "broken.bmp";
  zvtest::WriteFileBytes(broken, "not a picture");
  // No custom map can be read, so each reload falls back to the base map, which fails.
  for (auto& custom : run.cfg.CustomMapFile) SetFieldText(custom, (run.dirs.Home() / "missing.bmp").string());
  SetFieldText(run.cfg.MediumBaseMapFile, broken.string());
  SetFieldText(run.cfg.FullBaseMapFile, broken.string());
  {
    RegistryStore reg(run.RegFile());
    RegistryStore::Batch batch(reg);
    reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "MapReloadEnable", 1);
    reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "MapReloadInterval", 2);
  }
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  SpawnOptions options;
  options.stderrFd = fds[1];
  close(fds[0]);  // the reader is gone before the program starts
  pid_t pid = run.Start(options);
  close(fds[1]);
  const std::string notice = "Safe_LoadMap: " + broken.string() + " not loaded";
  ASSERT_TRUE(WaitUntil([&] {
    run.SendStrike();
    return run.dirs.Log().find(notice) != std::string::npos;
  }, kStartBoundMs, 0));
  for (int i = 0; i < 25; ++i) run.SendStrike();  // after the notice
  EXPECT_TRUE(run.WaitUntilStored());
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);
  run.ExpectEveryExitSave();
}

}  // namespace
