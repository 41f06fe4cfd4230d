#include <gtest/gtest.h>

#include "tests/core/strike_fixture.h"

namespace {

class StrikeEventsTest : public StrikeFixture {
 protected:
  StrikeEventsTest() {
    state_.AllocStrikeBuffer(100);
    state_.CFG.CloseAlarmRange = 50;
    state_.CFG.DetectorType = 3;
    state_.CFG.StrikeBeeps = 1;
    state_.CFG.StrikeBeepPitch = 40;
    state_.CFG.NoiseBeeps = 1;
    state_.CFG.NoiseBeepPitch = 20;
    state_.StrikeBeepRangeEnabled = false;
  }

  // A located strike as the location leaves it: stored, corrected, then announced.
  void Strike(int32_t km, double bearing, int16_t type, int16_t polarity) {
    ASSERT_TRUE(state_.StoreStrike(km, bearing, type, polarity));
    state_.OnStrikeEvent();
  }
};

TEST_F(StrikeEventsTest, StrikeIsCountedAnnouncedAndPlotted) {
  state_.PlotScale = 0.625;
  Strike(81, 123.7, 0, 1);  // 50.6 km after the scale: close
  EXPECT_EQ(state_.DayStrikeCount, 1u);
  EXPECT_EQ(state_.StrikeRateCounter.Rate(), 1u);
  EXPECT_EQ(state_.LastStrikeDistance, 50);
  EXPECT_EQ(state_.DayCloseCount, 1u);
  EXPECT_EQ(state_.CloseRateCounter.Rate(), 1u);
  EXPECT_EQ(state_.DayClassCounts[3], 1u);  // -CG
  EXPECT_EQ(state_.LastStrikeClass, 1);
  EXPECT_EQ(state_.ClassRateCounters[1].Rate(), 1u);
  EXPECT_EQ(state_.lamps, std::vector<int32_t>{0});
  ASSERT_EQ(state_.indicator.size(), 1u);
  EXPECT_EQ(state_.indicator[0], std::make_pair(123, 50));
  ASSERT_EQ(state_.beeps.size(), 1u);
  EXPECT_EQ(state_.beeps[0], std::make_pair(uint16_t{40}, false));
  ASSERT_EQ(state_.plots.size(), 1u);
  EXPECT_EQ(state_.plots[0].distance, 81);
  EXPECT_EQ(state_.plots[0].bucket, -1);
  EXPECT_EQ(state_.plots[0].slot, 0);
  EXPECT_EQ(state_.plots[0].marker, 9);
  EXPECT_EQ(state_.plots[0].bearing, 123.7);

  Strike(52, 10.0, 0, 1);  // 32.5 -> 32 km: close; 82 -> 51 km would not be
  Strike(82, 10.0, 0, 1);
  EXPECT_EQ(state_.DayCloseCount, 2u);
  EXPECT_EQ(state_.DayStrikeCount, 3u);
}

TEST_F(StrikeEventsTest, CloseRangeIsInclusive) {
  Strike(50, 10.0, 1, 0);
  Strike(51, 10.0, 1, 0);
  EXPECT_EQ(state_.DayCloseCount, 1u);
  EXPECT_EQ(state_.CloseRateCounter.Rate(), 1u);
}

TEST_F(StrikeEventsTest, DayClassCountsKeepTheirOwnOrder) {
  struct Case {
    int16_t type, polarity;
    int dayIndex;
    int strikeClass;
  } cases[] = {{0, 0, 2, 0}, {0, 1, 3, 1}, {1, 0, 0, 2}, {1, 1, 1, 3}};
  for (const Case& c : cases) {
    uint32_t before[4];
    std::copy(std::begin(state_.DayClassCounts), std::end(state_.DayClassCounts), before);
    Strike(300, 45.0, c.type, c.polarity);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(state_.DayClassCounts[i], before[i] + (i == c.dayIndex ? 1u : 0u)) << c.type << c.polarity;
    }
    EXPECT_EQ(state_.LastStrikeClass, c.strikeClass);
    EXPECT_EQ(state_.ClassRateCounters[c.strikeClass].Rate(), 1u);
  }
}

TEST_F(StrikeEventsTest, NoClassRateExceedsTheTotalRate) {
  state_.ClassRateCounters[2].Count();
  state_.ClassRateCounters[2].Count();
  Strike(300, 45.0, 1, 0);  // total 1, +IC already 2: skipped
  EXPECT_EQ(state_.ClassRateCounters[2].Rate(), 2u);
  Strike(300, 45.0, 1, 0);  // total 2, still not above: skipped
  Strike(300, 45.0, 1, 0);  // total 3 > 2: counted
  EXPECT_EQ(state_.ClassRateCounters[2].Rate(), 3u);
  EXPECT_EQ(state_.DayClassCounts[0], 3u);
}

TEST_F(StrikeEventsTest, StrikesWithoutAValidClassAreCountedButIndexNothing) {
  // A serial strike: no class counts at all, the rest as usual.
  state_.CFG.DetectorType = 2;
  Strike(40, 90.0, -1, -1);
  // A damaged class from a record of any other detector is skipped the same way.
  state_.CFG.DetectorType = 3;
  Strike(40, 90.0, 7, -3);
  EXPECT_EQ(state_.DayStrikeCount, 2u);
  EXPECT_EQ(state_.DayCloseCount, 2u);
  EXPECT_EQ(state_.StrikeRateCounter.Rate(), 2u);
  for (uint32_t n : state_.DayClassCounts) EXPECT_EQ(n, 0u);
  for (RateCounter& c : state_.ClassRateCounters) EXPECT_EQ(c.Rate(), 0u);
  EXPECT_EQ(state_.lamps.size(), 2u);

  // A serial strike of a known class still leaves the class counts alone.
  state_.CFG.DetectorType = 2;
  Strike(40, 90.0, 0, 1);
  for (uint32_t n : state_.DayClassCounts) EXPECT_EQ(n, 0u);
}

