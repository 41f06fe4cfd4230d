#include <gtest/gtest.h>

#include "core/rate_counter.h"
#include "platform/clock.h"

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

}  // namespace
