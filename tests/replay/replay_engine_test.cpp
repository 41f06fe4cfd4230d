#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sun_calc.h"
#include "core/zv24_graph.h"
#include "replay/archive_activity.h"
#include "replay/replay_engine.h"
#include "tests/archive/archive_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

using zvtest::ArchiveBytes;
using zvtest::ArchiveRecord;

class ReplayTest : public ArchiveFixture {
 protected:
  ReplayTest() {
    state_.SetConfigDefaults();
    state_.CFG.ArchiveNoises() = '1';
    state_.CFG.StoreAfterCompletion() = '0';
    state_.CreateTracker();
  }

  // A day file in the home folder.
  std::string Write(const std::string& name, const std::string& bytes) {
    zvtest::WriteFileBytes(home_ / name, bytes);
    return (home_ / name).string();
  }
  // Ticks of the window's timer.
  void Tick(ReplayEngine& e, int n) {
    for (int i = 0; i < n; ++i) e.TmrTimer();
  }
  std::vector<uint32_t> RingStamps(const ReplayEngine& e) const {
    std::vector<uint32_t> out;
    int32_t slot = 0;
    for (bool more = e.FirstSlot(slot); more; more = e.NextSlot(slot)) out.push_back(e.RecordAt(slot)->Tstamp);
    return out;
  }
  // Ten minutes of a storm: a strike every 10 s from 10:00:00 and a noise every minute.
  std::vector<StrikeRecord> Storm() const {
    std::vector<StrikeRecord> r;
    for (uint32_t t = 36000; t < 36600; t += 10) {
      r.push_back(ArchiveRecord(t, 30 + static_cast<int32_t>(t % 7), 120.0, static_cast<int16_t>(t / 10 % 2),
                                static_cast<int16_t>(t / 20 % 2)));
      if (t % 60 == 0) r.push_back(ArchiveRecord(t, 0, 0, -1));
    }
    return r;
  }
};

TEST(ReplayRing, WrapsBothWaysAndDropsTheOldestOnThe1001stRecord) {
  ReplayStrikeRing ring;
  EXPECT_FALSE(ring.Add(StrikeRecord{}));  // no block yet
  ring.Init();
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.Last(), 1000);  // the newest sits at 1000 when the head is 0
  EXPECT_EQ(ReplayStrikeRing::Prev(0), 1000);
  EXPECT_EQ(ReplayStrikeRing::Next(1000), 0);
  for (uint32_t i = 1; i <= 1001; ++i) {
    StrikeRecord r{};
    r.Tstamp = i;
    ASSERT_TRUE(ring.Add(r));
  }
  EXPECT_EQ(ring.Count(), 1000);
  EXPECT_TRUE(ring.Wrapped());
  EXPECT_EQ(ring.Used(), 1001);
  EXPECT_EQ(ring.At(ring.Tail())->Tstamp, 2u);
  EXPECT_EQ(ring.At(ring.Last())->Tstamp, 1001u);
  EXPECT_EQ(ring.Head(), 0);
  EXPECT_EQ(ring.Last(), 1000);
  // The slot before the newest is a slot, never a "no value" marker.
  ring.SetDrawStart(ReplayStrikeRing::Prev(ring.Last()));
  EXPECT_EQ(ring.DrawStart(), 999);
  ring.SetDrawStart(-1);
  EXPECT_EQ(ring.DrawStart(), 999);
  EXPECT_FALSE(ring.Holds(ring.Head()));
  EXPECT_TRUE(ring.Holds(ring.Tail()));
  EXPECT_EQ(ring.At(1001), nullptr);
  EXPECT_EQ(ring.At(-1), nullptr);
}

