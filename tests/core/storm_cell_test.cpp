/*
 * Runs TStormCell, a table of 400 storm cells that each strike joins by bearing and distance,
 * against a fake host and a fake clock. The host supplies the tuning values the tracker reads and
 * collects its log lines. In clock mode 0 the tracker reads the time of day from the clock; in
 * mode 1 it uses the times the caller passes, so table cases build a fresh mode-1 tracker for each
 * row. The tests cover how cells open, the candidate and bearing-window rules of AssignStrike, the
 * tentative and confirmed distance updates, coupling, merging, expiry and rate tracking across
 * midnight, a full table, and the saved parameter block.
 */
#include "core/storm_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/test_env.h"

namespace {

// Answers each StormCellHost query from a public field that a test can change between calls, and
// keeps every WriteLog text in order so tests can check what the tracker reported.
struct FakeTrackerHost : StormCellHost {
  double nightFactor = 1.0;
  // A matched strike farther than this takes the night factor;
  // MatchedStrikeTakesTheNightFactorOnlyBeyondTheBounds checks both sides.
  double nightRangingBounds = 600.0;
  // Lifetime of a confirmed cell in seconds: a cell last struck at 1000 has not expired at 1480
  // but has at 1481.
  int32_t tracLifetime = 480;
  // Coupling angle and range stay at zero except in CouplingPullsFartherCellsInTheAngleNearer,
  // which sets both.
  double couplingAngle = 0.0;
  double couplingRange = 0.0;
  // At rate 1, a confirmed cell's step toward a strike beyond 100 is 25 plus 0.002 of the gap (see
  // ConfirmedCellEstimateFollowsTheStrikeRate).
  double strikeRate = 0.0;
  uint32_t virtualClock = 0;
  std::string homeDir;
  std::vector<std::string> log;

  double NightFactor() const override { return nightFactor; }
  double NightRangingBounds() const override { return nightRangingBounds; }
  int32_t TRACLifetime() const override { return tracLifetime; }
  double CouplingAngle() const override { return couplingAngle; }
  double CouplingRange() const override { return couplingRange; }
  double StrikeRate() const override { return strikeRate; }
  uint32_t VirtualClock() const override { return virtualClock; }
  std::string HomeDir() const override { return homeDir; }
  void WriteLog(const std::string& text) override { log.push_back(text); }
};

// A live tracker (clock mode 0) on a fake clock: every time comes from At().
class StormCellTest : public ::testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 6, 1, 12, 0, 0, 0}};
  FakeTrackerHost host;
  // Declared after clock and host because the tracker is built from them, and members are built in
  // declaration order.
  TStormCell tracker{0, clock, host};

  // Splits seconds of the day into hours, minutes and seconds: 86370 gives 23:59:30.
  void At(uint32_t secondsOfDay) {
    clock.SetTime(static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                  static_cast<int>(secondsOfDay % 60));
  }
  // NewCell takes the distance by reference and may rewrite it, so the helper passes a copy; its
  // ASSERT leaves only this helper, not the test.
  void Open(double bearing, double distance, int cls = 0) {
    double d = distance;
    ASSERT_TRUE(tracker.NewCell(bearing, d, 0, 2026, 6, 1, cls));
  }
  // Opens a cell and a far-away second one, so that the first becomes a match candidate.
  void OpenCandidate(double bearing, double distance) {
    Open(bearing, distance);
    Open(bearing < 180 ? bearing + 180 : bearing - 180, 900);
  }
  // Returns the matched slot or -1; NewCell and AssignStrike may rewrite the distance passed in.
  int Strike(double bearing, double& distance, int cls = 0) {
    return tracker.AssignStrike(bearing, distance, 0, cls);
  }
  // Literal distances pick this overload, because a temporary cannot bind to double&.
  int Strike(double bearing, double distance) { return tracker.AssignStrike(bearing, distance, 0, 0); }
  const StormCell& Cell(int slot) { return tracker.Cells[static_cast<size_t>(slot)]; }
};

