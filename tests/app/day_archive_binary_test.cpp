// The day file through the real program: counters a kill left behind its records, a disk that takes no
// more records, strikes in the first seconds of a run, a data folder removed while it runs, and midnight:
// passed while running, just after a restart, or while no run was there.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <thread>
#include <utility>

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
    WriteConfig([](ConfigRecord&) {});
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

  void WriteConfig(const std::function<void(ConfigRecord&)>& change) {
    ConfigRecord cfg = SerialDetectorConfig(dirs_.Home());
    cfg.ArchiveNoises() = '1';
    change(cfg);
    EXPECT_TRUE(SaveConfigFile(cfg, dirs_.Home() / kConfigFileName));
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
  bool WaitForRecords(int64_t count, Clock::time_point until, const std::filesystem::path& file = {}) const {
    const std::filesystem::path day = file.empty() ? Day() : file;
    while (Clock::now() < until) {
      if (RecordsIn(day) >= count) return true;
      usleep(5000);
    }
    return RecordsIn(day) >= count;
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

  // The program's wall clock, moved by the test: it runs in a time zone whose local time is a chosen time
  // of day at the moment the zone is made. Dates of that zone follow from the same offset.
  struct Zone {
    int64_t eastSeconds = 0;
    std::string tz;
    std::string DayNameAt(std::time_t t) const {
      const std::time_t local = t + static_cast<std::time_t>(eastSeconds);
      std::tm tm{};
      gmtime_r(&local, &tm);
      return ArchiveDayName(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    }
    // The zone's time of day, in seconds, at the wall-clock second t.
    int64_t SecondsOfDayAt(std::time_t t) const {
      return ((static_cast<int64_t>(t) + eastSeconds) % 86400 + 86400) % 86400;
    }
  };
  static Zone ZoneEastBy(int64_t east) {
    const int64_t a = east < 0 ? -east : east;
    char tz[48];
    // POSIX zones count west of Greenwich as positive.
    std::snprintf(tz, sizeof tz, "ZVT%c%02d:%02d:%02d", east > 0 ? '-' : '+', static_cast<int>(a / 3600),
                  static_cast<int>(a / 60 % 60), static_cast<int>(a % 60));
    return Zone{east, tz};
  }
  static Zone ZoneWhereItIs(int64_t localSecondsOfDay) {
    const int64_t utc = static_cast<int64_t>(std::time(nullptr)) % 86400;
    int64_t east = ((localSecondsOfDay - utc) % 86400 + 86400) % 86400;
    return ZoneEastBy(east > 43200 ? east - 86400 : east);
  }
  // Starts the program in the zone and waits until its main timer runs.
  void RunIn(const Zone& zone) {
    const size_t runsBefore = Occurrences(dirs_.Log(), "Main LOP timer set");
    std::map<std::string, std::string> env = OffscreenEnvironment(dirs_);
    env["TZ"] = zone.tz;
    pid_ = Spawn(env, {"-debug"});
    ASSERT_GT(pid_, 0);
    WaitUntilItCatchesSignals(pid_);
    // The log goes on from the runs before: this run's line is the next one.
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(dirs_.Log(), "Main LOP timer set") > runsBefore; }, kStartBoundMs))
        << "the program did not start";
  }
  static size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Starts the program in a zone whose midnight is still ahead once it runs, by at least what
  // needed(start-up ms) asks. The program is ready once it has stored a first strike in the day's file
  // (counted in `strikes`): a start or a first read that is slow (a loaded machine, two cores) starts
  // again in a zone whose midnight is further ahead, the files of the run before removed. Returns the zone
  // and the wall-clock second of its midnight; startMs receives how long the start took.
  std::pair<Zone, std::time_t> RunBeforeMidnight(const std::function<int64_t(int64_t)>& needed, int64_t& startMs,
                                                 std::atomic<int>& strikes) {
    for (int64_t lead = 8;; lead *= 2) {
      const Zone zone = ZoneWhereItIs(86400 - lead);
      const std::time_t now = std::time(nullptr);
      const std::time_t midnight = now + (86400 - zone.SecondsOfDayAt(now));
      const auto spawned = Clock::now();
      RunIn(zone);
      const bool stored = FirstStrikeStored(Day(zone));
      startMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - spawned).count();
      if (stored && (midnight - std::time(nullptr)) * 1000 >= needed(startMs)) {
        strikes = 1;
        return {zone, midnight};
      }
      Drain({zone.DayNameAt(std::time(nullptr))}, 1);
      Stop(SIGTERM, 0);
      EXPECT_LT(lead, 512) << "the program takes minutes to start and store a strike";
      if (lead >= 512) return {zone, midnight};
      RemoveDayFiles();
    }
  }
  // Sends a strike and waits until the program has stored it in `day`: its start is over and it reads
  // the line, so that every line sent from now on counts.
  bool FirstStrikeStored(const std::filesystem::path& day) {
    SendStrike(1);
    return WaitForRecords(1, Clock::now() + std::chrono::milliseconds(kStartBoundMs), day);
  }
  void RemoveDayFiles() {
    for (const auto& e : std::filesystem::directory_iterator(dirs_.Home()))
      if (e.path().extension() == ".zrv") std::filesystem::remove(e.path());
  }
  // The day file of the zone's day now.
  std::filesystem::path Day(const Zone& zone) const { return dirs_.Home() / zone.DayNameAt(std::time(nullptr)); }
  // Sends strikes (every fourth close, every tenth event a noise) at perSecond until the wall clock reaches
  // `until`, adding the strikes and noise events sent.
  void SendUntil(std::time_t until, int perSecond, std::atomic<int>& strikes, std::atomic<int>& noise) {
    for (int i = 0; std::time(nullptr) < until; ++i) {
      if (i % 10 == 9) {
        SendNoise();
        ++noise;
      } else {
        SendStrike(1 + i % 359, i % 4 == 0 ? 5 : 100);
        ++strikes;
      }
      usleep(1000000 / perSecond);  // the detector's pace
    }
  }
  // 20 strikes a second, and a storm's 200 a second in the second either side of midnight.
  void SendThroughMidnight(std::time_t midnight, std::atomic<int>& strikes, std::atomic<int>& noise) {
    SendUntil(midnight - 1, 20, strikes, noise);
    SendUntil(midnight + 1, 200, strikes, noise);
    SendUntil(midnight + 4, 20, strikes, noise);
  }
  // Waits until the program has stored every line sent, `count` records in the day files, so that a stop
  // now loses none and the next run starts on a clean line.
  void Drain(const std::vector<std::string>& days, int64_t count) {
    WaitUntil([&] {
      int64_t records = 0;
      for (const std::string& d : days) records += std::max<int64_t>(RecordsIn(dirs_.Home() / d), 0);
      return records >= count;
    }, kStartBoundMs, 5);
  }
  // Each day file's counters equal its records, every record is stamped with its file's day, and the two
  // files together hold every strike and noise event sent.
  void ExpectDaysHoldWhatWasSent(const std::string& finished, const std::string& fresh, int strikes, int noise) {
    const DayFile old = ReadDayFile(dirs_.Home() / finished), next = ReadDayFile(dirs_.Home() / fresh);
    EXPECT_EQ(old.days, std::set<std::string>{finished});
    EXPECT_EQ(next.days, std::set<std::string>{fresh});
    EXPECT_EQ(old.strikes + next.strikes, strikes);
    EXPECT_EQ(old.noise + next.noise, noise);
    for (const auto& [name, f] : {std::pair{finished, old}, std::pair{fresh, next}}) {
      EXPECT_EQ(f.counters.CumStrikes, f.strikes) << name;
      EXPECT_EQ(f.counters.CumNoises, f.noise) << name;
      EXPECT_EQ(f.counters.CumClose, f.close) << name;
    }
  }
  void SendNoise() { detector_.Send("$WIMLN\r\n"); }
  // What a day file holds: its header counters beside the counts of its records, and the days its
  // records are stamped with.
  struct DayFile {
    ArchiveCounters counters{};
    int64_t strikes = 0, noise = 0, close = 0;
    std::set<std::string> days;
  };
  static DayFile ReadDayFile(const std::filesystem::path& path) {
    DayFile f;
    ArchiveReader reader;
    if (!reader.Open(path)) return f;
    f.counters = reader.Counters();
    for (StrikeRecord r; reader.Next(r);) {
      f.days.insert(ArchiveDayName(r.Year, r.Month, r.Day));
      if (r.BearingMeasured == -1.0) {
        ++f.noise;
      } else {
        ++f.strikes;
        f.close += r.DistanceCorrected <= 50;  // the default close range, at the default scale
      }
    }
    return f;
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
    usleep(20000);  // the detector's pace
  }
  ASSERT_TRUE(WaitForLogLine(dirs_, "could not be written", kStartBoundMs));
  // Every strike read (each is stored in the tick that reads it), before the stop counts what was lost.
  ASSERT_TRUE(WaitUntil([&] { return detector_.Unread() == 0; }, kStartBoundMs, 5));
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
  // The line hands the bytes on to the reading side, and the program reads them on its next tick (it
  // reads the line on every tick): seen there, or already read and stored.
  ASSERT_TRUE(WaitUntil([&] { return detector_.Unread() > 0 || RecordsIn(Day()) >= before + 3; }, kStartBoundMs, 1));
  ASSERT_TRUE(WaitUntil([&] { return detector_.Unread() == 0; }, kStartBoundMs, 1));
  // In the file by the next tick. How soon that is in wall-clock time is the machine's: a loaded one may
  // reach the first pass first, which appends them as well.
  EXPECT_TRUE(WaitForRecords(before + 3, Clock::now() + std::chrono::milliseconds(kStartBoundMs)));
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
    usleep(20000);  // the detector's pace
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

