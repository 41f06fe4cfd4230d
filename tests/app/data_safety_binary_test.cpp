// The real program under the things that lose data: kill -9 while strikes arrive, signals during the
// start-up (in a box, in the start delay), a home folder it cannot write, no instance lock.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <cmath>
#include <csignal>
#include <random>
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
using Clock = std::chrono::steady_clock;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool WaitForCount(const std::function<std::string()>& read, const std::string& what, int count, int boundMs) {
  for (int waited = 0; waited <= boundMs; waited += 10) {
    if (Count(read(), what) >= count) return true;
    usleep(10000);
  }
  return false;
}

std::filesystem::path RegFile(const UserDirs& dirs) { return dirs.config / "Mirevant" / "ZarvaneVesk.reg"; }

TEST(DataSafety, KillNineWhileStrikesArriveLosesNothingStoredMoreThanASecondBefore) {
  UserDirs dirs;
  zvtest::PseudoTerminal detector;  // the serial detector
  std::filesystem::create_directories(dirs.Home());
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, dirs.Home().string());
  cfg.DetectorType = 2;
  cfg.ComPort = 1;
  cfg.AutoConnect = 1;
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  {
    RegistryStore reg(RegFile(dirs));
    ASSERT_TRUE(reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM1", detector.Path()));
  }
  std::mt19937 rng(12345);
  struct Sent {
    int id;  // the strike's bearing
    Clock::time_point at;
    int round;
  };
  std::vector<Sent> sent;
  std::vector<Clock::time_point> killedAt;
  int next = 1;
  const int kRounds = 2;
  char today[16];
  std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d.zrv", std::localtime(&now));
  const std::filesystem::path day = dirs.Home() / today;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t pid = Start(dirs, {"-debug"});
    ASSERT_TRUE(WaitForCount([&] { return dirs.Log(); }, "All subsystems ready to go", round + 1, kStartBoundMs));
    auto sendOne = [&] {
      detector.Send("$WIMLI,1,50," + std::to_string(next) + "\r\n");
      sent.push_back({next++, Clock::now(), round});
      usleep(25000);
      detector.Received(0);  // what the program writes to the detector is not checked here
    };
    // The first sub-execution pass comes some 100 ticks after the start; from then on every pass
    // appends what it stored. Strikes flow before and after it.
    const int64_t sizeAtStart = static_cast<int64_t>(std::filesystem::file_size(day));
    const auto firstPassBound = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
    while (static_cast<int64_t>(std::filesystem::file_size(day)) == sizeAtStart && Clock::now() < firstPassBound)
      sendOne();
    const auto stopAt = Clock::now() + std::chrono::milliseconds(1000 + rng() % 1000);
    while (Clock::now() < stopAt && next < 360) sendOne();
    killedAt.push_back(Clock::now());
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_EQ(WaitExit(pid, kStartBoundMs), 128 + SIGKILL);

    // Whatever the moment, every file is whole up to at most one cut-off last record.
    for (const auto& entry : std::filesystem::directory_iterator(dirs.Home())) {
      if (entry.path().extension() != ".zrv") continue;
      ArchiveReader reader;
      ASSERT_TRUE(reader.Open(entry.path()));
      EXPECT_STREQ(reader.Header().VersionText, kArchiveVersionText);
      std::multiset<int> bearings;
      for (StrikeRecord r; reader.Next(r);) {
        EXPECT_NE(CheckLoadedRecord(r), RecordCheck::Rejected);
        bearings.insert(static_cast<int>(std::lround(r.BearingMeasured)));
      }
      // Stored more than a second before the kill of its round: in the archive, once, for good.
      for (const Sent& strike : sent) {
        if (killedAt[static_cast<size_t>(strike.round)] - strike.at > std::chrono::seconds(1))
          EXPECT_EQ(bearings.count(strike.id), 1u) << "strike " << strike.id;
      }
    }
    ConfigRecord back{};
    EXPECT_TRUE(LoadConfigFile(back, dirs.Home() / kConfigFileName, [](const std::string&) {}));
    RegistryStore::Document doc;
    EXPECT_EQ(RegistryStore::Parse(zvtest::ReadFileBytes(RegFile(dirs)), doc), RegistryStore::ParseResult::Ok);
  }
  // A last start loads what the kills left and ends cleanly; nothing is written twice.
  pid_t pid = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForCount([&] { return dirs.Log(); }, "All subsystems ready to go", kRounds + 1, kStartBoundMs));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);
  int records = 0;
  std::set<int> seen;
  for (const auto& entry : std::filesystem::directory_iterator(dirs.Home())) {
    if (entry.path().extension() != ".zrv") continue;
    ArchiveReader reader;
    ASSERT_TRUE(reader.Open(entry.path()));
    EXPECT_EQ(reader.TrailingBytes(), 0);
    for (StrikeRecord r; reader.Next(r); ++records) seen.insert(static_cast<int>(std::lround(r.BearingMeasured)));
  }
  EXPECT_EQ(static_cast<int>(seen.size()), records) << "a record written twice";
  EXPECT_GT(records, 0);
}

