// The real program under the things that lose data: kill -9 while strikes arrive, signals during the
// start-up (in a box, in the start delay), a home folder it cannot write, no instance lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
  return WaitUntil([&] { return Count(read(), what) >= count; }, boundMs, 10);
}

std::filesystem::path RegFile(const UserDirs& dirs) { return dirs.config / "Mirevant" / "ZarvaneVesk.reg"; }

// Every other process that holds path open: "pid (command)". A second reader of the detector's line
// takes lines the program never sees, which looks like lost strikes.
std::vector<std::string> OtherHoldersOf(const std::string& path, pid_t program) {
  std::vector<std::string> holders;
  std::error_code ec;
  for (std::filesystem::directory_iterator p("/proc", ec), end; !ec && p != end; p.increment(ec)) {
    const std::string pidText = p->path().filename().string();
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    if (pid == getpid() || pid == program) continue;
    std::error_code fdEc;
    for (std::filesystem::directory_iterator fd(p->path() / "fd", fdEc), fdEnd; !fdEc && fd != fdEnd;
         fd.increment(fdEc)) {
      std::error_code linkEc;
      if (std::filesystem::read_symlink(fd->path(), linkEc).string() != path) continue;
      std::string command = zvtest::ReadFileBytes(p->path() / "comm");
      while (!command.empty() && command.back() == '\n') command.pop_back();
      holders.push_back(pidText + " (" + command + ")");
      break;
    }
  }
  return holders;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The serial detector's strike sentence whose bearing carries id (hundredths of a degree).
std::string StrikeLine(int id, int miles) {
  char line[64];
  std::snprintf(line, sizeof line, "$WIMLI,1,%d,%d.%02d\r\n", miles, id / 100, id % 100);
  return line;
}
int IdOf(const StrikeRecord& r) { return static_cast<int>(std::lround(r.BearingMeasured * 100.0)); }

// kill -9 at random moments while a serial detector sends strikes and noise: in the first two seconds
// of the run (often still in the start-up), around the first pass and later. After every kill each day
// file is whole but for a cut-off last record; within a round the strikes in the file are all those
// sent up to the newest of them (a hole is a loss, or another reader of the line, and fails at once),
// and the lost tail was sent after the file last grew, less a pass and the program's own delays. A last
// start loads what the kills left; its counters end equal to the records, and nothing is written twice.
// ZV_KILL_ROUNDS lengthens the loop (ZV_KILL_SEED picks the moments); the loss per kill is printed.
TEST(DataSafety, KillNineAtRandomMomentsLosesAtMostOnePassAndCountersMatchTheRecords) {
  UserDirs dirs;
  zvtest::PseudoTerminal detector;  // the serial detector
  detector.HoldSlave();
  std::filesystem::create_directories(dirs.Home());
  ConfigRecord cfg = SerialDetectorConfig(dirs.Home());
  cfg.ArchiveNoises() = '1';
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  {
    RegistryStore reg(RegFile(dirs));
    ASSERT_TRUE(reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM1", detector.Path()));
  }
  const int rounds = EnvInt("ZV_KILL_ROUNDS", 4);
  const unsigned seed = static_cast<unsigned>(EnvInt("ZV_KILL_SEED", 12345));
  std::mt19937 rng(seed);
  // A pass is 165 ms; the rest allows for a loaded machine between the program's read and its append.
  constexpr auto kTailBound = std::chrono::milliseconds(1000);
  struct Sent {
    int id;
    Clock::time_point at;
  };
  int next = 1;
  int lostTotal = 0;
  Clock::duration oldestLost{};
  auto zrvFiles = [&] {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dirs.Home()))
      if (entry.path().extension() == ".zrv") files.push_back(entry.path());
    return files;
  };
  // Records in the day files: only an append makes them more (a new or repaired file does not).
  auto filesRecords = [&] {
    int64_t records = 0;
    for (const auto& f : zrvFiles()) {
      std::error_code ec;
      const auto size = static_cast<int64_t>(std::filesystem::file_size(f, ec));
      if (!ec && size > kArchiveRecordsOffset) records += (size - kArchiveRecordsOffset) / kArchiveRecordSize;
    }
    return records;
  };
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    std::vector<Sent> sent;
    const auto started = Clock::now();
    pid_t pid = Start(dirs, {"-debug"});
    // Even rounds die within two seconds of the start, odd ones up to 2.5 s after the timer started
    // (the first pass comes 1.5 s after it).
    Clock::time_point killAt = started + std::chrono::milliseconds(rng() % 2000);
    bool timerSeen = round % 2 == 0;
    const int timersBefore = Count(dirs.Log(), "Main LOP timer set");
    int64_t lastSize = filesRecords();
    Clock::time_point lastGrowth{};
    while (Clock::now() < killAt || !timerSeen) {
      if (!timerSeen && Count(dirs.Log(), "Main LOP timer set") > timersBefore) {
        timerSeen = true;
        killAt = Clock::now() + std::chrono::milliseconds(rng() % 2500);
      }
      ASSERT_LT(Clock::now() - started, std::chrono::milliseconds(kStartBoundMs)) << "the program never started";
      if (next % 5 == 0) {
        detector.Send("$WIMLN\r\n");
        ++next;
      } else {
        detector.Send(StrikeLine(next, next % 3 == 0 ? 10 : 50));
        sent.push_back({next++, Clock::now()});
      }
      usleep(25000);  // the detector's pace: a strike or a noise event every 25 ms
      detector.Received(0);  // what the program writes to the detector is not checked here
      int64_t size = filesRecords();
      if (size > lastSize) lastGrowth = Clock::now();
      lastSize = size;
    }
    const auto killedAt = Clock::now();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_EQ(WaitExit(pid, kStartBoundMs), 128 + SIGKILL);
    detector.ResetSlave();
    ConfigRecord back{};
    EXPECT_TRUE(LoadConfigFile(back, dirs.Home() / kConfigFileName, [](const std::string&) {}));
    RegistryStore::Document doc;
    EXPECT_EQ(RegistryStore::Parse(zvtest::ReadFileBytes(RegFile(dirs)), doc), RegistryStore::ParseResult::Ok);

    std::set<int> inFiles;
    for (const auto& file : zrvFiles()) {
      ArchiveReader reader;
      ASSERT_TRUE(reader.Open(file));
      EXPECT_STREQ(reader.Header().VersionText, kArchiveVersionText);
      for (StrikeRecord r; reader.Next(r);) {
        EXPECT_NE(CheckLoadedRecord(r), RecordCheck::Rejected);
        if (!IsNoiseRecord(r)) inFiles.insert(IdOf(r));
      }
    }
    int newest = 0;
    for (const Sent& s : sent)
      if (inFiles.count(s.id)) newest = s.id;
    for (const Sent& s : sent) {
      if (inFiles.count(s.id)) continue;
      ASSERT_GT(s.id, newest) << "strike " << s.id << " is missing below strike " << newest
                              << " of the same round; other holders of " << detector.Path() << ": "
                              << ::testing::PrintToString(OtherHoldersOf(detector.Path(), pid));
      ++lostTotal;
      oldestLost = std::max(oldestLost, killedAt - s.at);
      if (lastGrowth != Clock::time_point{}) {
        EXPECT_GT(s.at, lastGrowth - kTailBound) << "strike " << s.id << " was sent well before the file last grew";
      }
    }
  }
  // A last start loads what the kills left and ends cleanly.
  const int readyBefore = Count(dirs.Log(), "All subsystems ready to go");
  pid_t pid = Start(dirs, {"-debug"});
  const bool ready = WaitForCount([&] { return dirs.Log(); }, "All subsystems ready to go", readyBefore + 1, kStartBoundMs);
  // On a loaded machine every kill may come before a record lands: the last run stores a few itself, so
  // the counters below are always checked against records.
  const int64_t before = filesRecords();
  int polls = 0;
  const bool stored = ready && WaitUntil([&] {
    if (polls++ % 20 == 0) detector.Send(StrikeLine(next++, 50));  // one strike every half second
    detector.Received(0);
    return filesRecords() > before;
  }, kStartBoundMs, 25);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);
  ASSERT_TRUE(ready);
  EXPECT_TRUE(stored) << "the last run stored none of the strikes sent to it";
  int records = 0, strikeRecords = 0;
  std::set<int> distinct;  // noise records read in one tick may be alike to the byte: only strikes tell
  for (const auto& file : zrvFiles()) {
    SCOPED_TRACE(file.string());
    ArchiveReader reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.TrailingBytes(), 0);
    uint32_t strikes = 0, noise = 0, close = 0;
    for (StrikeRecord r; reader.Next(r); ++records) {
      if (IsNoiseRecord(r)) {
        ++noise;
        continue;
      }
      ++strikes;
      ++strikeRecords;
      distinct.insert(IdOf(r));
      close += r.DistanceCorrected <= static_cast<int32_t>(cfg.CloseAlarmRange);  // PlotScale 1
    }
    // The counters claim exactly what the file holds: serial strikes carry no class.
    const ArchiveCounters c = reader.Counters();
    EXPECT_EQ(c.CumStrikes, strikes);
    EXPECT_EQ(c.CumNoises, noise);
    EXPECT_EQ(c.CumClose, close);
    EXPECT_EQ(c.CumICP + c.CumCGP + c.CumICN + c.CumCGN, 0u);
  }
  EXPECT_EQ(static_cast<int>(distinct.size()), strikeRecords) << "a strike written twice";
  EXPECT_GT(records, 0);
  std::printf("kill -9 x %d: %d strikes lost (%.2f per kill), the oldest sent %lld ms before its kill\n", rounds,
              lostTotal, static_cast<double>(lostTotal) / rounds,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(oldestLost).count()));
}