TEST_F(ReplayTest, SpeedStepsLabelsTickPeriodsAndStoredSpeeds) {
  ReplayEngine e(state_);
  e.ResetState();
  e.SetSpeed(+1);  // nothing loaded: refused
  EXPECT_EQ(e.ReplaySpeedFactor, 1u);
  e.ReplayArchiveName = "x.zrv";
  std::vector<uint32_t> up;
  std::vector<std::string> labels;
  for (int i = 0; i < 11; ++i) {
    e.SetSpeed(+1);
    up.push_back(e.ReplaySpeedFactor);
    labels.push_back(e.SpeedText);
  }
  EXPECT_EQ(up, (std::vector<uint32_t>{2, 4, 8, 16, 32, 64, 256, 512, 1024, 2048, 2048}));
  EXPECT_EQ(labels[9], "Speed 1024x");
  EXPECT_EQ(labels[6], "Speed 128x");
  EXPECT_EQ(e.ReplayStepSeconds, 16u);
  EXPECT_EQ(e.ReplayTimerInterval, 1u);
  EXPECT_EQ(state_.CFG.ReplaySpeed, 2048u);
  // The speed is never touched while the archive is in error, not even by a show's reset.
  e.ReplayArchiveError = true;
  state_.CFG.ReplaySpeed = 8;
  e.ResetState();
  EXPECT_EQ(e.SpeedText, "Speed 1024x");
  EXPECT_EQ(e.ReplayTimerInterval, 1000u);  // the reset's own figure, not the speed's
  e.ReplayArchiveError = false;
  e.ReplaySpeedFactor = 2048;
  std::vector<uint32_t> down;
  for (int i = 0; i < 11; ++i) {
    e.SetSpeed(-1);
    down.push_back(e.ReplaySpeedFactor);
  }
  EXPECT_EQ(down, (std::vector<uint32_t>{1024, 512, 256, 64, 32, 16, 8, 4, 2, 1, 1}));

  // The labelled speed is the real one: seconds per tick over the tick period.
  for (uint32_t f : {1u, 2u, 4u, 8u, 64u, 256u, 512u, 1024u, 2048u}) {
    const uint32_t shown = f <= 64 ? f : f / 2;
    const double step = f <= 64 ? 1.0 : f / 128.0;
    EXPECT_DOUBLE_EQ(step * 1e6 / ReplayEngine::TickPeriodUs(f), shown) << f;
  }
  // The window's millisecond timer keeps the mean period: 15.625 ms is 125 ms over eight ticks.
  uint32_t carried = 0;
  int total = 0;
  for (int i = 0; i < 8; ++i) total += ReplayEngine::NextTimerIntervalMs(15625, carried);
  EXPECT_EQ(total, 125);
  EXPECT_EQ(ReplayEngine::NextTimerIntervalMs(1000000, carried), 1000);
  // Stored speeds that are no step come back as one.
  struct Case {
    uint32_t stored, factor;
    const char* label;
  };
  for (const Case& c : {Case{0, 1, "Speed 1x"}, Case{3, 2, "Speed 2x"}, Case{128, 256, "Speed 128x"},
                        Case{256, 256, "Speed 128x"}, Case{100000, 2048, "Speed 1024x"}}) {
    state_.CFG.ReplaySpeed = c.stored;
    e.ResetState();
    EXPECT_EQ(e.ReplaySpeedFactor, c.factor) << c.stored;
    EXPECT_EQ(e.SpeedText, c.label) << c.stored;
  }
}

