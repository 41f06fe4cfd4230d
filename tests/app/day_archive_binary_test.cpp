// The day file through the real program: counters a kill left behind its records, a disk that takes no
// more records, strikes in the first seconds of a run, and a data folder removed while it runs.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>

#include "archive/archive_file.h"
#include "core/config_file.h"
#include "core/config_key.h"
#include "platform/registry_store.h"
#include "tests/app/program_runner.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace zvtest::program;
using Clock = std::chrono::steady_clock;

class DayArchiveProgram : public ::testing::Test {
 protected:
  DayArchiveProgram() {
    detector_.HoldSlave();
    std::filesystem::create_directories(dirs_.Home());
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, dirs_.Home().string());
    cfg.DetectorType = 2;  // the serial detector on a pseudo-terminal: no start-up box
    cfg.ComPort = 1;
    cfg.AutoConnect = 1;
    cfg.ArchiveNoises() = '1';
    EXPECT_TRUE(SaveConfigFile(cfg, dirs_.Home() / kConfigFileName));
    RegistryStore reg(dirs_.config / "Mirevant" / "ZarvaneVesk.reg");
    EXPECT_TRUE(reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM1", detector_.Path()));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year_ = local.tm_year + 1900, month_ = local.tm_mon + 1, day_ = local.tm_mday;
    dayName_ = ArchiveDayName(year_, month_, day_);
  }
  ~DayArchiveProgram() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, kStartBoundMs);
    }
  }

  // Starts the program and waits until its main timer runs.
  void Run(const std::string& stderrFile = {}) {
    pid_ = Start(dirs_, {"-debug"}, stderrFile);
    ASSERT_TRUE(WaitForLogLine(dirs_, "Main LOP timer set", kStartBoundMs));
  }
  void Stop(int signal, int wantStatus) {
    ASSERT_EQ(kill(pid_, signal), 0);
    EXPECT_EQ(WaitExit(pid_, kStartBoundMs), wantStatus);
    pid_ = -1;
  }
  void SendStrike(int bearing, int miles = 50) {
    detector_.Send("$WIMLI,1," + std::to_string(miles) + "," + std::to_string(bearing) + "\r\n");
  }
  std::filesystem::path Day() const { return dirs_.Home() / dayName_; }
  int64_t RecordsIn(const std::filesystem::path& file) const {
    ArchiveReader reader;
    return reader.Open(file) ? reader.RecordCount() : -1;
  }
  bool WaitForRecords(int64_t count, Clock::time_point until) const {
    while (Clock::now() < until) {
      if (RecordsIn(Day()) >= count) return true;
      usleep(5000);
    }
    return RecordsIn(Day()) >= count;
  }
  StrikeRecord FileRecord(double bearing, int32_t km, int16_t type, int16_t pol) const {
    StrikeRecord r{};
    r.BearingMeasured = r.BearingCorrected = bearing;
    r.DistanceMeasured = r.DistanceCorrected = km;
    r.StrikeType = type;
    r.Polarity = pol;
    r.Tstamp = 1;
    r.TstampMs = 1000;
    r.Year = static_cast<uint16_t>(year_), r.Month = static_cast<uint16_t>(month_), r.Day = static_cast<uint16_t>(day_);
    return r;
  }
  static std::string FileBytes(const ArchiveHeader& h, const ArchiveCounters& c, const std::vector<StrikeRecord>& rs) {
    std::string bytes(kArchiveRecordsOffset + kArchiveRecordSize * static_cast<int64_t>(rs.size()), '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    EncodeArchiveHeader(h, p);
    EncodeArchiveCounters(c, p + kArchiveHeaderSize);
    for (size_t i = 0; i < rs.size(); ++i) EncodeArchiveRecord(rs[i], p + kArchiveRecordsOffset + 64 * i);
    return bytes;
  }

  UserDirs dirs_;
  zvtest::PseudoTerminal detector_;
  pid_t pid_ = -1;
  int year_ = 0, month_ = 0, day_ = 0;
  std::string dayName_;
};