TEST(DataSafety, SigtermDuringAStartUpBoxClosesItAndTheProgramEndsCleanly) {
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
  ASSERT_TRUE(WaitUntilItWaitsForEvents(pid));  // the box is up and waits for the user
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // Nobody answers the box: only the signal can close it.
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 0);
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
  // The start delay is a sleep of the main thread.
  ASSERT_TRUE(WaitUntilMainThreadBlocksIn(pid, {
#ifdef SYS_nanosleep
                                                  SYS_nanosleep,
#endif
                                                  SYS_clock_nanosleep}));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 0);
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
  ASSERT_TRUE(WaitUntilItWaitsForEvents(pid));  // the box is up
  ASSERT_EQ(kill(pid, SIGTERM), 0);  // closes the box
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 0);
  EXPECT_NE(zvtest::ReadFileBytes(err).find("strikes, settings and the log will not be saved"), std::string::npos);
}

TEST(DataSafety, NoInstanceLockIsAnErrorWithABoxAndANonZeroExit) {
  UserDirs dirs;
  zvtest::WriteFileBytes(dirs.root / "notafolder", "x");
  const std::string err = (dirs.root / "stderr.txt").string();
  // No runtime folder and a cache folder that cannot exist.
  std::map<std::string, std::string> env = OffscreenEnvironment(dirs);
  env["XDG_RUNTIME_DIR"] = (dirs.root / "missing").string();
  env["XDG_CACHE_HOME"] = (dirs.root / "notafolder").string();
  pid_t pid = Spawn(env, {"-debug"}, err);
  ASSERT_TRUE(WaitForCount([&] { return zvtest::ReadFileBytes(err); }, "single-instance lock cannot be taken", 1,
                           kStartBoundMs));
  ASSERT_TRUE(WaitUntilItWaitsForEvents(pid));  // the box is up
  ASSERT_EQ(kill(pid, SIGTERM), 0);  // closes the box
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 2);
  EXPECT_FALSE(std::filesystem::exists(dirs.Home()));
}

}  // namespace