// Checks the table and tuning values a new tracker starts with, and the two presets that change
// PresetFactor.
TEST_F(StormCellTest, ConstructionFillsTheBlockAndFreesEverySlot) {
  EXPECT_EQ(tracker.CellCount, 400);
  EXPECT_EQ(tracker.LastIndex, 399);
  EXPECT_EQ(tracker.ScanLimit, 0);
  EXPECT_EQ(tracker.ControlParameters.DistanceHistoryLength, 30);
  EXPECT_EQ(tracker.ControlParameters.RateHistoryLength, 20);
  EXPECT_FLOAT_EQ(tracker.PresetFactor, 8.0f);
  EXPECT_EQ(tracker.TentativeLifetime, 175u);
  EXPECT_DOUBLE_EQ(tracker.GetThreshold(1), 75.0);
  EXPECT_DOUBLE_EQ(tracker.GetThreshold(2), 65.0);
  EXPECT_DOUBLE_EQ(tracker.GetThreshold(3), 30.0);
  EXPECT_DOUBLE_EQ(tracker.GetThreshold(4), 0.0);
  EXPECT_FLOAT_EQ(tracker.GetTuningA(), 3.5f);
  EXPECT_DOUBLE_EQ(tracker.GetTuningB(), 4.6);
  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.front(), "DYNSetDefaults");
  const StormCell& c = Cell(399);
  EXPECT_TRUE(c.Free && c.Tentative && !c.Active);
  // A free slot starts with RateHistoryCount 19 and a distance history whose last entry of 30
  // holds -1, while the entry just past the length stays 0.
  EXPECT_EQ(c.RateHistoryCount, 19);
  EXPECT_DOUBLE_EQ(c.DistanceHistory[29], -1.0);
  EXPECT_DOUBLE_EQ(c.DistanceHistory[30], 0.0);
  tracker.SelectPreset(1);
  EXPECT_FLOAT_EQ(tracker.PresetFactor, 10.0f);
  tracker.SelectPreset(2);
  EXPECT_FLOAT_EQ(tracker.PresetFactor, 4.0f);
}

TEST_F(StormCellTest, NewCellTakesIdentifierDateAndClassFromTheOpeningStrike) {
  At(70000);
  double d = 80.0;
  host.nightFactor = 1.25;
  // The class -1 is counted in ClassCounts[4]; bearing 359.9 gives the letter index 359 mod 25.
  ASSERT_TRUE(tracker.NewCell(359.9, d, 5, 2026, 6, 1, -1));
  EXPECT_DOUBLE_EQ(d, 100.0);  // the night factor applies to every new cell
  const StormCell& c = Cell(0);
  EXPECT_EQ(c.IdentLetter, 'J');                 // 359 mod 25 = 9
  EXPECT_EQ(c.IdentNumber, 35 + 70000 % 6400);   // live clock, not the caller's 5
  EXPECT_EQ(c.DetectTime, 70000u);
  EXPECT_EQ(c.DetectDate[0], 2026);
  EXPECT_EQ(c.DetectDate[2], 1);
  EXPECT_DOUBLE_EQ(c.Distance, 100.0);
  EXPECT_EQ(c.ClassCounts[4], 1);  // no class
  EXPECT_TRUE(c.Active && c.Tentative && !c.Free);
  EXPECT_TRUE(tracker.AnyCellActive());
  EXPECT_EQ(tracker.CellStrikeTotal(0), 1);
  EXPECT_EQ(tracker.CellStrikeTotal(400), 0);  // a slot outside the table counts nothing

  // The replay's tracker keeps the caller's time.
  TStormCell replay(1, clock, host);
  // In mode 1, DetectTime and IdentNumber come from the 1234 passed in; bearing 12.5 gives letter
  // index 12.
  double r = 10.0;
  ASSERT_TRUE(replay.NewCell(12.5, r, 1234, 2026, 6, 1, 3));
  EXPECT_EQ(replay.Cells[0].DetectTime, 1234u);
  EXPECT_EQ(replay.Cells[0].IdentLetter, 'A' + 12);
  EXPECT_EQ(replay.Cells[0].IdentNumber, 12 + 1234);
  EXPECT_EQ(replay.Cells[0].ClassCounts[3], 1);
}

// The search covers only the slots below ScanLimit, which starts at 0.
TEST_F(StormCellTest, NewestCellIsNoCandidateUntilAnotherOpens) {
  Open(100, 50);
  // With one cell ScanLimit is 0, so even an exact hit returns -1.
  EXPECT_EQ(Strike(100, 50), -1);
  Open(300, 50);
  EXPECT_EQ(tracker.ScanLimit, 1);
  EXPECT_EQ(Strike(100, 50), 0);
  EXPECT_EQ(Strike(300, 50), -1);  // slot 1 is at the scan limit
}