TEST(DataSafety, SigtermDuringAStartUpBoxClosesItAndTheProgramEndsCleanlyWithinTwoSeconds) {
  UserDirs dirs;
  // A settings file that cannot be parsed: it is moved aside and the start-up says so in a box.
  std::filesystem::create_directories(RegFile(dirs).parent_path());
  zvtest::WriteFileBytes(RegFile(dirs), "not a settings file\n");
  // What an interrupted save of ours left, and a user's file that only looks like a temporary.
  std::filesystem::create_directories(dirs.Home() / "graph");
  zvtest::WriteFileBytes(dirs.Home() / ".zvtmp-confdatavk.bin-dead1234", "half");
  zvtest::WriteFileBytes(dirs.Home() / "graph" / ".zvtmp-gdata.gr20-dead1234", "half");
  zvtest::WriteFileBytes(dirs.Home() / "confdatavk.bin.Ab12Cd", "mine");
  pid_t pid = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "could not be parsed", kStartBoundMs));
  usleep(300000);  // the box is up
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const auto t0 = Clock::now();
  EXPECT_EQ(WaitExit(pid, 2000), 0);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
  auto log = zvtest::LogTexts(dirs.Log());
  EXPECT_TRUE(zvtest::InOrder(log, {"Start-up stopped by a termination request", "Destroy event detected",
                                    "Save on exit complete", "Shutdown routine complete, terminating."}))
      << ::testing::PrintToString(log);
  EXPECT_EQ(std::find(log.begin(), log.end(), "All subsystems ready to go"), log.end());
  // The normal shutdown saved what was loaded, and the damaged file is kept.
  ConfigRecord back{};
  EXPECT_TRUE(LoadConfigFile(back, dirs.Home() / kConfigFileName, [](const std::string&) {}));
  EXPECT_EQ(zvtest::ReadFileBytes(RegFile(dirs).string() + ".1.bad"), "not a settings file\n");
  // Our temporaries went at the start, nothing else did.
  EXPECT_FALSE(std::filesystem::exists(dirs.Home() / ".zvtmp-confdatavk.bin-dead1234"));
  EXPECT_FALSE(std::filesystem::exists(dirs.Home() / "graph" / ".zvtmp-gdata.gr20-dead1234"));
  EXPECT_EQ(zvtest::ReadFileBytes(dirs.Home() / "confdatavk.bin.Ab12Cd"), "mine");
}

TEST(DataSafety, SignalBeforeTheSettingsAreReadExitsAtOnceAndWritesNothing) {
  UserDirs dirs;
  {
    RegistryStore reg(RegFile(dirs));
    ASSERT_TRUE(reg.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "DelayStart", 30));
  }
  const std::string regBefore = zvtest::ReadFileBytes(RegFile(dirs));
  pid_t pid = Start(dirs, {"-debug"});
  usleep(500000);
  ASSERT_EQ(kill(pid, SIGINT), 0);
  EXPECT_EQ(WaitExit(pid, 2000), 0);
  EXPECT_FALSE(std::filesystem::exists(dirs.Home()));
  EXPECT_EQ(zvtest::ReadFileBytes(RegFile(dirs)), regBefore);
}

TEST(DataSafety, UnusableHomeFolderIsToldInABoxAtStartUp) {
  UserDirs dirs;
  {
    RegistryStore reg(RegFile(dirs));
    // A folder below a plain file can never be created.
    zvtest::WriteFileBytes(dirs.root / "plainfile", "x");
    ASSERT_TRUE(reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", (dirs.root / "plainfile" / "zv").string()));
  }
  const std::string err = (dirs.root / "stderr.txt").string();
  pid_t pid = Start(dirs, {"-debug"}, err);
  ASSERT_TRUE(WaitForCount([&] { return zvtest::ReadFileBytes(err); }, "cannot be written", 1, kStartBoundMs));
  usleep(300000);
  ASSERT_EQ(kill(pid, SIGTERM), 0);  // closes the box
  EXPECT_EQ(WaitExit(pid, 2000), 0);
  EXPECT_NE(zvtest::ReadFileBytes(err).find("strikes, settings and the log will not be saved"), std::string::npos);
}

TEST(DataSafety, NoInstanceLockIsAnErrorWithABoxAndANonZeroExit) {
  UserDirs dirs;
  zvtest::WriteFileBytes(dirs.root / "notafolder", "x");
  const std::string err = (dirs.root / "stderr.txt").string();
  // No runtime folder and a cache folder that cannot exist.
  pid_t pid = Spawn({{"QT_QPA_PLATFORM", "offscreen"},
                     {"XDG_CONFIG_HOME", dirs.config.string()},
                     {"XDG_DATA_HOME", dirs.data.string()},
                     {"XDG_RUNTIME_DIR", (dirs.root / "missing").string()},
                     {"XDG_CACHE_HOME", (dirs.root / "notafolder").string()},
                     {"HOME", dirs.root.string()}},
                    {"-debug"}, err);
  ASSERT_TRUE(WaitForCount([&] { return zvtest::ReadFileBytes(err); }, "single-instance lock cannot be taken", 1,
                           kStartBoundMs));
  usleep(300000);
  ASSERT_EQ(kill(pid, SIGTERM), 0);  // closes the box
  EXPECT_EQ(WaitExit(pid, 2000), 2);
  EXPECT_FALSE(std::filesystem::exists(dirs.Home()));
}

}  // namespace