TEST_F(ReplayTest, PlaysAFixtureArchiveAtSeveralSpeedsOnADrivenClock) {
  const std::string path = Write("20260704_1.zrv", ArchiveBytes(Storm()));
  struct Speed {
    int steps;        // speed-up presses from 1x
    uint32_t perTick;  // clock seconds per tick
  };
  for (const Speed& s : {Speed{0, 1}, Speed{3, 1}, Speed{7, 2}, Speed{10, 16}}) {
    state_.CFG.ReplaySpeed = 1;  // each show starts at the stored speed
    ReplayEngine e(state_);
    e.ResetState();
    ASSERT_EQ(e.OpenArchive(path), ReplayInitResult::Ok);
    EXPECT_TRUE(state_.Replaying);
    EXPECT_EQ(state_.ActiveReplay, &e);
    EXPECT_EQ(e.VirtualClock, 36000u);
    for (int i = 0; i < s.steps; ++i) e.SetSpeed(+1);
    e.Run();
    ASSERT_TRUE(e.TimerOn);
    // The first record (stamped at the clock) waits for the first tick; then each tick moves the clock.
    Tick(e, 1);
    EXPECT_EQ(e.VirtualClock, 36000u + s.perTick);
    const int ticks = static_cast<int>(320 / s.perTick);
    Tick(e, ticks - 1);
    EXPECT_EQ(e.VirtualClock, 36320u);
    EXPECT_EQ(state_.VirtualClock, 36320u);
    // Every record up to and including 10:05:20 is in the ring, in order; 10:05:30 waits.
    std::vector<uint32_t> stamps = RingStamps(e);
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.front(), 36000u);
    EXPECT_EQ(stamps.back(), 36320u);
    EXPECT_EQ(stamps.size(), 33u + 6u);
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
    EXPECT_EQ(e.ReplayStatistics[0], 33u);  // strikes 36000 .. 36320
    EXPECT_EQ(e.ReplayStatistics[2], 6u);   // noises on every full minute
    EXPECT_EQ(e.Totals().strikes, 33u);
    const auto classes = e.ClassCounts();
    EXPECT_EQ(classes[0] + classes[1] + classes[2] + classes[3], 33u);
    // The last minute's rates, window [c - 60, c].
    EXPECT_EQ(e.StrikeRate(), 7u);
    EXPECT_EQ(e.NoiseRate(), 1u);
    EXPECT_EQ(state_.ActiveStatistics().StrikeRate(), 7u);
    // The replay's strikes went to its own tracker, at the virtual clock; the live tracker saw nothing.
    ASSERT_TRUE(e.ReplayTracker->AnyCellActive());
    EXPECT_FALSE(state_.Tracker->AnyCellActive());
    EXPECT_GE(e.ReplayTracker->Cells[0].DetectTime, 36000u);
    EXPECT_LE(e.ReplayTracker->Cells[0].DetectTime, 36300u);
    EXPECT_EQ(e.ReplayTracker->Cells[0].DetectDate[0], 2026);
    e.RPLUninitialize(true);
    EXPECT_FALSE(state_.Replaying);
    EXPECT_EQ(state_.ActiveReplay, nullptr);
    EXPECT_EQ(state_.ReplayStatisticsSource, nullptr);
  }
}

TEST_F(ReplayTest, TheEndOfTheDayStopsAt86399AndALoopRestartsOnThe52ndTick) {
  std::vector<StrikeRecord> records = {ArchiveRecord(86300, 40, 10.0), ArchiveRecord(86399, 40, 10.0)};
  const std::string path = Write("20260704_2.zrv", ArchiveBytes(records));
  ReplayEngine e(state_);
  e.ResetState();
  ASSERT_EQ(e.OpenArchive(path), ReplayInitResult::Ok);
  state_.CFG.ReplayLoop = 1;
  e.SetupStartPos = 47;  // 23:30
  e.SetupStopPos = 48;
  ASSERT_EQ(e.Reset(), ReplayInitResult::Ok);
  EXPECT_EQ(e.VirtualClock, 47u * 1800);
  for (int i = 0; i < 10; ++i) e.SetSpeed(+1);
  e.Run();
  for (int i = 0; i < 1000 && !e.ReplayLoopPending; ++i) e.TmrTimer();
  EXPECT_TRUE(e.ReplayStopped);
  EXPECT_EQ(e.VirtualClock, 86399u);
  EXPECT_EQ(e.ReplayStopTime, 86399u);
  EXPECT_EQ(e.ReplayStatistics[0], 2u);
  // Loop pending: the timer runs on and counts down.
  int ticks = 0;
  EXPECT_TRUE(e.TimerOn);
  EXPECT_TRUE(e.ReplayLoopPending);
  while (e.ReplayLoopPending && ticks < 100) {
    e.TmrTimer();
    ++ticks;
  }
  EXPECT_EQ(ticks, 52);
  EXPECT_FALSE(e.ReplayStopped);
  EXPECT_EQ(e.VirtualClock, 47u * 1800);  // back at the chosen start
  EXPECT_TRUE(state_.Replaying);
  e.RPLUninitialize(true);
}