// Strikes through midnight, at 20 a second and a storm's 200 around it. Those stored between midnight
// and the pass that switches the day belong to the new day: each file's counters equal its records, and
// no record is lost. The finished day stays in the home folder (the default store folder): no failure.
TEST_F(DayArchiveProgram, RunThroughMidnightCountsEveryStrikeInTheDayOfItsRecord) {
  int64_t startMs = 0;
  std::atomic<int> strikes = 0, noise = 0;
  const auto [zone, midnight] = RunBeforeMidnight([](int64_t) { return 3000; }, startMs, strikes);
  const std::string finished = zone.DayNameAt(midnight - 1), fresh = zone.DayNameAt(midnight);
  SendThroughMidnight(midnight, strikes, noise);
  Drain({finished, fresh}, strikes + noise);
  Stop(SIGTERM, 0);

  ExpectDaysHoldWhatWasSent(finished, fresh, strikes, noise);
  const std::string log = dirs_.Log();
  EXPECT_NE(log.find("StoreArchive source and target are identical"), std::string::npos);
  EXPECT_EQ(log.find("StoreArchive failed storing archive"), std::string::npos);
}

// A restart shortly before midnight while the detector goes on sending: the lines sent while no run was
// there are read at once by the new run, and its first pass that can switch the day comes 1.5 s after its
// timer starts. Whatever it stored after midnight until then belongs to the new day as well. The restart
// aims at a timer that starts shortly before midnight, by what the first start took; one that came after
// midnight (the machine grew busier) proves nothing, and the whole run is made again with more time.
TEST_F(DayArchiveProgram, RestartJustBeforeMidnightCountsEveryStrikeInTheDayOfItsRecord) {
  for (int64_t spare = 1000;; spare *= 3) {
    int64_t startMs = 0;
    std::atomic<int> strikes = 0, noise = 0;
    const auto [zone, midnight] =
        RunBeforeMidnight([spare](int64_t start) { return 3 * start + 4 * spare; }, startMs, strikes);
    const std::string finished = zone.DayNameAt(midnight - 1), fresh = zone.DayNameAt(midnight);
    const auto restartAt =
        std::chrono::system_clock::from_time_t(midnight) - std::chrono::milliseconds(2 * startMs + spare);
    SendUntil(std::chrono::system_clock::to_time_t(restartAt), 20, strikes, noise);
    // No line is sent while the run stops: a line cut in two by the stop is lost to both runs.
    Drain({finished, fresh}, strikes + noise);
    Stop(SIGTERM, 0);
    std::thread detector([&] { SendThroughMidnight(midnight, strikes, noise); });
    const size_t runsBefore = Occurrences(dirs_.Log(), "Main LOP timer set");
    RunIn(zone);
    // The log line is seen after it was written: seen before midnight, the timer started before it.
    const bool beforeMidnight = std::time(nullptr) < midnight;
    detector.join();
    Drain({finished, fresh}, strikes + noise);
    Stop(SIGTERM, 0);
    ASSERT_EQ(Occurrences(dirs_.Log(), "Main LOP timer set"), runsBefore + 1);
    if (beforeMidnight) {
      ExpectDaysHoldWhatWasSent(finished, fresh, strikes, noise);
      return;
    }
    ASSERT_LT(spare, 27000) << "every restart came after midnight";
    RemoveDayFiles();
  }
}

