#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/rate_counter.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "tests/core/state_fixture.h"

namespace {

constexpr int64_t kBucketMs = 52 * 57;  // 2964 ms

TEST(StrikeRateCounterTest, EventsStayInTheWindowForTwentyOneBuckets) {
  FakeClock clock;
  RateCounter counter(clock);
  counter.Init(1);
  EXPECT_EQ(counter.BucketTicks, 52u);
  for (int i = 0; i < 5; ++i) counter.Count();
  EXPECT_EQ(counter.Rate(), 5u);

  // 61 s later the bucket of the events is still the oldest of the 21 (20 rolls of 2.964 s = 59.3 s).
  clock.AdvanceMs(61000);
  EXPECT_EQ(counter.Sum(), 5u);
  // One bucket further it rolls out.
  clock.AdvanceMs(kBucketMs);
  EXPECT_EQ(counter.Sum(), 0u);
}

TEST(StrikeRateCounterTest, ReadSeventySecondsLaterIsEmpty) {
  FakeClock clock;
  RateCounter counter(clock);
  for (int i = 0; i < 5; ++i) counter.Count();
  clock.AdvanceSeconds(70);
  EXPECT_EQ(counter.Rate(), 0u);
}

TEST(StrikeRateCounterTest, LongIdleRollsAtMostTheBucketsItHasAndKeepsCountingAfterwards) {
  FakeClock clock;
  RateCounter counter(clock);
  counter.Count();
  // Past the 32-bit tick's range: the 64-bit tick neither wraps nor rolls for days.
  clock.AdvanceMs(int64_t{57} * 0x100000000LL + 1234);
  counter.Count();
  counter.Count();
  EXPECT_EQ(counter.Sum(), 2u);
  clock.AdvanceMs(kBucketMs);
  counter.Count();
  EXPECT_EQ(counter.Rate(), 3u);
  EXPECT_LT(counter.CurrentBucket, RateCounter::kBuckets);
}

TEST(StrikeRateCounterTest, NewBucketsAreStampedWithTheMomentOfTheRoll) {
  FakeClock clock;
  RateCounter counter(clock);
  counter.Count();
  clock.AdvanceMs(78 * 57);  // one and a half buckets
  counter.Count();
  EXPECT_EQ(counter.CurrentBucket, 1);
  // 2.25 widths from the start but only 0.75 from the roll: no new bucket yet.
  clock.AdvanceMs(39 * 57);
  EXPECT_EQ(counter.Sum(), 2u);
  EXPECT_EQ(counter.CurrentBucket, 1);
  clock.AdvanceMs(13 * 57);
  EXPECT_EQ(counter.Sum(), 2u);
  EXPECT_EQ(counter.CurrentBucket, 2);
}

TEST(StrikeRateCounterTest, PeriodZeroIsTakenAsOne) {
  FakeClock clock;
  RateCounter counter(clock);
  counter.Init(0);
  counter.Count();
  clock.AdvanceMs(kBucketMs);
  EXPECT_EQ(counter.Rate(), 1u);
  counter.Init(2);
  EXPECT_EQ(counter.BucketTicks, 104u);
  counter.Count();
  counter.Count();
  counter.Count();
  EXPECT_EQ(counter.Rate(), 1u);
}

TEST(StrikeRateCounterTest, AGroupRollsEveryMemberAtTheMomentOfAnyCountOrRead) {
  FakeClock clock;
  RateCounter whole(clock), part(clock), other(clock);
  clock.AdvanceMs(57);
  part.Init(1);  // a tick later than the others: the first member sets the pace all the same
  RateCounterGroup group{&whole, &part, &other};
  whole.Count();
  part.Count();
  // One and a half buckets on, a count of a third member rolls all three once, to this moment.
  clock.AdvanceMs(78 * 57);
  other.Count();
  for (const RateCounter* c : {&whole, &part, &other}) {
    EXPECT_EQ(c->CurrentBucket, 1);
    EXPECT_EQ(c->Stamps[1], whole.Stamps[1]);
  }
  // A read of one member rolls the others too; the events of the first bucket leave both counters at
  // the same read, one width after the twentieth roll.
  clock.AdvanceMs(kBucketMs);
  EXPECT_EQ(other.Sum(), 1u);
  EXPECT_EQ(part.CurrentBucket, 2);
  clock.AdvanceMs(int64_t{18} * kBucketMs);
  EXPECT_EQ(whole.Sum(), 1u);
  EXPECT_EQ(part.Sum(), 1u);
  clock.AdvanceMs(kBucketMs);
  EXPECT_EQ(part.Sum(), 0u);
  EXPECT_EQ(whole.Sum(), 0u);
}

// The live strike road on the injected clock, with the time the window takes to plot a strike: the
// close and class rates it shows never pass its strike rate, through strikes and silences across every
// bucket edge.
class TimedPlotState : public ZarvaneState {
 public:
  TimedPlotState(FakeClock& clock, RegistryStore& registry) : ZarvaneState(clock, registry), fake_(clock) {}
  // Drawing a strike on a real screen takes a few milliseconds of the clock.
  void PlotNewestStrike(int32_t, int32_t, int32_t, int32_t, double) override { fake_.AdvanceMs(12); }