// The half-width of the bearing window falls with the cell's distance: 20 degrees up to 100, 14 up
// to 150, 10 up to 250, 8 up to 600 and 5 beyond. Each limit is inclusive and measured across
// north: 2 and 359 are 3 degrees apart.
TEST(StormCellMatch, BearingWindowNarrowsWithCellDistance) {
  struct Case {
    double cellBearing, cellDistance, strikeBearing;
    bool match;
  };
  const Case cases[] = {
      {100, 100, 120, true},   {100, 100, 120.5, false}, {100, 100.5, 114, true}, {100, 100.5, 114.5, false},
      {100, 150, 86, true},    {100, 150.5, 90, true},   {100, 150.5, 89.5, false}, {100, 250, 110, true},
      {100, 250.5, 108, true}, {100, 250.5, 108.5, false}, {100, 600, 108, true},  {100, 600.5, 105, true},
      {100, 600.5, 105.5, false}, {2, 50, 359, true},    {358, 50, 3, true},       {2, 700, 359, true},
      {2, 700, 356.5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.cellBearing << "/" << k.cellDistance << " <- " << k.strikeBearing);
    FakeClock clock;
    FakeTrackerHost host;
    // Bounds far above every case keep the night-factor branch away from the strike's distance.
    host.nightRangingBounds = 1e9;
    TStormCell t(1, clock, host);
    double d = k.cellDistance;
    ASSERT_TRUE(t.NewCell(k.cellBearing, d, 100, 2026, 1, 1, 0));
    double far = 900;
    ASSERT_TRUE(t.NewCell(k.cellBearing + 180, far, 100, 2026, 1, 1, 0));
    double s = k.cellDistance;
    // The strike distance equals the cell's, so only the bearing difference decides the match.
    EXPECT_EQ(t.AssignStrike(k.strikeBearing, s, 110, 0), k.match ? 0 : -1);
  }
}

// Slot 0 at 100/50 and slot 1 at 105/60. A strike at 104/52 lies 1 degree from slot 1 but 8 units
// away, against 4 degrees and 2 units from slot 0, so it stays with slot 0. A strike at 104.5/59
// is nearer slot 1 on both counts.
TEST_F(StormCellTest, CandidateMustBeBetterInBothBearingAndDistance) {
  Open(100, 50);
  Open(105, 60);
  Open(280, 900);
  ASSERT_EQ(tracker.ScanLimit, 2);
  EXPECT_EQ(Strike(104, 52), 0);  // slot 1 is nearer in bearing but farther in distance
  EXPECT_EQ(Strike(104.5, 59), 1);
}

TEST_F(StormCellTest, MatchedStrikeTakesTheNightFactorOnlyBeyondTheBounds) {
  host.nightRangingBounds = 600;
  Open(100, 700);
  Open(20, 300);
  Open(200, 900);
  // Set after the cells open, because NewCell applies the factor to every new cell.
  host.nightFactor = 1.5;
  ASSERT_EQ(Strike(100, 700), 0);
  // 700 x 1.5 = 1050 lies beyond a tentative cell: it moves a fifth of the way.
  EXPECT_DOUBLE_EQ(Cell(0).Distance, 770.0);
  ASSERT_EQ(Strike(20, 300), 1);
  EXPECT_DOUBLE_EQ(Cell(1).Distance, 300.0);  // within the bounds: no factor
}

TEST_F(StormCellTest, TentativeCellMovesAndCorrectsTheStrikeDistance) {
  struct Case {
    double strike, cellAfter, corrected;
  };
  // Farther: cell 100 -> 104, strike 104 + (104 - 120) / 2 x 0.02 sqrt(104).
  // Nearer: cell 100 -> 84, strike 84 - 82 x 0.2.
  const Case cases[] = {{120, 104.0, 104.0 - 8.0 * 0.02 * std::sqrt(104.0)}, {80, 84.0, 84.0 - 82.0 * 0.2},
                        {100, 100.0, 100.0}, {0, 100.0, 0.0}};
  // A tentative cell moves a fifth of the way toward a farther strike and four fifths toward a
  // nearer one: 100 to 84 for a strike at 80. A zero distance still joins slot 0 and counts class
  // 1 but moves neither value.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.strike);
    FakeClock clock;
    FakeTrackerHost host;
    TStormCell t(0, clock, host);
    double a = 100;
    double b = 900;
    ASSERT_TRUE(t.NewCell(100, a, 0, 2026, 1, 1, 0));
    ASSERT_TRUE(t.NewCell(280, b, 0, 2026, 1, 1, 0));
    double d = k.strike;
    ASSERT_EQ(t.AssignStrike(100, d, 0, 1), 0);
    EXPECT_NEAR(t.Cells[0].Distance, k.cellAfter, 1e-9);
    EXPECT_NEAR(d, k.corrected, 1e-9);
    EXPECT_EQ(t.Cells[0].ClassCounts[1], 1);
  }
}

