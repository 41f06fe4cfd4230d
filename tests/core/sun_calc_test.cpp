#include "core/sun_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "tests/core/state_fixture.h"

namespace {

SunCalc MakeSun(const FakeClock& clock, bool dst = false) {
  return SunCalc(clock, [dst] { return dst; });
}

double Minutes(double hours) { return hours * 60.0; }

TEST(SunCalc, DayNumberStartsAtNoonOfTheFirstOf2000) { EXPECT_EQ(SunCalc::DayNumber(2000, 1, 1, 12.0), 0.0); }

TEST(SunCalc, SunriseAndSunsetMatchKnownValues) {
  FakeClock clock;
  struct Case {
    double lat, lon, utc;
    int y, m, d;
    double rise, set;  // local standard time, hours
    double toleranceMinutes;
  } cases[] = {
      {50.0, 10.0, 1.0, 2024, 6, 21, 4.199, 20.532, 0.2},
      {50.0, 10.0, 1.0, 2024, 12, 21, 8.288, 16.322, 0.2},
      // 52.5 N 13.4 E against almanac times, which are rounded to the minute and use a standard refraction.
      {52.5, 13.4, 1.0, 2024, 6, 21, 3 + 43 / 60.0, 20 + 33 / 60.0, 2.0},
      {52.5, 13.4, 1.0, 2024, 12, 21, 8 + 15 / 60.0, 15 + 54 / 60.0, 2.0},
  };
  for (const Case& c : cases) {
    SunCalc sun = MakeSun(clock);
    double rise, set;
    sun.SunriseSunset(c.lat, c.lon, c.utc, rise, set, c.y, c.m, c.d, true);
    EXPECT_NEAR(Minutes(rise), Minutes(c.rise), c.toleranceMinutes) << c.lat << " " << c.m;
    EXPECT_NEAR(Minutes(set), Minutes(c.set), c.toleranceMinutes) << c.lat << " " << c.m;
    EXPECT_FALSE(sun.DstApplied);
  }
  SunCalc sun = MakeSun(clock);
  double rise, set;
  sun.SunriseSunset(50.0, 10.0, 1.0, rise, set, 2024, 6, 21, true);
  EXPECT_NEAR(sun.LastEquationOfTime, 1.93, 0.05);
}

TEST(SunCalc, DaylightSavingComesFromTheZoneLiveAndFromTheOverrideInAReplay) {
  FakeClock clock(LocalTime{2024, 6, 21, 12, 0, 0, 0});
  SunCalc live = MakeSun(clock, true);
  live.Compute(12 * 3600, 50.0, 10.0, 1.0, "");
  EXPECT_NEAR(live.SunriseHour, 5.199, 0.01);
  EXPECT_TRUE(live.DstApplied);

  SunCalc replay = MakeSun(clock, true);
  replay.Compute(12 * 3600, 50.0, 10.0, 1.0, "2024-06-21 12:00:00");  // override 0: the zone decides
  EXPECT_NEAR(replay.SunriseHour, 5.199, 0.01);
  SunCalc forced = MakeSun(clock, false);
  forced.SetDstOverride(1);
  forced.Compute(12 * 3600, 50.0, 10.0, 1.0, "2024-06-21 12:00:00");
  EXPECT_NEAR(forced.SunriseHour, 5.199, 0.01);
  forced.Compute(12 * 3600, 50.0, 10.0, 1.0, "");  // live: the override has no effect
  EXPECT_NEAR(forced.SunriseHour, 4.199, 0.01);
  // A date text that does not convert takes today's date.
  SunCalc bad = MakeSun(clock);
  bad.Compute(12 * 3600, 50.0, 10.0, 1.0, "not a date");
  EXPECT_NEAR(bad.SunriseHour, 4.199, 0.01);
}

TEST(SunCalc, TimesStayWithinTheDayForAStationAtUtcPlusThirteen) {
  // Apia: near the September equinox the raw sums lie more than a day out.
  FakeClock clock(LocalTime{2026, 9, 21, 2, 0, 0, 0});
  for (int day : {20, 21, 22, 23}) {
    SunCalc sun = MakeSun(clock);
    double rise, set;
    sun.SunriseSunset(-13.83, -171.75, 13.0, rise, set, 2026, 9, day, true);
    EXPECT_GE(rise, 0.0) << day;
    EXPECT_LT(rise, 24.0) << day;
    EXPECT_GE(set, 0.0) << day;
    EXPECT_LT(set, 24.0) << day;
    EXPECT_NEAR(set - rise, 12.1, 0.3) << day;  // an equinox day
  }
  SunCalc sun = MakeSun(clock);
  EXPECT_TRUE(sun.Compute(2 * 3600, -13.83, -171.75, 13.0, "")) << "two in the morning is night";
  EXPECT_FALSE(sun.Compute(12 * 3600, -13.83, -171.75, 13.0, ""));
}

TEST(SunCalc, IrishWinterIsNotDaylightSaving) {
  // The zone data marks Irish winter time as the "daylight" half of the year; the clock there is at
  // the zone's standard offset all the same.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "Europe/Dublin", 1);
  tzset();
  EXPECT_FALSE(LocalDaylightSavingAt(1796169600));  // 2026-12-01
  EXPECT_TRUE(LocalDaylightSavingAt(1783000000));   // 2026-07-02
  EXPECT_EQ(LocalStandardUtcOffsetHours(), 0.0);
  setenv("TZ", "America/New_York", 1);
  tzset();
  EXPECT_FALSE(LocalDaylightSavingAt(1796169600));
  EXPECT_TRUE(LocalDaylightSavingAt(1783000000));
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(SunCalc, EquatorOrPrimeMeridianKeepsTheFixedDay) {
  FakeClock clock(LocalTime{2024, 6, 21, 12, 0, 0, 0});
  SunCalc sun = MakeSun(clock, true);
  EXPECT_FALSE(sun.Compute(12 * 3600, 0.0, 10.0, 1.0, ""));
  EXPECT_EQ(sun.SunriseHour, 7.0);
  EXPECT_EQ(sun.SunsetHour, 20.0);
  EXPECT_FALSE(sun.DstApplied);
  EXPECT_TRUE(sun.Compute(20 * 3600, 50.0, 0.0, 1.0, ""));   // exactly at sunset: night
  EXPECT_FALSE(sun.Compute(7 * 3600, 50.0, 0.0, 1.0, ""));   // exactly at sunrise: day
  EXPECT_TRUE(sun.Compute(6 * 3600, 50.0, 0.0, 1.0, ""));
}

TEST(SunCalc, PolarDaysAndNightsAndTheSummerHalfYear) {
  struct Case {
    double lat;
    int m, d;
    bool night;
  } cases[] = {
      {75.0, 6, 21, false}, {75.0, 12, 21, true}, {-75.0, 6, 21, true}, {-75.0, 12, 21, false},
      {89.0, 3, 20, false}, {89.0, 9, 21, false}, {89.0, 3, 19, true},  {89.0, 9, 22, true},
  };
  for (const Case& c : cases) {
    FakeClock clock(LocalTime{2024, c.m, c.d, 12, 0, 0, 0});
    SunCalc sun = MakeSun(clock);
    double rise, set;
    sun.SunriseSunset(c.lat, 10.0, 1.0, rise, set, 2024, c.m, c.d, true);
    if (std::abs(c.lat) < 80 || (c.m != 3 && c.m != 9)) {
      EXPECT_EQ(rise, c.night ? SunCalc::kNeverRises : SunCalc::kNeverSets) << c.lat << " " << c.m << "/" << c.d;
    } else if (rise == SunCalc::kNeverSets || rise == SunCalc::kNeverRises) {
      // Near the equinox the pole may still see a crossing; when it does not, the half-year rule decides.
      EXPECT_EQ(rise, c.night ? SunCalc::kNeverRises : SunCalc::kNeverSets) << c.m << "/" << c.d;
    }
    bool night = sun.Compute(12 * 3600, c.lat, 10.0, 1.0, "");
    if (std::abs(c.lat) < 80) {
      EXPECT_EQ(night, c.night);
      EXPECT_EQ(sun.SunriseHour, 0.0);
      EXPECT_EQ(sun.SunsetHour, 0.0);
    }
  }
}

TEST(SunCalc, TheHalfYearRuleDecidesWhenTheSunNeverCrosses) {
  FakeClock clock;
  SunCalc sun = MakeSun(clock);
  // Declination pushed far enough by the latitude that no date crosses the horizon: the rule alone decides.
  double rise, set;
  const struct {
    int m, d;
    double expected;
  } days[] = {{3, 19, SunCalc::kNeverRises}, {3, 20, SunCalc::kNeverSets}, {9, 21, SunCalc::kNeverSets},
              {9, 22, SunCalc::kNeverRises}};
  for (const auto& day : days) {
    for (double lat : {89.99, -89.99}) {
      sun.SunriseSunset(lat, 10.0, 0.0, rise, set, 2024, day.m, day.d, true);
      if (rise != SunCalc::kNeverSets && rise != SunCalc::kNeverRises) continue;  // crossed after all
      double expected = lat > 0 ? day.expected
                                : (day.expected == SunCalc::kNeverSets ? SunCalc::kNeverRises : SunCalc::kNeverSets);
      EXPECT_EQ(rise, expected) << lat << " " << day.m << "/" << day.d;
    }
  }
}

// A sun computed for a fixed rise and set, to check the factor's ramps.
SunCalc FixedDay(const FakeClock& clock, double rise, double set, double now, bool night) {
  SunCalc sun = MakeSun(clock);
  sun.SunriseHour = rise;
  sun.SunsetHour = set;
  sun.NowHour = now;
  sun.isNight = night;
  return sun;
}

TEST(NightFactor, RampsAfterSunriseAndSunset) {
  FakeClock clock;
  struct Case {
    double rise, set, now;
    bool night;
    double factor;
  } cases[] = {
      {6.0, 20.0, 20.25, true, 1.25},         // 15 minutes after sunset
      {6.0, 20.0, 6.0 + 10 / 60.0, false, 1.0 + (2.0 / 3.0) * 0.5},
      {6.0, 20.0, 20.0, true, 1.0},           // exactly at sunset
      {6.0, 20.0, 6.5, false, 1.0},           // half an hour after sunrise
      {6.0, 20.0, 12.0, false, 1.0},
      {6.0, 20.0, 2.0, true, 1.5},            // deep night
      {6.0, 20.0, 23.0, true, 1.5},
      {6.0, 23.5, 2.0, true, 1.0},            // sunset at 23:30: no night factor that day
      {0.0, 0.0, 12.0, true, 1.5},            // polar night
      {0.0, 0.0, 12.0, false, 1.0},           // polar day
      {2.0, 0.5, 1.0, true, 1.0},             // sunset after midnight: the day never counts as night
  };
  for (const Case& c : cases) {
    SunCalc sun = FixedDay(clock, c.rise, c.set, c.now, c.night);
    EXPECT_NEAR(NightFactorFor(sun, 1.5), c.factor, 1e-9) << c.rise << " " << c.set << " " << c.now;
  }
}

TEST(NightFactor, SunsetPastMidnightMakesNightRunFromSunsetToSunrise) {
  // 69 N in early July at UTC+2 with daylight saving: sunset computes past 24 h and wraps.
  FakeClock clock(LocalTime{2024, 7, 15, 12, 0, 0, 0});
  SunCalc sun = MakeSun(clock, true);
  double rise, set;
  sun.SunriseSunset(66.0, 10.0, 2.0, rise, set, 2024, 7, 15, true);
  ASSERT_LT(set, rise) << "the case needs a sunset that wrapped past midnight";
  double between = (set + rise) / 2.0;
  EXPECT_TRUE(sun.Compute(static_cast<uint32_t>(between * 3600), 66.0, 10.0, 2.0, ""));
  EXPECT_FALSE(sun.Compute(12 * 3600, 66.0, 10.0, 2.0, ""));
  EXPECT_EQ(NightFactorFor(sun, 2.0), 1.0);
}

TEST(NightFactor, StateUsesTheSettingsAndStaysOneWhenOff) {
  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  s.Latitude = 50.0;
  s.Longitude = 10.0;
  s.UTCOffset = 1.0;
  s.NightRangingFactor = 2.0;
  f.clock.Set(LocalTime{2024, 12, 21, 23, 0, 0, 0});
  s.SunCalculator = std::make_unique<SunCalc>(f.clock, [] { return false; });
  s.NightRangingEnabled = false;
  s.UpdateNightFactor();
  EXPECT_EQ(s.NightFactor(), 1.0);
  EXPECT_EQ(s.SunCalculator->NowHour, 0.0);  // no computation ran
  s.NightRangingEnabled = true;
  s.UpdateNightFactor();
  EXPECT_EQ(s.NightFactor(), 2.0);
  f.clock.SetTime(12, 0, 0);
  s.UpdateNightFactor();
  EXPECT_EQ(s.NightFactor(), 1.0);
  // The live factor follows the wall clock during a replay; the replay computes its own.
  s.Replaying = true;
  s.VirtualClock = 1 * 3600;
  s.UpdateNightFactor();
  EXPECT_EQ(s.NightFactor(), 1.0);
}

TEST(NightFactor, NonFiniteSunTimesFallBackToTheFixedDay) {
  FakeClock clock(LocalTime{2024, 6, 21, 12, 0, 0, 0});
  SunCalc sun = MakeSun(clock);
  sun.Compute(12 * 3600, 50.0, 10.0, std::nan(""), "");
  EXPECT_EQ(sun.SunriseHour, 7.0);
  EXPECT_EQ(sun.SunsetHour, 20.0);
  EXPECT_FALSE(sun.isNight);
}

}  // namespace