 private:
  FakeClock& fake_;
};

TEST(StrikeRateCounterTest, ShownCloseAndClassRatesNeverPassTheStrikeRate) {
  zvtest::StateFixture f;
  TimedPlotState state(f.clock, f.registry);
  state.InitHomeDir();
  state.SetConfigDefaults();
  state.CFG.DetectorType = 3;
  state.CFG.CloseAlarmRange = 50;
  state.NoiseRangingAssist = 0.0;
  state.AllocStrikeBuffer(2000);
  state.CreateTracker();
  // Captures as the analysis leaves them: a strong one from the south (5 km, close) and a weaker one
  // from the north-east (94 km).
  auto locate = [&](bool close, int strikeClass) {
    WaveformAnalysis& w = state.Analysis;
    w.PeakToPeakA = close ? 1000 : 300;
    w.PeakToPeakB = close ? 0 : 400;
    w.SignA = close ? 1 : -1;
    w.SignB = 1;
    w.StrikeType = static_cast<int16_t>(strikeClass / 2);
    w.Polarity = static_cast<int16_t>(strikeClass % 2);
    state.LocateStrike();
  };

  // Storms of several strengths and mixes, each followed by a silence long enough to empty the window.
  struct Phase {
    int seconds;
    unsigned perMille;       // chance of a strike on a main tick
    unsigned closePerMille;  // share of close strikes
  } phases[] = {{20, 200, 900}, {75, 0, 0}, {30, 60, 500}, {8, 400, 980}, {75, 0, 0},
                {40, 30, 200},  {5, 500, 1000}, {75, 0, 0}};
  std::mt19937 random(38);
  uint32_t peak = 0, peakClose = 0;
  int tick = 0;
  for (const Phase& p : phases) {
    for (int t = 0; t < p.seconds * 1000 / 15; ++t, ++tick) {
      if (random() % 1000 < p.perMille) locate(random() % 1000 < p.closePerMille, static_cast<int>(random() % 4));
      // The rate pass runs on every eleventh main tick; the graph feed reads the class rates with it.
      if (tick % 11 == 0) {
        state.UpdateRates();
        peak = std::max(peak, state.StrikeRate);
        peakClose = std::max(peakClose, state.CloseStrikeRate);
        ASSERT_LE(state.CloseStrikeRate, state.StrikeRate) << "main tick " << tick;
        for (int c = 0; c < 4; ++c) ASSERT_LE(state.ClassRateCounters[c].Rate(), state.StrikeRate) << "class " << c << ", main tick " << tick;
      }
      f.clock.AdvanceMs(15);
    }
  }
  EXPECT_GT(peak, 100u);
  EXPECT_GT(peakClose, 50u);
  EXPECT_EQ(state.StrikeRate, 0u) << "the last silence empties the window";
}

}  // namespace