TEST_F(StormCellTest, CellBearingStaysWithinNorthAfterEveryUpdate) {
  struct Case {
    double cell, strike, next;  // the strike pulls the cell across north; the next strike must find it
  } cases[] = {{359.9, 10.0, 0.1}, {0.1, 350.0, 359.9}};
  // The bearing is kept in the range above 0 and up to 360 after each update, so a cell pulled
  // across north is still found by the next strike on the far side.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    FakeClock clock;
    FakeTrackerHost host;
    TStormCell t(0, clock, host);
    double a = 50, b = 900;
    ASSERT_TRUE(t.NewCell(k.cell, a, 0, 2026, 1, 1, 0));
    ASSERT_TRUE(t.NewCell(k.cell < 180 ? k.cell + 180 : k.cell - 180, b, 0, 2026, 1, 1, 0));
    double d = 50;
    ASSERT_EQ(t.AssignStrike(k.strike, d, 0, 0), 0);
    EXPECT_GT(t.Cells[0].Bearing, 0.0);
    EXPECT_LE(t.Cells[0].Bearing, 360.0);
    d = 50;
    EXPECT_EQ(t.AssignStrike(k.next, d, 0, 0), 0) << "joins the cell across north";
  }
}

// The opening strike and nine more leave the cell tentative at 10 strikes; the 11th confirms it.
TEST_F(StormCellTest, EleventhStrikeConfirmsAndStillMovesByTheTentativeRule) {
  At(40000);
  OpenCandidate(100, 50);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_TRUE(Cell(0).Tentative);
  EXPECT_EQ(tracker.CountConfirmedCells(), 0);
  ASSERT_EQ(Strike(100, 40), 0);
  EXPECT_FALSE(Cell(0).Tentative);
  // The confirming strike still uses the tentative rule: 40 is nearer than 50, so the cell moves
  // four fifths of the gap, to 42.
  EXPECT_DOUBLE_EQ(Cell(0).Distance, 50 - 0.8 * 10);
  EXPECT_EQ(tracker.CountConfirmedCells(), 1);
  EXPECT_EQ(tracker.CellStrikeTotal(0), 11);
}

// A confirmed cell steps toward the strike by a rate-dependent amount, and its distance then
// becomes the mean of its distance history.
TEST_F(StormCellTest, ConfirmedCellEstimateFollowsTheStrikeRate) {
  At(40000);
  host.strikeRate = 1;
  OpenCandidate(100, 50);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Strike(100, 50), 0);
  ASSERT_FALSE(Cell(0).Tentative);
  // A far strike moves the estimate by at most 1.0; the mean then covers ten 50s and one 51.
  ASSERT_EQ(Strike(100, 100), 0);
  EXPECT_NEAR(Cell(0).Distance, (10 * 50.0 + 51.0) / 11, 1e-9);

  // Beyond 100 the step is 25 + 0.002 of the gap at rate 1.
  Open(200, 150);
  Open(20, 900);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Strike(200, 150), 2);
  ASSERT_FALSE(Cell(2).Tentative);
  ASSERT_EQ(Strike(200, 400), 2);
  // Gap 400 - 150 = 250, so the step is 25 + 0.5 and the new history entry is 175.5.
  EXPECT_NEAR(Cell(2).Distance, (10 * 150.0 + 150.0 + 25.0 + 0.5) / 11, 1e-9);
}