TEST_F(ReplayTest, DamagedEmptyAndTornArchivesGiveTheirOutcomeAndLeaveNothingHalfOpen) {
  std::vector<StrikeRecord> storm = Storm();
  std::string torn = ArchiveBytes(storm);
  torn.resize(torn.size() - 20);  // the last record was torn off
  std::string garbage(4000, 'x');
  std::vector<StrikeRecord> bad = {ArchiveRecord(90000, 5, 5.0)};  // no time of day
  struct Case {
    const char* name;
    std::string bytes;
    ReplayInitResult result;
  };
  const std::vector<Case> cases = {
      {"20260704_3.zrv", ArchiveBytes({}), ReplayInitResult::NoData},
      {"20260704_4.zrv", ArchiveBytes({}) + std::string(63, '\0'), ReplayInitResult::NoData},
      {"20260704_5.zrv", ArchiveBytes(bad), ReplayInitResult::NoData},
      {"20260704_6.zrv", garbage, ReplayInitResult::OpenError},
      {"20260704_7.zrv", std::string(100, '\0'), ReplayInitResult::OpenError},
  };
  for (const Case& c : cases) {
    ReplayEngine e(state_);
    e.ResetState();
    EXPECT_EQ(e.OpenArchive(Write(c.name, c.bytes)), c.result) << c.name;
    EXPECT_TRUE(e.ReplayArchiveName.empty()) << c.name;
    EXPECT_FALSE(state_.Replaying) << c.name;
    EXPECT_FALSE(state_.ArchiveLockedByReplay) << c.name;
    EXPECT_FALSE(e.FileOpen()) << c.name;
    // Play, step and the view stay harmless without a file or ring.
    e.Run();
    e.TmrTimer();
    e.ReplayStep();
    e.Restart(true);
    EXPECT_EQ(e.NewestRecord(), nullptr);
    EXPECT_EQ(e.RecordAt(0), nullptr);
  }
  ReplayEngine missing(state_);
  EXPECT_EQ(missing.OpenArchive((home_ / "nothere.zrv").string()), ReplayInitResult::OpenError);
  EXPECT_TRUE(Logged("Error opening replay archive nothere.zrv"));

  // A torn last record: every whole record plays.
  ReplayEngine e(state_);
  e.ResetState();
  ASSERT_EQ(e.OpenArchive(Write("20260704_8.zrv", torn)), ReplayInitResult::Ok);
  for (int i = 0; i < 10; ++i) e.SetSpeed(+1);
  e.Run();
  Tick(e, 100);
  EXPECT_EQ(e.ReplayStatistics[0] + e.ReplayStatistics[2], storm.size() - 1);
}