// A midnight missed by a kill: killed in the evening, started the next morning. The file the killed run
// was writing is raised to its records as today's is when opened and, with "Move after completion" on
// and a store folder of its own, moved there as the midnight switch would have. An older day file in the
// home folder stays as it was, counters and all.
class MissedMidnight : public DayArchiveProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(MissedMidnight, YesterdaysFileIsRaisedAndMovedAndOlderFilesStay) {
  const bool storeElsewhere = GetParam();
  const std::filesystem::path store = dirs_.root / "stored";
  if (storeElsewhere) WriteConfig([&](ConfigRecord& c) { SetFieldText(c.StoreFolder, store.string()); });
  const Zone evening = ZoneWhereItIs(86400 - 600);
  const std::time_t now = std::time(nullptr);
  const Zone morning = ZoneEastBy(evening.eastSeconds + 900);
  const std::string yesterday = evening.DayNameAt(now), today = morning.DayNameAt(now);
  ASSERT_NE(yesterday, today);
  const std::string older = evening.DayNameAt(now - 2 * 86400);
  ArchiveCounters stale{};
  stale.CumStrikes = 1;
  const std::string olderBytes = FileBytes(NewArchiveHeader(), stale, std::vector<StrikeRecord>(3, FileRecord(9, 20, 0, 0)));

