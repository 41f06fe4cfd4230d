#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/storm_cell.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace {

class FeedState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  uint8_t replayFlag = 1;
};

class TrackerFeedTest : public ::testing::Test {
 protected:
  std::filesystem::path home = zvtest::MakeTempDir("feed");
  FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  RegistryStore registry{home / "settings.reg"};
  FeedState state{clock, registry};

  TrackerFeedTest() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    state.InitHomeDir();
    state.SetLoggingEnabled(true);
    state.AllocStrikeBuffer(100);
    state.CreateTracker();
  }

  // A located strike as the location hands it on: stored in the ring, then fed.
  double Feed(double bearing, double km, int type = 0, int polarity = 1, bool full = true) {
    EXPECT_TRUE(state.StoreStrike(std::max(1, static_cast<int32_t>(km)), bearing, static_cast<int16_t>(type),
                                  static_cast<int16_t>(polarity)));
    double d = km;
    if (full) {
      state.AssignStrikeToCell(state.Tracker.get(), bearing, polarity, type, d);
    } else {
      state.AssignStrikeToExistingCell(state.Tracker.get(), bearing, polarity, type, d);
    }
    return d;
  }
  uint8_t NewestFlag() { return state.StrikeCorrelated[static_cast<size_t>(state.LastStrikeIndex())]; }
  const StormCell& Cell(int slot) { return state.Tracker->Cells[static_cast<size_t>(slot)]; }
  int ActiveCells() {
    int n = 0;
    for (const StormCell& c : state.Tracker->Cells) n += c.Active;
    return n;
  }
  int LogCount(const std::string& text) {
    std::string log = zvtest::ReadFileBytes(home / "error.log");
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  // A confirmed cell at 100 degrees whose distance stays exactly 120 under strikes at 120.
  void BuildConfirmedCell() {
    for (int i = 0; i < 11; ++i) Feed(100, 120);
    ASSERT_EQ(state.Tracker->CountConfirmedCells(), 1);
    ASSERT_EQ(ActiveCells(), 1);
    ASSERT_DOUBLE_EQ(Cell(0).Distance, 120.0);
  }
};

TEST_F(TrackerFeedTest, RangingCorrectionAndFloorComeFirst) {
  struct Case {
    double km;
    float correction;
    bool boost;
    double expected;
  };
  const Case cases[] = {{0.4, 0.0f, false, 1.0}, {50, 0.01f, false, 90.0}, {50, 0.01f, true, 130.0},
                        {20, -0.01f, false, 1.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.km);
    state.CFG.RangingCorrection = k.correction;
    state.GRng2XBoost = k.boost;
    // The attach-only feed with no cell active ends after the correction, with the flag cleared.
    EXPECT_NEAR(Feed(100, k.km, 0, 1, false), k.expected, 1e-4);
    EXPECT_EQ(NewestFlag(), 0);
    EXPECT_FALSE(state.Tracker->AnyCellActive());
  }
}

TEST_F(TrackerFeedTest, FirstStrikesOpenTentativeCellsThatMerge) {
  state.CurrentNightFactor = 1.5;
  EXPECT_DOUBLE_EQ(Feed(100, 100), 150.0);  // a new cell takes the night factor
  EXPECT_EQ(NewestFlag(), 0);
  EXPECT_TRUE(Cell(0).Active && Cell(0).Tentative);
  EXPECT_EQ(Cell(0).DetectTime, 43200u);
  EXPECT_EQ(Cell(0).DetectDate[0], 2026);
  EXPECT_EQ(Cell(0).DetectDate[1], 7);
  EXPECT_EQ(Cell(0).DetectDate[2], 4);
  EXPECT_EQ(Cell(0).ClassCounts[1], 1);
  // The newest cell is no candidate yet: the second strike opens another cell, and the merge joins them.
  Feed(103, 100, 1, 0);
  EXPECT_EQ(ActiveCells(), 1);
  EXPECT_EQ(state.Tracker->CellStrikeTotal(0), 2);
  EXPECT_EQ(Cell(0).ClassCounts[2], 1);
  EXPECT_DOUBLE_EQ(Cell(0).Bearing, 101.5);
  // A strike without a class is counted apart; so is a damaged class code.
  Feed(101, 150, -1, -1);
  Feed(101, 150, 5, 0);
  EXPECT_EQ(Cell(0).ClassCounts[4], 2);
  EXPECT_EQ(NewestFlag(), 0);  // joined a tentative cell
}