TEST_F(ReplayTest, TodaysArchiveIsReadFromATempCopyWhileLiveStrikesAreStoredAndCounted) {
  At(2026, 7, 4, 10, 0, 0);
  ASSERT_TRUE(state_.PrepareArchive(false));
  for (int i = 0; i < 5; ++i) Strike(25, 45.0);
  ASSERT_TRUE(state_.SaveStrikes());
  At(2026, 7, 4, 10, 30, 0);
  const int64_t before = Size(Home("20260704.zrv"));

  ReplayEngine e(state_);
  e.ResetState();
  ASSERT_EQ(e.SetLoop(1800), ReplayInitResult::Ok);
  EXPECT_TRUE(e.ReplayLiveArchive);
  EXPECT_EQ(e.ReplayArchiveName, "20260704.zrv");
  EXPECT_EQ(e.ReplayStartTime, 10u * 3600);
  EXPECT_EQ(e.ReplayStatistics[0], 5u);  // the quiet catch-up took today's records
  ASSERT_FALSE(e.ReplayTempName.empty());
  EXPECT_TRUE(std::filesystem::exists(e.ReplayTempName));
  EXPECT_EQ(std::filesystem::path(e.ReplayTempName).parent_path(), home_ / "temp");
  EXPECT_FALSE(state_.ArchiveLockedByReplay);
  e.Run();

  // A live strike during the replay: stored, counted and written to the day file as on any day.
  const uint32_t dayStrikes = state_.DayStrikeCount;
  At(2026, 7, 4, 10, 31, 0);
  Strike(33, 200.0);
  state_.OnStrikeEvent();
  EXPECT_EQ(state_.DayStrikeCount, dayStrikes + 1);
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_EQ(Size(Home("20260704.zrv")), before + 64);
  EXPECT_EQ(Records(Home("20260704.zrv")).back().Tstamp, 10u * 3600 + 31 * 60);
  EXPECT_EQ(e.ReplayStatistics[0], 5u);  // the replay reads its copy and never sees it

  const std::string temp = e.ReplayTempName;
  e.RPLUninitialize(true);
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_FALSE(std::filesystem::exists(home_ / "temp"));
  EXPECT_TRUE(Logged("RPL/Delete tempfile operation returned true"));
}

TEST_F(ReplayTest, AnEmptyTodayReportsNoDataAndTheTempNameNeverReachesOutsideTemp) {
  At(2026, 7, 4, 10, 30, 0);
  ASSERT_TRUE(state_.PrepareArchive(false));
  ReplayEngine e(state_);
  bool released = false;
  e.ReleaseLoopButtons = [&] { released = true; };
  e.ResetState();
  EXPECT_EQ(e.SetLoop(3600), ReplayInitResult::NoData);
  EXPECT_TRUE(released);
  EXPECT_FALSE(state_.Replaying);
  EXPECT_FALSE(state_.ArchiveLockedByReplay);

  // A name outside the temp folder (or an empty one) is never deleted.
  e.ReplayTempName = Home("20260704.zrv").string();
  e.RPLUninitialize(true);
  EXPECT_TRUE(std::filesystem::exists(Home("20260704.zrv")));
  e.ReplayTempName.clear();
  e.RPLUninitialize(true);
  EXPECT_TRUE(std::filesystem::exists(Home("20260704.zrv")));
}

TEST_F(ReplayTest, NightFactorAndDaylightOverrideAreTheReplaysOwn) {
  state_.NightRangingEnabled = true;
  state_.NightRangingFactor = 2.0;
  state_.Latitude = 50.0;
  state_.Longitude = 10.0;
  state_.UTCOffset = 1.0;
  state_.SunCalculator = std::make_unique<SunCalc>(clock_, [] { return false; });
  std::vector<StrikeRecord> night = {ArchiveRecord(3600, 40, 10.0), ArchiveRecord(3700, 40, 10.0)};
  ReplayEngine e(state_);
  e.ResetState();
  ASSERT_EQ(e.OpenArchive(Write("20260704_9.zrv", ArchiveBytes(night))), ReplayInitResult::Ok);
  state_.UpdateNightFactor();
  EXPECT_EQ(e.ReplayNightFactor, 2.0);  // 01:00 of the replay
  EXPECT_EQ(state_.NightFactor(), 1.0);  // noon of the live day
  ASSERT_TRUE(e.ReplaySun);
  e.ReplaySun->SetDstOverride(1);
  e.RPLUninitialize(true);
  EXPECT_FALSE(e.ReplaySun);
  EXPECT_EQ(state_.SunCalculator->dstOverride, 0);
}