TEST_F(StrikeEventsTest, BeepRangeIsExclusive) {
  state_.StrikeBeepRangeEnabled = true;
  state_.StrikeBeepRange = 400;
  Strike(399, 45.0, 0, 1);
  Strike(400, 45.0, 0, 1);
  EXPECT_EQ(state_.beeps.size(), 1u);
  state_.CFG.StrikeBeeps = 0;
  Strike(10, 45.0, 0, 1);
  EXPECT_EQ(state_.beeps.size(), 1u);
  EXPECT_EQ(state_.plots.size(), 3u);
}

TEST_F(StrikeEventsTest, PlotFiltersAndNewStrikeMarker) {
  state_.CFG.NewStrikeFlag = 1;
  Strike(100, 45.0, 1, 0);
  ASSERT_EQ(state_.plots.size(), 1u);
  EXPECT_EQ(state_.plots.back().marker, 1);

  state_.CFG.IgnoreUncorrelated = 1;
  ASSERT_TRUE(state_.StoreStrike(100, 45.0, 0, 1));
  state_.StrikeCorrelated[static_cast<size_t>(state_.LastStrikeIndex())] = 0;
  state_.OnStrikeEvent();
  EXPECT_EQ(state_.plots.size(), 1u);
  state_.CFG.IgnoreUncorrelated = 0;

  state_.CGRanging = true;
  state_.PlotCGonly = true;
  Strike(101, 45.0, 1, 1);  // IC: hidden
  Strike(102, 45.0, 0, 0);  // +CG: shown
  state_.NegativeCGRanging = true;
  Strike(103, 45.0, 0, 0);  // +CG under negative-CG ranging: hidden
  Strike(104, 45.0, 0, 1);  // -CG: shown
  ASSERT_EQ(state_.plots.size(), 3u);
  EXPECT_EQ(state_.plots[1].marker, 0);
  // The sign hidden is the positive one: the negative strike is the one drawn.
  EXPECT_EQ(state_.plots[1].distance, 102);
  EXPECT_EQ(state_.plots[2].distance, 104);

  state_.CFG.DensityPlotEnabled = 1;
  Strike(100, 45.0, 0, 1);
  state_.CFG.DensityPlotEnabled = 0;
  state_.CFG.IgnoreAllStrikes = 1;
  Strike(100, 45.0, 0, 1);
  EXPECT_EQ(state_.plots.size(), 3u);
  EXPECT_EQ(state_.beeps.size(), 8u);
}

TEST_F(StrikeEventsTest, DuringAReplayLiveStrikesAreCountedQuietly) {
  state_.Replaying = true;
  Strike(30, 45.0, 0, 1);
  EXPECT_EQ(state_.DayStrikeCount, 1u);
  EXPECT_EQ(state_.DayCloseCount, 1u);
  EXPECT_EQ(state_.DayClassCounts[3], 1u);  // classed as on any other day
  EXPECT_TRUE(state_.beeps.empty());
  EXPECT_TRUE(state_.lamps.empty());
  EXPECT_TRUE(state_.indicator.empty());
  EXPECT_TRUE(state_.plots.empty());

  // The replay's own strikes beep (within the beep range of the replay record) and are never plotted.
  StrikeRecord replayed{};
  replayed.DistanceCorrected = 500;
  state_.replayNewest = &replayed;
  state_.StrikeBeepRangeEnabled = true;
  state_.BeepAndPlotNewest(true);
  EXPECT_TRUE(state_.beeps.empty());
  replayed.DistanceCorrected = 50;
  state_.BeepAndPlotNewest(true);
  EXPECT_EQ(state_.beeps.size(), 1u);
  EXPECT_TRUE(state_.plots.empty());
}

TEST_F(StrikeEventsTest, NoiseEvents) {
  state_.OnNoiseEvent(false);
  EXPECT_EQ(state_.DayNoiseCount, 1u);
  EXPECT_EQ(state_.NoiseRateCounter.Rate(), 1u);
  EXPECT_EQ(state_.lamps, std::vector<int32_t>{3});
  ASSERT_EQ(state_.beeps.size(), 1u);
  EXPECT_EQ(state_.beeps[0], std::make_pair(uint16_t{20}, true));
  ASSERT_FALSE(state_.IsStrikeRingEmpty());
  EXPECT_TRUE(IsNoiseRecord(state_.StrikeRing[static_cast<size_t>(state_.LastStrikeIndex())]));

  // Live noise during a replay: counted and stored, no beep, no lamp.
  state_.Replaying = true;
  state_.OnNoiseEvent(false);
  EXPECT_EQ(state_.DayNoiseCount, 2u);
  EXPECT_EQ(state_.StrikeRingHead, 2);
  EXPECT_EQ(state_.beeps.size(), 1u);
  EXPECT_EQ(state_.lamps.size(), 1u);
  // Replayed noise: only the beep.
  state_.OnNoiseEvent(true);
  EXPECT_EQ(state_.DayNoiseCount, 2u);
  EXPECT_EQ(state_.StrikeRingHead, 2);
  EXPECT_EQ(state_.beeps.size(), 2u);
  EXPECT_EQ(state_.NoiseRateCounter.Rate(), 2u);
}

}  // namespace