  RunIn(evening);
  ASSERT_TRUE(FirstStrikeStored(dirs_.Home() / yesterday)) << dirs_.Log();
  std::atomic<int> strikes = 1, noise = 0;
  SendUntil(std::time(nullptr) + 2, 20, strikes, noise);
  const int sent = strikes.load() + noise.load();
  ASSERT_TRUE(
      WaitForRecords(sent, Clock::now() + std::chrono::milliseconds(kStartBoundMs), dirs_.Home() / yesterday))
      << RecordsIn(dirs_.Home() / yesterday) << " of " << sent << " records stored, " << detector_.Unread()
      << " bytes unread\n"
      << dirs_.Log();
  Stop(SIGKILL, 128 + SIGKILL);
  detector_.ResetSlave();
  ASSERT_LT(ReadDayFile(dirs_.Home() / yesterday).counters.CumStrikes, static_cast<uint32_t>(strikes.load()))
      << "the kill was meant to leave the counters behind the records";
  // A day before it, its counters behind its records too: the user keeps it there.
  zvtest::WriteFileBytes(dirs_.Home() / older, olderBytes);

  RunIn(morning);
  Stop(SIGTERM, 0);
  const std::filesystem::path finished = (storeElsewhere ? store : dirs_.Home()) / yesterday;
  EXPECT_EQ(std::filesystem::exists(dirs_.Home() / yesterday), !storeElsewhere);
  const DayFile f = ReadDayFile(finished);
  EXPECT_EQ(f.strikes, strikes.load());
  EXPECT_EQ(f.noise, noise.load());
  EXPECT_EQ(f.counters.CumStrikes, f.strikes);
  EXPECT_EQ(f.counters.CumNoises, f.noise);
  EXPECT_EQ(f.counters.CumClose, f.close);
  EXPECT_EQ(zvtest::ReadFileBytes(dirs_.Home() / older), olderBytes);
  EXPECT_TRUE(std::filesystem::exists(dirs_.Home() / today));
  const std::string log = dirs_.Log();
  EXPECT_NE(log.find("counters of " + yesterday + " lagged its records, raised: CumStrikes 0 -> " +
                     std::to_string(strikes.load())),
            std::string::npos)
      << log;
  // With the home folder as the store folder nothing is moved, and that is no failure.
  EXPECT_EQ(log.find("StoreArchive failed"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(StoreFolder, MissedMidnight, ::testing::Bool(), [](const auto& info) {
  return info.param ? std::string("Elsewhere") : std::string("HomeFolder");
});

}  // namespace