TEST_F(ReplayTest, TheFirstMinuteOfTheDayCountsFromMidnight) {
  std::vector<StrikeRecord> early = {ArchiveRecord(5, 40, 10.0), ArchiveRecord(20, 40, 10.0, -1)};
  ReplayEngine e(state_);
  e.CreateGraph();
  e.ResetState();
  ASSERT_EQ(e.OpenArchive(Write("20260704_10.zrv", ArchiveBytes(early))), ReplayInitResult::Ok);
  e.Run();
  Tick(e, 20);  // clock 25
  EXPECT_EQ(e.VirtualClock, 25u);
  EXPECT_EQ(e.StrikeRate(), 1u);
  EXPECT_EQ(e.NoiseRate(), 1u);
  EXPECT_EQ(e.ReplayGraph->Value20(ZV24Graph::kAll, ZV24Graph::BucketIndex(25, 20, ZV24Graph::kBuckets20)), 1);
  EXPECT_EQ(e.ReplayStrikeList[0].Tstamp, 5u);
  EXPECT_EQ(e.ReplayStrikeList[0].DistanceCorrected, e.RecordAt(e.Ring.Tail())->DistanceCorrected);
}

// Records taken quietly (stopped) keep the archive's distance and bearing, so the counts are exact.
TEST_F(ReplayTest, EachRecordIsCountedInItsClassItsRangeAndPlacedOnThisMap) {
  state_.PlotScale = 1.0;
  state_.CFG.CloseAlarmRange = 20;
  for (auto& sector : state_.CFG.RangingKernel)
    for (double& v : sector) v = 3.0;  // every strike ranged 6 km further
  struct Case {
    int16_t type, pol;
    int32_t measured, corrected;  // the archive's distances
    int32_t shown;                // the distance the ring holds
    bool close;
  };
  const std::vector<Case> cases = {
      {0, 0, 30, 20, 20, true},   // +CG at exactly the close range
      {0, 1, 30, 21, 21, false},  // -CG just beyond it
      {0, 1, 30, 5, 5, true},
      {1, 0, 10, 0, 16, true},    // +IC without a corrected distance: the kernel ranges it
      {1, 0, 14, 0, 20, true},
      {1, 0, 15, 0, 21, false},
      {1, 1, 0, 7, 7, true},      // -IC without a measured distance keeps its own
      {1, 1, 0, 30, 30, false},
      {1, 1, 0, 30, 30, false},
      {1, 1, 0, 30, 30, false},
  };
  std::vector<StrikeRecord> records;
  uint32_t t = 36000;
  for (const Case& c : cases) {
    StrikeRecord r = ArchiveRecord(t += 10, 0, 45.0, c.type, c.pol);
    r.DistanceMeasured = c.measured;
    r.DistanceCorrected = c.corrected;
    r.PlotXMeasured = r.PlotYMeasured = r.PlotXCorrected = r.PlotYCorrected = 12345;  // another map's
    records.push_back(r);
  }
  StrikeRecord noise = ArchiveRecord(t += 10, 0, 0, -1);
  noise.PlotXMeasured = noise.PlotYMeasured = noise.PlotXCorrected = noise.PlotYCorrected = 12345;
  records.push_back(noise);
  ReplayEngine e(state_);
  e.ResetState();
  ASSERT_EQ(e.OpenArchive(Write("20260704_11.zrv", ArchiveBytes(records))), ReplayInitResult::Ok);
  e.VirtualClock = t;
  e.Restart(false);

  ASSERT_EQ(RingStamps(e).size(), records.size());
  int32_t slot = e.Ring.Tail();
  for (size_t i = 0; i < records.size(); ++i, slot = ReplayStrikeRing::Next(slot)) {
    const StrikeRecord& r = *e.RecordAt(slot);
    int32_t x = 0, y = 0;
    state_.StrikeToScreen(r.DistanceMeasured, r.BearingMeasured, x, y);
    EXPECT_EQ(r.PlotXMeasured, x) << i;
    EXPECT_EQ(r.PlotYMeasured, y) << i;
    if (i < cases.size()) {
      EXPECT_EQ(r.DistanceCorrected, cases[i].shown) << i;
      state_.StrikeToScreen(r.DistanceCorrected, r.BearingCorrected, x, y);
    }
    EXPECT_EQ(r.PlotXCorrected, x) << i;
    EXPECT_EQ(r.PlotYCorrected, y) << i;
  }
  uint32_t close = 0;
  for (const Case& c : cases) close += c.close ? 1 : 0;
  EXPECT_EQ(e.ReplayStatistics[0], cases.size());
  EXPECT_EQ(e.ReplayStatistics[1], close);
  EXPECT_EQ(e.ReplayStatistics[2], 1u);
  EXPECT_EQ(e.ClassCounts(), (std::array<uint32_t, 4>{1, 2, 3, 4}));  // +CG, -CG, +IC, -IC
  EXPECT_EQ(e.ReplayLastClass, 3);
}