// When slot 0 takes a strike, other cells within 10 degrees of it are coupled to it. Slot 3, at
// 130, lies outside the angle.
TEST_F(StormCellTest, CouplingPullsFartherCellsInTheAngleNearer) {
  host.couplingAngle = 10;
  host.couplingRange = 1000;
  Open(100, 50);
  Open(102, 51.5);
  Open(96, 60);
  Open(130, 80);  // outside the angle
  Open(300, 900);
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_DOUBLE_EQ(Cell(1).Distance, 51.5);  // within 2 units: kept, history cleared
  EXPECT_DOUBLE_EQ(Cell(1).DistanceHistory[0], 0.0);
  // Slot 2 moves from 60 to 55, the midpoint between it and slot 0 at 50, and its history is
  // cleared.
  EXPECT_DOUBLE_EQ(Cell(2).Distance, 55.0);
  EXPECT_DOUBLE_EQ(Cell(2).DistanceHistory[28], 0.0);
  EXPECT_DOUBLE_EQ(Cell(3).Distance, 80.0);
  EXPECT_DOUBLE_EQ(Cell(3).DistanceHistory[0], -1.0);
}

// Two cells at most 10 degrees apart merge into the first slot at the mean bearing. The mean taken
// across north gives 360, never 0: 355 and 5 merge at 360, 358 and 4 at 1.
TEST(StormCellMerge, CellsWithinTenDegreesMerge) {
  struct Case {
    double a, b;
    bool merge;
    double bearing;
  };
  const Case cases[] = {{100, 105, true, 102.5}, {100, 110, true, 105.0}, {100, 110.5, false, 100},
                        {355, 5, true, 360.0},   {358, 4, true, 1.0},     {5, 355, true, 360.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.a << " + " << k.b);
    FakeClock clock;
    FakeTrackerHost host;
    TStormCell t(0, clock, host);
    double a = 50;
    double b = 60;
    ASSERT_TRUE(t.NewCell(k.a, a, 0, 2026, 1, 1, 0));
    // Class 3 on the second cell shows that its class counts move into the surviving slot.
    ASSERT_TRUE(t.NewCell(k.b, b, 0, 2026, 1, 1, 3));
    EXPECT_EQ(t.MergeCells(), k.merge);
    EXPECT_DOUBLE_EQ(t.Cells[0].Bearing, k.bearing);
    EXPECT_EQ(t.Cells[1].Active != 0, !k.merge);
    if (k.merge) {
      EXPECT_EQ(t.CellStrikeTotal(0), 2);  // equal rates keep the first
      EXPECT_EQ(t.Cells[0].ClassCounts[3], 1);
      EXPECT_DOUBLE_EQ(t.Cells[0].Distance, 50.0);
      EXPECT_TRUE(t.Cells[1].Free);
    }
  }
}

// Three strikes at 108 join slot 1, which is nearer than slot 0 in both bearing and distance. Slot
// 1 then has 4 strikes against slot 0's 1, so slot 1 survives the merge.
TEST_F(StormCellTest, MergeKeepsTheBusierCell) {
  At(1000);
  Open(100, 50);
  Open(106, 70);
  Open(300, 900);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Strike(108, 70), 1);
  EXPECT_TRUE(tracker.MergeCells());
  EXPECT_FALSE(Cell(0).Active);
  EXPECT_TRUE(Cell(1).Active);
  EXPECT_EQ(tracker.CellStrikeTotal(1), 5);
  // No pair within 10 degrees is left, so a second pass merges nothing.
  EXPECT_FALSE(tracker.MergeCells());
}