TEST_F(TrackerFeedTest, StrikeJoiningAConfirmedCellIsCorrelatedWithinTheBand) {
  BuildConfirmedCell();
  EXPECT_EQ(Feed(100, 120), 120.0);
  EXPECT_EQ(NewestFlag(), 1);
  // The band runs 75 short of and 65 beyond the shown distance (Distance + offset).
  struct Case {
    double offset;
    uint8_t flag;
  };
  const Case cases[] = {{-65.0, 1}, {-65.5, 0}, {75.0, 1}, {75.5, 0}, {-100.0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    state.CellDistanceOffset = k.offset;
    EXPECT_EQ(Feed(100, 120), 120.0);
    EXPECT_EQ(NewestFlag(), k.flag);
  }
  // A far strike keeps its distance when the correction would pass zero, and lies outside the band.
  state.CellDistanceOffset = -20.0;
  EXPECT_EQ(Feed(100, 1500), 1500.0);
  EXPECT_EQ(NewestFlag(), 0);
}

TEST_F(TrackerFeedTest, ShownDistanceBelowZeroCountsAsZero) {
  for (int i = 0; i < 11; ++i) Feed(200, 15);
  ASSERT_EQ(state.Tracker->CountConfirmedCells(), 1);
  // Shown distance 15 - 100 is taken as 0, so the band is -75 .. 65.
  state.CellDistanceOffset = -100.0;
  EXPECT_EQ(Feed(200, 15), 15.0);
  EXPECT_EQ(NewestFlag(), 1);
}

TEST_F(TrackerFeedTest, AttachOnlyFeedNeverOpensOrMerges) {
  BuildConfirmedCell();
  Feed(250, 80, 1, 0, false);  // matches nothing
  EXPECT_EQ(NewestFlag(), 0);
  EXPECT_EQ(ActiveCells(), 1);
  Feed(101, 120, 1, 0, false);
  EXPECT_EQ(NewestFlag(), 1);
  EXPECT_EQ(Cell(0).ClassCounts[2], 1);
  // Two cells within 10 degrees stay apart until the full feed merges them.
  double d = 120;
  ASSERT_TRUE(state.Tracker->NewCell(106, d, 0, 2026, 7, 4, 0));
  ASSERT_TRUE(state.Tracker->NewCell(300, d, 0, 2026, 7, 4, 0));
  Feed(106, 120, 0, 1, false);
  EXPECT_EQ(ActiveCells(), 3);
  Feed(300, 120, 0, 1, true);
  EXPECT_EQ(ActiveCells(), 2);
  EXPECT_EQ(LogCount("No StormCells available!"), 0);
}

TEST_F(TrackerFeedTest, LocationHookFeedsTheLiveTracker) {
  ASSERT_TRUE(state.StoreStrike(80, 100.0, 1, 0));
  double d = 80;
  state.FeedStormTracker(100.0, 0, 1, d, true);  // may only join a cell: none is open
  EXPECT_FALSE(state.Tracker->AnyCellActive());
  EXPECT_EQ(NewestFlag(), 0);
  state.FeedStormTracker(100.0, 0, 1, d, false);
  EXPECT_TRUE(state.Tracker->AnyCellActive());
  EXPECT_EQ(Cell(0).ClassCounts[2], 1);
}

TEST_F(TrackerFeedTest, FullTableLogsOncePerStrikeAndKeepsTheDistance) {
  for (int i = 0; i < 400; ++i) {
    double d = 50 + i;
    ASSERT_TRUE(state.Tracker->NewCell(i * 0.9, d, 0, 2026, 7, 4, 0));
  }
  state.CFG.RangingCorrection = 0.0f;
  EXPECT_DOUBLE_EQ(Feed(10, 2000), 2000.0);  // farther than any cell can rank: no match, no free slot
  EXPECT_EQ(NewestFlag(), 0);
  EXPECT_EQ(LogCount("No StormCells available!"), 1);
  EXPECT_LT(ActiveCells(), 400);  // the merge after the strike ran
}

TEST_F(TrackerFeedTest, ReplayAndLiveStrikesEachGoToTheirOwnTrackerClockAndFlag) {
  TStormCell replayTracker(1, clock, state.TrackerHost);
  state.Replaying = true;  // the flag no longer decides where a strike goes
  state.VirtualClock = 3600;
  state.replayFlag = 1;
  ASSERT_TRUE(state.StoreStrike(80, 100.0, 0, 1));
  ZarvaneState::TrackerFeedTarget target;
  target.tracker = &replayTracker;
  target.time = 3600;
  target.year = 2025;
  target.month = 12;
  target.day = 31;
  target.flag = &state.replayFlag;
  double d = 80;
  state.AssignStrikeToCell(target, 100.0, 1, 0, d);
  EXPECT_EQ(state.replayFlag, 0);
  EXPECT_EQ(NewestFlag(), 1);  // the live ring is left alone
  EXPECT_EQ(replayTracker.Cells[0].DetectTime, 3600u);
  EXPECT_EQ(replayTracker.Cells[0].DetectDate[0], 2025);
  EXPECT_EQ(replayTracker.Cells[0].DetectDate[2], 31);
  EXPECT_FALSE(state.Tracker->AnyCellActive());

  // A live strike arriving during the replay: the live tracker, the wall clock, today, the live ring.
  ASSERT_TRUE(state.StoreStrike(120, 200.0, 0, 1));
  d = 120;
  state.FeedStormTracker(200.0, 1, 0, d, false);
  ASSERT_TRUE(state.Tracker->AnyCellActive());
  EXPECT_EQ(state.Tracker->Cells[0].DetectTime, 12u * 3600);
  EXPECT_EQ(state.Tracker->Cells[0].DetectDate[0], 2026);
  EXPECT_EQ(NewestFlag(), 0);
  EXPECT_EQ(state.replayFlag, 0);
  EXPECT_EQ(replayTracker.Cells[0].DetectTime, 3600u);
}

TEST_F(TrackerFeedTest, HostReadsTheSettingsAtEachUse) {
  state.TRACLifetime = 300;
  state.NightRangingBounds = 250.0;
  state.CFG.CouplingAngle = 12.0;
  state.CFG.CouplingRange = 40.0;
  state.CurrentNightFactor = 1.2;
  const StormCellHost& host = state.TrackerHost;
  EXPECT_EQ(host.TRACLifetime(), 300);
  EXPECT_DOUBLE_EQ(host.NightRangingBounds(), 250.0);
  EXPECT_DOUBLE_EQ(host.CouplingAngle(), 12.0);
  EXPECT_DOUBLE_EQ(host.CouplingRange(), 40.0);
  EXPECT_DOUBLE_EQ(host.NightFactor(), 1.2);
  EXPECT_EQ(host.HomeDir(), home.string());
  // The strike rate the window shows, as the rate pass last read it, not the counter between passes.
  state.StrikeRateCounter.Count();
  state.StrikeRateCounter.Count();
  EXPECT_DOUBLE_EQ(host.StrikeRate(), 0.0);
  state.UpdateRates();
  EXPECT_DOUBLE_EQ(host.StrikeRate(), 2.0);
  state.StrikeRateCounter.Count();
  EXPECT_DOUBLE_EQ(host.StrikeRate(), 2.0);
  // During a replay the window shows the replay's rate; the live tracker keeps the live one.
  state.Replaying = true;
  state.StrikeRate = 40;
  EXPECT_DOUBLE_EQ(host.StrikeRate(), 3.0);

  // "Save DYN" writes the block into the home folder's "ctrparam".
  std::filesystem::create_directories(home / "ctrparam");
  ASSERT_TRUE(state.Tracker->SaveControlParameters());
  EXPECT_EQ(std::filesystem::file_size(home / "ctrparam" / "cpd.1"), 304u);
  state.DeleteTracker();
  EXPECT_TRUE(state.Tracker == nullptr);
  double d = 10;
  state.AssignStrikeToCell(state.Tracker.get(), 100, 0, 0, d);  // no tracker: only the correction
  EXPECT_DOUBLE_EQ(d, 10.0);
}

}  // namespace