TEST_F(ReplayTest, TheGraphFeedCountsTheLastMinuteByClassAndRange) {
  state_.PlotScale = 1.0;
  state_.CFG.CloseAlarmRange = 20;
  ReplayEngine e(state_);
  e.CreateGraph();
  e.ReplayStrikeList = {{1000, 20, 0}, {1000, 21, 1}, {970, 5, 2}, {940, 5, 3}, {939, 5, 3}, {1001, 5, 3}, {0, 5, 0}};
  e.ReplayNoiseList = {{1000, -1}, {939, -1}, {940, -1}};
  e.FeedReplayGraph(1000);
  // The window is [940, 1000]: all, close, noises, then classes 0..3.
  EXPECT_EQ(std::vector<uint32_t>(std::begin(e.ReplayGraphCounts), std::end(e.ReplayGraphCounts)),
            (std::vector<uint32_t>{4, 3, 2, 1, 1, 1, 1}));
}

TEST_F(ReplayTest, PlayStopsOnTheTickThatReachesTheStopTime) {
  const std::string path = Write("20260704_12.zrv", ArchiveBytes(Storm()));
  ReplayEngine e(state_);
  e.ResetState();
  ASSERT_EQ(e.OpenArchive(path), ReplayInitResult::Ok);
  e.SetupStartPos = 20;
  e.SetupStopPos = 21;  // 10:30
  ASSERT_EQ(e.Reset(), ReplayInitResult::Ok);
  e.Run();
  int ticks = 0;
  while (!e.ReplayStopped && ticks < 5000) {
    e.TmrTimer();
    ++ticks;
  }
  EXPECT_EQ(ticks, 1800);
  EXPECT_EQ(e.VirtualClock, 37800u);
  EXPECT_FALSE(e.TimerOn);
}

TEST(ArchiveActivity, BinsStrikesPer100SecondsAndSkipsNoises) {
  std::vector<StrikeRecord> day = {ArchiveRecord(0, 40, 10.0),     ArchiveRecord(99, 40, 10.0),
                                   ArchiveRecord(100, 40, 10.0),   ArchiveRecord(150, 0, 0, -1),
                                   ArchiveRecord(199, 0, 0, -1),   ArchiveRecord(250, 40, 10.0),
                                   ArchiveRecord(86300, 40, 10.0), ArchiveRecord(86399, 40, 10.0),
                                   ArchiveRecord(86400, 0, 0, -1)};  // no time of day: passed over
  const std::string bytes = ArchiveBytes(day);
  ArchiveActivity a;
  ASSERT_TRUE(BinArchiveActivity(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), a));
  std::vector<int32_t> expected(ArchiveActivity::kBins, 0);
  expected[0] = 2;
  expected[1] = 1;
  expected[2] = 1;
  expected[863] = 2;
  EXPECT_EQ(std::vector<int32_t>(a.bins.begin(), a.bins.end()), expected);
  EXPECT_EQ(a.maximum, 2);
  EXPECT_EQ(a.records, 8);
  EXPECT_EQ(a.firstEvent, 0u);
  EXPECT_EQ(a.lastEvent, 86399u);
  // A file shorter than its header and counters is not a day file; one without records is an empty day.
  EXPECT_FALSE(BinArchiveActivity(reinterpret_cast<const uint8_t*>(bytes.data()), kArchiveRecordsOffset - 1, a));
  EXPECT_TRUE(BinArchiveActivity(reinterpret_cast<const uint8_t*>(bytes.data()), kArchiveRecordsOffset, a));
  EXPECT_EQ(a.records, 0);
}

}  // namespace