// A cell expires once more than its lifetime has passed since its last strike: 175 s while
// tentative and the host's value once confirmed. Time past midnight is counted on: from 86300 to
// 75 is 100 + 75 = 175.
TEST_F(StormCellTest, ExpiryUsesTentativeAndConfirmedLifetimesAcrossMidnight) {
  struct Case {
    uint32_t last, now;
    bool confirmed;
    bool expired;
  };
  const Case cases[] = {{1000, 1175, false, false}, {1000, 1176, false, true}, {86300, 75, false, false},
                        {86300, 76, false, true},   {1000, 1480, true, false}, {1000, 1481, true, true},
                        {86300, 380, true, false},  {86300, 381, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.last << " -> " << k.now << (k.confirmed ? " confirmed" : ""));
    FakeClock clock;
    FakeTrackerHost host;
    TStormCell t(1, clock, host);
    double d = 50;
    ASSERT_TRUE(t.NewCell(100, d, k.last, 2026, 1, 1, 0));
    // Confirmation is forced by hand so the same slot can test both lifetimes.
    t.Cells[0].Tentative = k.confirmed ? 0 : 1;
    EXPECT_EQ(t.IsCellExpired(0, k.now), k.expired);
  }
  // The live tracker reads its own clock, and the lifetime setting at each use.
  At(50000);
  Open(100, 50);
  tracker.Cells[0].Tentative = 0;
  At(50000 + 481);
  // Expired at 50481 even though the time passed in is 50000: the live tracker ignores that
  // argument.
  EXPECT_TRUE(tracker.IsCellExpired(0, 50000));
  host.tracLifetime = 600;
  EXPECT_FALSE(tracker.IsCellExpired(0, 50000));
  // Slots outside 0..399 report not expired.
  EXPECT_FALSE(tracker.IsCellExpired(-1, 0));
  EXPECT_FALSE(tracker.IsCellExpired(400, 0));
  tracker.ResetCell(400);  // ignored
  tracker.ResetCell(0);
  EXPECT_FALSE(tracker.AnyCellActive());
  EXPECT_EQ(tracker.AnyActive, 0);
}

// CurrentRate counts the cell's strikes of the last 60 s, measured across midnight.
TEST_F(StormCellTest, CurrentRateCountsTheLastMinuteAcrossMidnight) {
  At(86370);  // 23:59:30
  OpenCandidate(100, 50);
  At(20);  // 00:00:20
  ASSERT_EQ(Strike(100, 50), 0);
  // The opening strike at 86370 is 50 s before 00:00:20, so both strikes count.
  EXPECT_EQ(Cell(0).CurrentRate, 2);
  EXPECT_EQ(Cell(0).StrikeTimes[0], 86370u);
  At(100);  // 00:01:40
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_EQ(Cell(0).CurrentRate, 1);  // 00:00:20 is 80 s old
  EXPECT_EQ(Cell(0).StrikeTimes[0], 0u);
  EXPECT_EQ(Cell(0).PeakRate, 2);

  FakeClock c2;
  FakeTrackerHost h2;
  TStormCell t(1, c2, h2);
  double d = 50;
  double far = 900;
  // Mode 1: 23:59:10 to 00:00:20 is 70 s, so the opening strike drops out and its StrikeTimes
  // entry reads 0.
  ASSERT_TRUE(t.NewCell(100, d, 86350, 2026, 1, 1, 0));  // 23:59:10
  ASSERT_TRUE(t.NewCell(280, far, 86350, 2026, 1, 1, 0));
  d = 50;
  ASSERT_EQ(t.AssignStrike(100, d, 20, 0), 0);
  EXPECT_EQ(t.Cells[0].CurrentRate, 1);
  EXPECT_EQ(t.Cells[0].StrikeTimes[0], 0u);
}

// Each strike takes a rate sample when one is due, every 30 s, into a history of 20. Trend
// compares the samples: 3 rising, 1 falling, 2 level.
TEST_F(StormCellTest, PeakRateAndTrendFollowTheSamples) {
  const uint32_t base = 30000;
  At(base);
  OpenCandidate(100, 50);
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_EQ(Cell(0).Trend, 2);  // the first sample sees only equal zero entries
  EXPECT_EQ(Cell(0).RateHistoryCount, 20);
  // The next sample falls due 30 s after this one.
  EXPECT_EQ(Cell(0).NextRateSample, base + 30);
  // Rising: i strikes in the i-th half minute.
  uint32_t t = base;
  // Each half-minute step brings one more strike than the last, so every sample is higher than the
  // one before.
  for (int i = 1; i <= 20; ++i) {
    t += 30;
    At(t);
    for (int k = 0; k < i; ++k) ASSERT_EQ(Strike(100, 50), 0);
  }
  EXPECT_EQ(Cell(0).Trend, 3);
  EXPECT_EQ(Cell(0).PeakRate, 20 + 19 + 18);  // the strikes of the last 60 s, both ends included
  // Falling counts from 20 down to 1 turn the trend down; the peak reached on the way stays.
  for (int i = 20; i >= 1; --i) {
    t += 30;
    At(t);
    for (int k = 0; k < i; ++k) ASSERT_EQ(Strike(100, 50), 0);
  }
  EXPECT_EQ(Cell(0).Trend, 1);
  EXPECT_EQ(Cell(0).PeakRate, 20 + 20 + 19);
  EXPECT_LT(Cell(0).CurrentRate, Cell(0).PeakRate);
}