// A kill leaves the counters of the last write behind the records. Opening the file raises each one that
// lags to what the day's records (its clipped parts included) count, and says so; a counter above its
// records stays, and nothing else of the header changes.
TEST_F(DayArchiveProgram, CountersLaggingTheRecordsAreRaisedWhenTheDayFileIsOpened) {
  ArchiveHeader header = NewArchiveHeader();
  std::memset(header.reserved484, 0xAB, sizeof header.reserved484);  // whatever it holds, it stays
  const double noise = -1.0;
  std::vector<StrikeRecord> records = {
      FileRecord(10, 20, 0, 0),   FileRecord(11, 300, 0, 0), FileRecord(12, 300, 0, 0),      // +CG, one close
      FileRecord(13, 45, 1, 1),   FileRecord(14, 300, 1, 1),                                   // -IC, one close
      FileRecord(15, 300, -1, -1),                                                             // no class
      FileRecord(noise, -1, -1, -1), FileRecord(noise, -1, -1, -1),
  };
  ArchiveCounters stale{};
  stale.CumStrikes = 1;
  stale.CumNoises = 5;  // above the two noise records: kept
  stale.CumICN = 2;     // as many as the records: kept
  stale.CumCGN = 7;     // above: kept
  zvtest::WriteFileBytes(Day(), FileBytes(header, stale, records));
  // The first part of the day, cut off earlier: four more +CG strikes.
  std::vector<StrikeRecord> part(4, FileRecord(20, 400, 0, 0));
  zvtest::WriteFileBytes(dirs_.Home() / ArchivePartName(dayName_, 1), FileBytes(NewArchiveHeader(), {}, part));
  // Not a part: its number is not one.
  zvtest::WriteFileBytes(dirs_.Home() / ArchivePartName(dayName_, 0).replace(9, 1, "x"), FileBytes(NewArchiveHeader(), {}, part));

  Run();
  Stop(SIGTERM, 0);

  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(Day()));
  const ArchiveCounters c = reader.Counters();
  EXPECT_EQ(c.CumStrikes, 10u);
  EXPECT_EQ(c.CumNoises, 5u);
  EXPECT_EQ(c.CumClose, 2u);
  EXPECT_EQ(c.CumCGP, 7u);
  EXPECT_EQ(c.CumICN, 2u);
  EXPECT_EQ(c.CumCGN, 7u);
  EXPECT_EQ(c.CumICP, 0u);
  EXPECT_EQ(zvtest::ReadFileBytes(Day()).substr(0, 500), FileBytes(header, stale, {}).substr(0, 500));
  EXPECT_EQ(reader.RecordCount(), 8);
  EXPECT_NE(dirs_.Log().find("LoadStrikeData() counters of " + dayName_ +
                             " lagged its records, raised: CumStrikes 1 -> 10, CumClose 0 -> 2, CumCGP 0 -> 7"),
            std::string::npos)
      << dirs_.Log();
}

