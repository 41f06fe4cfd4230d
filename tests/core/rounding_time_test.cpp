/*
 * Checks the saturating number conversions and the time-of-day helpers, all driven by a FakeClock.
 * RoundToInt rounds halves away from zero and TruncToInt cuts toward zero; both give 0 for NaN and
 * clamp to the int32 limits. The time helpers read a stamp later than the clock as yesterday's, so
 * differences wrap round a day of 86400 seconds. Strike ages count back across month, leap-day and
 * year ends, and give 0 for impossible or future dates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/rounding.h"
#include "core/time_helpers.h"
#include "platform/clock.h"

namespace {

// 0.49999999999999994 is the largest double below 0.5 and must give 0; adding 0.5 and flooring
// would give 1, since that sum rounds up to 1.0.
TEST(RoundToInt, RoundsHalfAwayFromZero) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {0.0, 0},   {2.5, 3},         {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {-0.4999, 0}, {0.5, 1},
      {1e-12, 0}, {0.49999999999999994, 0},     {-1.5, -2},  {1.0, 1},   {-7.49, -7},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(RoundToInt, NanGivesZeroAndLimitsSaturate) {
  EXPECT_EQ(RoundToInt(std::nan("")), 0);
  EXPECT_EQ(RoundToInt(1e20), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundToInt(-1e20), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundToInt(std::numeric_limits<double>::infinity()), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(TruncToInt(-2.9), -2);
  EXPECT_EQ(TruncToInt(std::nan("")), 0);
  EXPECT_EQ(TruncToInt(-1e30), std::numeric_limits<int32_t>::min());
}

// Field order is year, month, day, hour, minute, second, millisecond; the milliseconds default to
// 0.
LocalTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) { return LocalTime{y, mo, d, h, mi, s, ms}; }

TEST(TimeHelpers, TimeOfDayAndWrapAtMidnight) {
  FakeClock clock(At(2026, 7, 4, 0, 0, 0, 100));
  // At 00:00:00.100 the seconds form gives 0 and the millisecond form gives 100.
  EXPECT_EQ(TimeOfDay(clock, false), 0u);
  EXPECT_EQ(TimeOfDay(clock, true), 100u);
  EXPECT_EQ(MillisecondsSince(clock, 0), 100u);
  // A stamp 10 s after now is taken as yesterday's.
  clock.SetTime(12, 0, 0);
  // Now is 43200 s. Stamp 43210 is 10 s ahead, so the age wraps to 86400 - 10 = 86390, while 43190
  // is a plain 10 s back.
  EXPECT_EQ(SecondsSince(clock, 43210), 86390u);
  EXPECT_EQ(SecondsSince(clock, 43190), 10u);
  // The first argument is the later time: 86400 - 86390 + 10 = 20 across midnight, and 500 - 100 =
  // 400 without.
  EXPECT_EQ(SecondsBetween(10, 86390), 20u);
  EXPECT_EQ(SecondsBetween(500, 100), 400u);
  clock.SetTime(0, 0, 0, 50);
  // 50 ms after midnight, against a stamp 10 ms before it: 86400000 - 86399990 + 50 = 60.
  EXPECT_EQ(MillisecondsSince(clock, 86399990), 60u);
}

TEST(TimeHelpers, SplitSecondsOfDayIsNotLimitedTo23Hours) {
  uint16_t h, m, s;
  // 90061 = 25 x 3600 + 61, so the hours are not reduced modulo 24.
  SplitSecondsOfDay(90061, h, m, s);
  EXPECT_EQ(h, 25);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s, 1);
}

// First case: 23:00 on 31 January is 3600 s before midnight, plus the 3600 s of 1 February, giving
// 7200. The leap-day case gives 3600 + 1800 = 5400 the same way.
TEST(TimeHelpers, StrikeAgeAcrossMonthLeapDayAndYearEnd) {
  struct Case {
    LocalTime now;
    uint32_t stamp;
    int day, month, year;
    uint32_t age;
  } cases[] = {
      {At(2026, 2, 1, 1, 0, 0), 82800, 31, 1, 2026, 7200},
      {At(2024, 3, 1, 0, 30, 0), 82800, 29, 2, 2024, 5400},
      {At(2026, 1, 1, 2, 0, 0), 79200, 31, 12, 2025, 14400},
      {At(2100, 3, 1, 0, 0, 0), 0, 28, 2, 2100, 86400},  // 2100 is not a leap year
      {At(2026, 7, 4, 12, 0, 0), 43000, 4, 7, 2026, 200},
      {At(2026, 7, 4, 12, 0, 0), 43210, 4, 7, 2026, 0},  // same day, later stamp: the clock went back
  };
  for (const Case& c : cases) {
    FakeClock clock(c.now);
    EXPECT_EQ(StrikeAgeSeconds(clock, c.stamp, c.day, c.month, c.year), c.age)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(TimeHelpers, StrikeAgeOfImpossibleOrFutureDatesIsZero) {
  FakeClock clock(At(2026, 7, 4, 12, 0, 0));
  EXPECT_EQ(StrikeAgeSeconds(clock, 100, 5, 7, 2026), 0u);    // tomorrow
  EXPECT_EQ(StrikeAgeSeconds(clock, 100, 1, 13, 2026), 0u);   // month out of range
  EXPECT_EQ(StrikeAgeSeconds(clock, 100, 0, 6, 2026), 0u);    // day out of range
  EXPECT_EQ(StrikeAgeSeconds(clock, 100, 31, 6, 2026), 0u);   // June has 30 days
  EXPECT_EQ(StrikeAgeSeconds(clock, 100, -5, -1, -30000), 0u);
}

// 570 ms from 23:59:59.900 lands at 00:00:00.470 on 1 January. TickCount57 moves one step per 57
// ms, so it advances exactly 10.
TEST(TimeHelpers, FakeClockCrossesMidnightAndTicksStayMonotonic) {
  FakeClock clock(At(2024, 12, 31, 23, 59, 59, 900));
  uint32_t before = TickCount57(clock);
  clock.AdvanceMs(57 * 10);
  LocalTime t = clock.Now();
  EXPECT_EQ(t.year, 2025);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(TimeOfDay(clock, true), 470u);
  EXPECT_EQ(TickCount57(clock) - before, 10u);
  clock.StepWallClockMs(-3600 * 1000);  // the wall clock steps back, the tick does not
  EXPECT_EQ(clock.Now().day, 31);
  EXPECT_EQ(TickCount57(clock) - before, 10u);
}

}  // namespace