// Due times wrap at midnight; before midnight a wrapped due time lies ahead, not behind.
TEST_F(StormCellTest, RateSampleIsNotTakenOnEveryStrikeBeforeMidnight) {
  At(86390);
  OpenCandidate(100, 50);
  ASSERT_EQ(Strike(100, 50), 0);  // first sample
  // 86390 + 30 wraps to 20.
  ASSERT_EQ(Cell(0).NextRateSample, 20u);
  const int32_t last = Cell(0).RateHistory[19];
  At(86395);
  ASSERT_EQ(Strike(100, 50), 0);
  At(86399);
  ASSERT_EQ(Strike(100, 50), 0);
  // At 86395, 86399 and 10 the due time 20 is still ahead, so no sample is taken and
  // RateHistory[19] keeps its value.
  At(10);
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_EQ(Cell(0).NextRateSample, 20u);
  EXPECT_EQ(Cell(0).RateHistory[19], last);
  // At 20 the sample is taken. It counts the six strikes from 86390 onward, and the next sample
  // falls due at 50.
  At(20);
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_EQ(Cell(0).NextRateSample, 50u);
  EXPECT_EQ(Cell(0).RateHistory[19], 6);  // 23:59:50 .. 00:00:20
}

// A confirmed cell clears its distance history once more than 800 s pass without a strike; the
// time the clearing falls due wraps at midnight.
TEST_F(StormCellTest, DistanceHistoryIsNotClearedOnEveryStrikeBeforeMidnight) {
  At(85000);
  OpenCandidate(100, 50);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Strike(100, 50), 0);
  ASSERT_FALSE(Cell(0).Tentative);
  At(85700);
  ASSERT_EQ(Strike(100, 50), 0);
  ASSERT_EQ(Cell(0).HistoryResetTime, 800u);  // stored wrapped, as the time after which it clears
  At(85750);
  ASSERT_EQ(Strike(100, 50), 0);
  // The strike at 85750 leaves the history in place, because before midnight the wrapped reset
  // time counts as ahead.
  EXPECT_NE(Cell(0).DistanceHistoryHead, 0);
  EXPECT_DOUBLE_EQ(Cell(0).DistanceHistory[0], 50.0);
  At(800);
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_NE(Cell(0).DistanceHistoryHead, 0);
  // 1700 is 900 s after the strike at 800, so the history clears and the next reset falls due at
  // 1700 + 800 = 2500.
  At(1700);  // more than 800 s without a strike: cleared
  ASSERT_EQ(Strike(100, 50), 0);
  EXPECT_EQ(Cell(0).DistanceHistoryHead, 0);
  EXPECT_DOUBLE_EQ(Cell(0).DistanceHistory[0], 0.0);
  EXPECT_EQ(Cell(0).HistoryResetTime, 2500u);
}

// Fills all 400 slots, slot i at bearing 0.9 i and distance 50 + i.
TEST_F(StormCellTest, FullTableRefusesNewCellsAndSearchesOnlyTheFirstFiveSlots) {
  for (int i = 0; i < 400; ++i) Open(i * 0.9, 50 + i);
  EXPECT_EQ(tracker.ScanLimit, 399);
  double d = 50;
  // A refused cell leaves the caller's distance unchanged and drops ScanLimit to 5.
  EXPECT_FALSE(tracker.NewCell(100, d, 0, 2026, 1, 1, 0));
  EXPECT_DOUBLE_EQ(d, 50.0);
  EXPECT_EQ(tracker.ScanLimit, 5);
  EXPECT_EQ(Strike(200, 50 + 222), -1);  // slot 222 matches well but lies beyond the scan limit
  // Slot 3, at 2.7/53, lies within the shortened search.
  EXPECT_EQ(Strike(3.0, 53), 3);
  tracker.ResetCell(7);
  d = 50;
  EXPECT_TRUE(tracker.NewCell(100, d, 0, 2026, 1, 1, 0));
  // The new cell takes freed slot 7, and ScanLimit moves to that slot.
  EXPECT_EQ(tracker.ScanLimit, 7);
  EXPECT_TRUE(Cell(7).Active);
}