// A disk that takes no more records (here a file size limit at the day file's size) still lets the
// counters be rewritten in place: they must not claim the strikes that never landed, and the exit says
// how many could not be saved.
TEST_F(DayArchiveProgram, DiskTakingNoMoreRecordsKeepsTheCountersToWhatLandedAndTheExitSaysWhatWasLost) {
  // A day file well larger than the log will grow, so that the limit leaves the log room.
  std::vector<StrikeRecord> records(2000, FileRecord(-1.0, -1, -1, -1));
  ArchiveCounters counters{};
  counters.CumNoises = 2000;
  zvtest::WriteFileBytes(Day(), FileBytes(NewArchiveHeader(), counters, records));
  const rlim_t size = static_cast<rlim_t>(std::filesystem::file_size(Day()));
  const std::string err = (dirs_.root / "stderr.txt").string();
  // Past the limit a write fails with EFBIG; the signal that would kill the program first stays ignored.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  Run(err);
  sigaction(SIGXFSZ, &before, nullptr);
  const rlimit limit{size, size};
  ASSERT_EQ(prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr), 0);
  for (int i = 1; i <= 20; ++i) {
    SendStrike(i);
    usleep(20000);
  }
  ASSERT_TRUE(WaitForLogLine(dirs_, "could not be written", kStartBoundMs));
  usleep(500000);  // a few passes more
  Stop(SIGTERM, 0);

  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(Day()));
  EXPECT_EQ(reader.RecordCount(), 2000);
  EXPECT_EQ(reader.Counters().CumStrikes, 0u);
  EXPECT_EQ(reader.Counters().CumNoises, 2000u);
  const std::string said = "20 strikes could not be saved to " + Day().string();
  EXPECT_NE(zvtest::ReadFileBytes(err).find("ZarvaneVesk: " + said), std::string::npos) << zvtest::ReadFileBytes(err);
  EXPECT_NE(dirs_.Log().find(said), std::string::npos);
}

// The passes that append what was stored start on the 101st tick, 1.5 s after the first; before them,
// what a tick stored is in the file by the next tick, so a kill in the first seconds loses next to nothing.
TEST_F(DayArchiveProgram, StrikesBeforeTheFirstPassAreInTheFileOnTheNextTick) {
  Run();
  const int64_t before = RecordsIn(Day());
  for (int bearing = 101; bearing <= 103; ++bearing) SendStrike(bearing);
  usleep(5000);  // the line hands the bytes on to the reading side
  // The program has read them on its first ticks (it reads the line on every tick).
  const auto bound = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
  while (detector_.Unread() != 0 && Clock::now() < bound) usleep(1000);
  ASSERT_EQ(detector_.Unread(), 0);
  // Well before the first pass could have run.
  EXPECT_TRUE(WaitForRecords(before + 3, Clock::now() + std::chrono::milliseconds(1000)));
  Stop(SIGKILL, 128 + SIGKILL);
  std::set<int> bearings;
  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(Day()));
  for (StrikeRecord r; reader.Next(r);) bearings.insert(static_cast<int>(std::lround(r.BearingMeasured)));
  EXPECT_EQ(bearings, (std::set<int>{101, 102, 103}));
}

// The data folder removed while the program runs: the next save makes it again with the mode it had,
// starts the day file afresh (header and counters) and appends what was not saved yet.
TEST_F(DayArchiveProgram, RemovedDataFolderIsMadeAgainWithItsModeAndTheDayFile) {
  std::filesystem::permissions(dirs_.Home(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec);
  Run();
  SendStrike(11);
  SendStrike(12);
  ASSERT_TRUE(WaitForRecords(2, Clock::now() + std::chrono::milliseconds(kStartBoundMs)));
  std::filesystem::remove_all(dirs_.Home());
  for (int bearing = 21; bearing <= 23; ++bearing) {
    SendStrike(bearing);
    usleep(20000);
  }
  ASSERT_TRUE(WaitForRecords(3, Clock::now() + std::chrono::milliseconds(kStartBoundMs)));
  Stop(SIGTERM, 0);
  EXPECT_EQ(std::filesystem::status(dirs_.Home()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec);
  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(Day()));
  EXPECT_STREQ(reader.Header().VersionText, kArchiveVersionText);
  EXPECT_EQ(reader.Header().HeaderCode, kArchiveHeaderCode);
  std::vector<int> bearings;
  for (StrikeRecord r; reader.Next(r);) bearings.push_back(static_cast<int>(std::lround(r.BearingMeasured)));
  EXPECT_EQ(bearings, (std::vector<int>{21, 22, 23}));
  // The day's counters go on: the strikes that went with the old folder still happened today.
  EXPECT_EQ(reader.Counters().CumStrikes, 5u);
  EXPECT_NE(dirs_.Log().find("was gone and has been made again"), std::string::npos);
}

}  // namespace