// Saving writes the parameter block to ctrparam/cpd.1 under the host's home folder, 304 bytes with
// each value stored low byte first.
TEST(StormCellFile, SavedParameterBlockHoldsTheConstructedBytes) {
  FakeClock clock;
  FakeTrackerHost host;
  std::filesystem::path home = zvtest::MakeTempDir("cpd");
  std::filesystem::create_directories(home / "ctrparam");
  host.homeDir = home.string();
  TStormCell t(0, clock, host);
  ASSERT_TRUE(t.SaveControlParameters());
  std::string bytes = zvtest::ReadFileBytes(home / "ctrparam" / "cpd.1");
  ASSERT_EQ(bytes.size(), 304u);
  // Builds a 32-bit value from four bytes, lowest address least significant.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  };
  // A double is read as two such words, the low word first, and its bits copied into place.
  auto f64 = [&](size_t at) {
    uint64_t v = static_cast<uint64_t>(u32(at + 4)) << 32 | u32(at);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  };
  auto f32 = [&](size_t at) {
    uint32_t v = u32(at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  };
  // Alongside other stored words, the block holds the defaults checked at construction: 400 cells,
  // history lengths 30 and 20, PresetFactor 8, thresholds 75, 65 and 30, tuning values 4.6 and
  // 3.5.
  EXPECT_EQ(u32(0), 660008u);
  EXPECT_EQ(u32(4), 400u);
  EXPECT_EQ(u32(8), 30u);
  EXPECT_EQ(u32(12), 20u);
  EXPECT_EQ(u32(16), 1200u);
  EXPECT_EQ(u32(20), 30u);
  EXPECT_EQ(u32(24), 1000u);
  EXPECT_EQ(u32(28), 15u);
  EXPECT_EQ(u32(44), 300u);
  EXPECT_DOUBLE_EQ(f64(48), 0.01);
  EXPECT_DOUBLE_EQ(f64(136), 0.3);
  EXPECT_EQ(f32(144), 8.0f);
  EXPECT_EQ(u32(148), 300u);
  EXPECT_EQ(u32(152), 150u);
  EXPECT_EQ(u32(156), 0u);
  EXPECT_DOUBLE_EQ(f64(160), 1.5);
  EXPECT_DOUBLE_EQ(f64(176), 5.0);
  // One byte of 1 is followed by seven zero bytes before the next double.
  EXPECT_EQ(bytes[184], 1);
  for (size_t i = 185; i < 192; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_DOUBLE_EQ(f64(192), 375.0);
  EXPECT_DOUBLE_EQ(f64(200), 4.6);
  EXPECT_EQ(u32(208), 20u);
  EXPECT_EQ(u32(212), 10u);
  EXPECT_EQ(static_cast<int32_t>(u32(228)), -25);
  EXPECT_EQ(f32(232), 75.0f);
  EXPECT_EQ(f32(236), 65.0f);
  EXPECT_EQ(u32(240), 30u);
  EXPECT_EQ(u32(248), 75u);
  for (size_t at = 252; at < 292; at += 4) EXPECT_EQ(u32(at), 0u) << at;
  EXPECT_EQ(f32(292), 3.5f);
  EXPECT_EQ(u32(296), 430005u);
  EXPECT_EQ(u32(300), 0u);
}

// The file path falls back to the current folder when ctrparam is absent, and finding the path
// creates nothing.
TEST(StormCellFile, SaveFailureIsReportedAndTheFolderIsNotCreated) {
  FakeClock clock;
  FakeTrackerHost host;
  std::filesystem::path home = zvtest::MakeTempDir("cpd");
  // Without "ctrparam" the file would go to the current folder; nothing is created here.
  EXPECT_EQ(TStormCell::ControlParameterFile(home), std::filesystem::current_path() / "cpd.1");
  EXPECT_FALSE(std::filesystem::exists(home / "ctrparam"));
  // A folder in the file's place: the write fails and says so.
  std::filesystem::create_directories(home / "ctrparam" / "cpd.1");
  host.homeDir = home.string();
  TStormCell t(0, clock, host);
  // Cleared so that the construction log line is not counted.
  host.log.clear();
  EXPECT_FALSE(t.SaveControlParameters());
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.log[0], "DYN/Couldn't save control parameters");
}

}  // namespace
