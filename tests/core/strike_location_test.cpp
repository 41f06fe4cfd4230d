/*
 * Checks how LocateStrike turns an analysed capture's two peak-to-peak amplitudes and their signs
 * into a stored strike. The bearing comes from the signed components, and the range shrinks as the
 * amplitudes grow and is held at 1 km at the close end. The tests also cover the reflection turn,
 * correction by the ranging kernel and the tracker hook, and the class rules of the tracker feed.
 * Two ring look-backs follow: recent noise that cuts the range when NoiseRangingAssist is set, and
 * a return stroke that takes an earlier strike's distance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/rounding.h"
#include "core/strike_location.h"
#include "tests/core/strike_fixture.h"

namespace {

class StrikeLocationTest : public StrikeFixture {
 protected:
  StrikeLocationTest() {
    state_.AllocStrikeBuffer(50);
    // Noise assist is off unless a test sets it, so recent records cannot change the range.
    state_.NoiseRangingAssist = 0.0;
    state_.CFG.CloseAlarmRange = 30;
    state_.CFG.DetectorType = 3;
  }

  // An analysed capture as the waveform analysis leaves it.
  void Analysed(int32_t a, int32_t b, int32_t signA, int32_t signB, int16_t type = 1, int16_t polarity = 0,
                bool reflected = false) {
    // Writes only the analysis fields that LocateStrike reads.
    WaveformAnalysis& w = state_.Analysis;
    w.PeakToPeakA = a;
    w.PeakToPeakB = b;
    w.SignA = signA;
    w.SignB = signB;
    w.StrikeType = type;
    w.Polarity = polarity;
    w.Reflected = reflected;
  }

  // A capture of magnitude k arriving from the given bearing (east component SignB x b, north -SignA x a).
  void LocateFrom(double bearing, double k, int16_t type = 1, int16_t polarity = 0) {
    // For bearing 100 and magnitude 500: north is about -86.8 and east about 492.4, which gives a
    // = 87 with SignA +1 and b = 492 with SignB +1.
    double rad = bearing * M_PI / 180.0;
    double north = k * std::cos(rad), east = k * std::sin(rad);
    Analysed(RoundToInt(std::fabs(north)), RoundToInt(std::fabs(east)), north > 0 ? -1 : 1, east >= 0 ? 1 : -1, type,
             polarity);
    state_.LocateStrike();
  }

  const StrikeRecord& Newest() const { return state_.StrikeRing[static_cast<size_t>(state_.LastStrikeIndex())]; }
};

// u counts southward and v eastward. Due north is 360, never 0, and both components zero give -1.
TEST(StrikeBearingTest, CompassBearingOfTheComponents) {
  struct Case {
    double u, v, bearing;
  } cases[] = {
      {1, 1, 135},   {-1, 1, 45}, {-1, -1, 315}, {1, -1, 225}, {0, -3, 270}, {0, 3, 90},
      {-2, 0, 360},  {2, 0, 180}, {0, 0, -1},    {-1, std::tan(20 * M_PI / 180), 20},
  };
  for (const Case& c : cases) EXPECT_NEAR(BearingFromComponents(c.u, c.v), c.bearing, 1e-9) << c.u << "," << c.v;
}

// Magnitude 500 (300/400) gives 94 km, 100 gives 526 and 50 gives 837. Rows marked 0 check only
// the bearing.
TEST_F(StrikeLocationTest, RangeAndBearingOfCaptures) {
  struct Case {
    int32_t a, b, signA, signB;
    int32_t km;
    double bearing;
  } cases[] = {
      {300, 400, -1, 1, 94, 53.130},  {60, 80, -1, 1, 526, 53.130},  {30, 40, -1, 1, 837, 53.130},
      {1000, 0, 1, 1, 5, 180.0},      {400, 400, 1, 1, 0, 135.0},    {300, 300, 1, 1, 0, 135.0},
      {200, 200, 1, 1, 0, 135.0},     {200, 200, -1, 1, 0, 45.0},    {200, 200, 1, -1, 0, 225.0},
      {300, 0, -1, 1, 0, 360.0},      {0, 300, 1, 1, 0, 90.0},
  };
  for (const Case& c : cases) {
    Analysed(c.a, c.b, c.signA, c.signB);
    int32_t head = state_.StrikeRingHead;
    state_.LocateStrike();
    ASSERT_EQ(state_.StrikeRingHead, head + 1) << c.a << "," << c.b;
    EXPECT_NEAR(Newest().BearingMeasured, c.bearing, 1e-3) << c.a << "," << c.b;
    if (c.km > 0) {
      EXPECT_EQ(Newest().DistanceMeasured, c.km) << c.a << "," << c.b;
    }
    EXPECT_EQ(Newest().DistanceCorrected, Newest().DistanceMeasured);
  }
  // Every capture is stored and counted, whatever its range.
  EXPECT_EQ(state_.DayStrikeCount, std::size(cases));
}

// With PhaseErrorCheck on, a reflected capture's bearing is turned by 180 degrees, so 200 measured
// becomes 20.
TEST_F(StrikeLocationTest, ReflectionInverterTurnsTheBearingHalfway) {
  state_.PhaseErrorCheck = true;
  Analysed(1000, RoundToInt(1000 * std::tan(20 * M_PI / 180)), 1, -1, 1, 0, true);  // 200 degrees measured
  state_.LocateStrike();
  EXPECT_NEAR(Newest().BearingMeasured, 20.0, 0.01);
  // Due south reflected is due north, which is 360, never 0.
  Analysed(300, 0, 1, 1, 1, 0, true);
  state_.LocateStrike();
  EXPECT_EQ(Newest().BearingMeasured, 360.0);
  // With the check off, the reflected flag leaves the bearing as measured.
  state_.PhaseErrorCheck = false;
  Analysed(300, 0, 1, 1, 1, 0, true);
  state_.LocateStrike();
  EXPECT_EQ(Newest().BearingMeasured, 180.0);
}

// Captures that would round to 0 km, or are too strong to range, are stored at 1 km, and the
// close-strike count includes each of them.
TEST_F(StrikeLocationTest, ClosestStrikesAreHeldAtOneKilometre) {
  // Each would round to 0 km; the last is too strong to range at all.
  struct Case {
    int32_t a, b;
  } cases[] = {{1100, 0}, {780, 780}, {1000, 1000}, {30000, 30000}};
  for (const Case& c : cases) {
    Analysed(c.a, c.b, 1, 1, 0, 1);
    state_.LocateStrike();
  }
  ASSERT_EQ(state_.StrikeRingHead, static_cast<int32_t>(std::size(cases)));
  for (int32_t i = 0; i < state_.StrikeRingHead; ++i) {
    const StrikeRecord& r = state_.StrikeRing[static_cast<size_t>(i)];
    EXPECT_EQ(r.DistanceMeasured, 1) << i;
    EXPECT_EQ(r.DistanceCorrected, 1) << i;
  }
  // The tracker, the plot and the close-strike rule all see 1 km.
  ASSERT_EQ(state_.feeds.size(), std::size(cases));
  EXPECT_NEAR(state_.feeds[0].distance, 1.0, 1e-6);
  ASSERT_EQ(state_.plots.size(), std::size(cases));
  EXPECT_EQ(state_.plots[0].distance, 1);
  EXPECT_EQ(state_.DayStrikeCount, std::size(cases));
  EXPECT_EQ(state_.DayCloseCount, std::size(cases));
  // The store itself still refuses 0 km.
  EXPECT_FALSE(state_.StoreStrike(0, 90.0));
}

TEST_F(StrikeLocationTest, InvalidRingCursorsAreLoggedByBothLookBacks) {
  Analysed(300, 400, -1, 1);
  state_.LocateStrike();
  // With the head outside the 50-slot ring, both look-backs return -1 and write an error line to
  // the log.
  state_.StrikeRingHead = 99;  // beyond the ring
  EXPECT_EQ(state_.NoiseStrikeRangeCheck(0.5, 14), -1.0);
  EXPECT_EQ(state_.ReturnstrokeRecognition(90.0, 14), -1.0);
  EXPECT_NE(LogText().find("ERROR NoiseStrikeRangeCheck() function"), std::string::npos);
  EXPECT_NE(LogText().find("ERROR ReturnstrokeRecognition() function"), std::string::npos);
}

TEST_F(StrikeLocationTest, KernelAndTrackerCorrectTheStoredStrike) {
  // Every kernel cell is set to the same value, so the correction does not depend on bearing or
  // range.
  for (auto& sector : state_.CFG.RangingKernel)
    for (double& cell : sector) cell = 5.0;  // +10 km everywhere
  state_.feedShift = 100.4;
  Analysed(300, 400, -1, 1, 0, 1);
  state_.LocateStrike();
  const StrikeRecord& r = Newest();
  EXPECT_EQ(r.DistanceMeasured, 94);
  ASSERT_EQ(state_.feeds.size(), 1u);
  EXPECT_EQ(state_.feeds[0].bearing, r.BearingMeasured);
  EXPECT_NEAR(state_.feeds[0].distance, 103.7, 0.1);  // the kernel-corrected range in km
  // The stored corrected distance is the tracker's returned value rounded, here the fed range plus
  // the 100.4 shift.
  EXPECT_EQ(r.DistanceCorrected, RoundToInt(state_.feeds[0].distance + 100.4));
  EXPECT_EQ(r.BearingCorrected, r.BearingMeasured);
  // The corrected plot point is computed again from the corrected distance and bearing, and it
  // differs from the measured one.
  GridPoint p = StrikeGridPoint(r.DistanceCorrected, r.BearingCorrected, state_.PlotScale);
  EXPECT_EQ(r.PlotXCorrected, p.x);
  EXPECT_EQ(r.PlotYCorrected, p.y);
  EXPECT_NE(r.PlotXCorrected, r.PlotXMeasured);
  // The events count the corrected distance.
  EXPECT_EQ(state_.LastStrikeDistance, r.DistanceCorrected);
  ASSERT_EQ(state_.plots.size(), 1u);
  EXPECT_EQ(state_.plots[0].distance, r.DistanceCorrected);
}

// Without CG ranging, every class may open a new cell. With it, -CG opens a cell, +CG opens one
// unless NegativeCGRanging is set, and IC strikes only join existing cells.
TEST_F(StrikeLocationTest, TrackerFeedOpensCellsOnlyForTheRangedClasses) {
  struct Case {
    bool cgRanging, negativeCg;
    int16_t type, polarity;
    bool existingOnly;
  } cases[] = {
      {false, false, 1, 0, false}, {false, true, 0, 0, false}, {true, false, 0, 0, false},
      {true, false, 0, 1, false},  {true, true, 0, 1, false},  {true, true, 0, 0, true},
      {true, false, 1, 1, true},   {true, true, 1, 0, true},
  };
  for (const Case& c : cases) {
    state_.CGRanging = c.cgRanging;
    state_.NegativeCGRanging = c.negativeCg;
    Analysed(300, 400, -1, 1, c.type, c.polarity);
    state_.LocateStrike();
    ASSERT_FALSE(state_.feeds.empty());
    EXPECT_EQ(state_.feeds.back().existingCellsOnly, c.existingOnly) << c.cgRanging << c.negativeCg << c.type << c.polarity;
    EXPECT_EQ(state_.feeds.back().strikeType, c.type);
    EXPECT_EQ(state_.feeds.back().polarity, c.polarity);
  }
}

// Each case stores noise records the given seconds before 12:00:10, then locates a 526 km capture
// at 12:00:10.
class StrikeNoiseAssistTest : public StrikeLocationTest {
 protected:
  // Noise records stamped the given seconds ago, then a capture of 526 km.
  int32_t LocateAfterNoise(std::initializer_list<int> secondsAgo, double assist) {
    // Starts each case with a fresh 50-slot ring, so earlier cases' noise is not counted.
    state_.AllocStrikeBuffer(50);
    state_.NoiseRangingAssist = assist;
    clock_.SetTime(12, 0, 0);
    for (int ago : secondsAgo) {
      clock_.SetTime(12, 0, 10 - ago);
      state_.OnNoiseEvent(false);
    }
    clock_.SetTime(12, 0, 10);
    Analysed(60, 80, -1, 1);
    state_.LocateStrike();
    return Newest().DistanceMeasured;
  }

  // Repeats the range-to-km conversion with the scaled range shifted right by the given bits;
  // Cut(4) is about a sixteenth of 526.
  static int32_t Cut(int shift) {
    float r = ComputeStrikeComponents(60, 80, -1, 1).range;
    return RoundToInt((TruncToInt(r * 10000.0) >> shift) * 0.0001 / (0.09235 / 375.0));
  }
};

// Noise of the last 2 s counts: five records shift by 4 and three or four by 3, while two leave
// the range alone. A lower assist lowers the shift, and assist 0 turns the cut off.
TEST_F(StrikeNoiseAssistTest, RecentNoiseCutsTheRange) {
  EXPECT_EQ(LocateAfterNoise({}, 1.0), 526);
  EXPECT_EQ(LocateAfterNoise({2, 1, 0, 0, 0}, 1.0), Cut(4));  // about a sixteenth
  EXPECT_NEAR(Cut(4), 526 / 16.0, 1.0);
  EXPECT_EQ(LocateAfterNoise({2, 1, 0}, 1.0), Cut(3));  // about an eighth
  EXPECT_EQ(LocateAfterNoise({1, 1, 0, 0}, 1.0), Cut(3));
  EXPECT_EQ(LocateAfterNoise({1, 0}, 1.0), 526);
  EXPECT_EQ(LocateAfterNoise({3, 3, 0, 0, 0}, 1.0), Cut(3));  // 3 s is too old
  EXPECT_EQ(LocateAfterNoise({0, 0, 0, 0, 0}, 0.25), Cut(2));
  EXPECT_EQ(LocateAfterNoise({0, 0, 0, 0, 0}, 0.75), Cut(3));
  EXPECT_EQ(LocateAfterNoise({0, 0, 0}, 0.25), Cut(1));
  EXPECT_EQ(LocateAfterNoise({0, 0, 0, 0, 0}, 0.0), 526);
}

// The look-back scans the six newest ring records, stops at records of another day, and returns
// the range scaled by 10000, shifted and scaled back: 0.1 gives 1000, and a shift of 4 gives 62 ×
// 0.0001.
TEST_F(StrikeNoiseAssistTest, LookBackCoversTheSixNewestRecordsOfTheDay) {
  state_.NoiseRangingAssist = 1.0;
  clock_.SetTime(12, 0, 0);
  EXPECT_EQ(state_.NoiseStrikeRangeCheck(0.1, 14), -1.0);  // empty ring
  for (int i = 0; i < 5; ++i) state_.OnNoiseEvent(false);
  // The clock's date is the 14th, so asking for day 15 finds nothing.
  EXPECT_EQ(state_.NoiseStrikeRangeCheck(0.1, 15), -1.0);  // noise of another day
  state_.StoreStrike(100, 10.0, 0, 1);
  EXPECT_NEAR(state_.NoiseStrikeRangeCheck(0.1, 14), (1000 >> 4) * 0.0001, 1e-12);  // five in the six newest
  state_.StoreStrike(100, 10.0, 0, 1);
  state_.StoreStrike(100, 10.0, 0, 1);
  EXPECT_NEAR(state_.NoiseStrikeRangeCheck(0.1, 14), (1000 >> 3) * 0.0001, 1e-12);  // three
  state_.StoreStrike(100, 10.0, 0, 1);
  EXPECT_EQ(state_.NoiseStrikeRangeCheck(0.1, 14), -1.0);  // two
}

class StrikeReturnStrokeTest : public StrikeLocationTest {
 protected:
  // Assist is on, so the return-stroke look-back runs; the clock starts at 16:20:00.100.
  StrikeReturnStrokeTest() {
    state_.NoiseRangingAssist = 1.0;
    clock_.SetTime(16, 20, 0, 100);
  }
};

// A second capture within the time and bearing window of an earlier strike takes that strike's
// distance and is reclassed as type 0, polarity 1, which is counted as -CG.
TEST_F(StrikeReturnStrokeTest, LaterStrikeOnTheSameBearingTakesTheEarlierDistanceAsNegativeCg) {
  LocateFrom(100.0, 500.0, 1, 0);  // 94 km
  ASSERT_EQ(Newest().DistanceMeasured, 94);
  clock_.AdvanceMs(500);
  LocateFrom(107.0, 100.0, 1, 0);  // its own range would be far beyond 94 km
  EXPECT_EQ(Newest().DistanceMeasured, 94);
  EXPECT_EQ(Newest().StrikeType, 0);
  EXPECT_EQ(Newest().Polarity, 1);
  EXPECT_NEAR(Newest().BearingMeasured, 107.0, 0.2);
  EXPECT_EQ(state_.DayClassCounts[3], 1u);  // -CG
  EXPECT_EQ(state_.DayClassCounts[0], 1u);  // the first, +IC
  EXPECT_NE(LogText().find("-MAIN ReturnstrokeRecognition() dist=94\n"), std::string::npos);
}

// Bearings match within 8 degrees, measured across north, and times within 700 ms inclusive. Each
// case then moves the clock 5 s on, so its strikes fall outside the next case's window.
TEST_F(StrikeReturnStrokeTest, WindowOfEightDegreesAndSevenHundredMilliseconds) {
  struct Case {
    double first, second;
    int64_t afterMs;
    bool match;
  } cases[] = {
      {100.0, 107.0, 500, true}, {100.0, 109.0, 500, false}, {100.0, 93.0, 700, true},
      {100.0, 100.0, 701, false}, {355.0, 2.0, 300, true},    {2.0, 355.0, 300, true},
      {355.0, 5.0, 300, false},
  };
  for (const Case& c : cases) {
    state_.AllocStrikeBuffer(50);
    LocateFrom(c.first, 500.0, 1, 0);
    clock_.AdvanceMs(c.afterMs);
    LocateFrom(c.second, 100.0, 1, 0);
    EXPECT_EQ(Newest().DistanceMeasured == 94, c.match) << c.first << " then " << c.second << " after " << c.afterMs;
    EXPECT_EQ(Newest().StrikeType == 0, c.match);
    clock_.AdvanceSeconds(5);
  }
}

// Saturated channels of 1000 with SignA +1 and SignB -1 point to 225 degrees, where the earlier
// strike lies, so the capture takes that strike's distance and polarity 1.
TEST_F(StrikeReturnStrokeTest, ReturnStrokeOfACaptureTooStrongToRangeGetsTheRightBearing) {
  LocateFrom(225.0, 500.0, 0, 1);
  int32_t earlier = Newest().DistanceMeasured;
  clock_.AdvanceMs(200);
  // Saturated channels: no range of its own, but the signs put it at 225 degrees, on the earlier strike.
  Analysed(1000, 1000, 1, -1, 1, 0);
  state_.LocateStrike();
  ASSERT_EQ(state_.StrikeRingHead, 2);
  EXPECT_NEAR(Newest().BearingMeasured, 225.0, 1e-3);
  EXPECT_EQ(Newest().DistanceMeasured, earlier);
  EXPECT_EQ(Newest().Polarity, 1);
}

// With assist 0 there is no look-back, so a strike 1 degree and 100 ms away keeps its own range
// and class.
TEST_F(StrikeReturnStrokeTest, AssistOffKeepsOwnRangeAndClass) {
  state_.NoiseRangingAssist = 0.0;
  LocateFrom(100.0, 500.0, 1, 0);
  clock_.AdvanceMs(100);
  LocateFrom(101.0, 100.0, 1, 0);
  EXPECT_NE(Newest().DistanceMeasured, 94);
  EXPECT_EQ(Newest().StrikeType, 1);
  EXPECT_EQ(Newest().Polarity, 0);
}

TEST_F(StrikeReturnStrokeTest, LookBackStopsAtSlotZeroNoiseAndOtherDays) {
  // Six stores on this ring bring the head back to slot 0, so the next two land in slots 0 and 1.
  state_.AllocStrikeBuffer(5);
  EXPECT_EQ(state_.ReturnstrokeRecognition(100.0, 14), -1.0);  // empty ring
  for (int i = 0; i < 6; ++i) state_.StoreStrike(300, 200.0, 1, 0);
  state_.StoreStrike(94, 100.0, 1, 0);  // slot 0
  state_.StoreStrike(95, 200.0, 1, 0);  // slot 1
  ASSERT_EQ(state_.StrikeRingHead, 2);
  // The newest record in the last slot would match, but the look-back does not wrap.
  state_.StrikeRing[5].BearingCorrected = 150.0;
  // The search walks back from the head to slot 0 and does not wrap to slot 5.
  EXPECT_EQ(state_.ReturnstrokeRecognition(100.0, 14), 94.0);
  EXPECT_EQ(state_.ReturnstrokeRecognition(150.0, 14), -1.0);
  // A record of another day ends the search before older matches.
  state_.StrikeRing[1].Day = 13;
  // Slot 1 now reads day 13, and the search stops there before reaching slot 0.
  EXPECT_EQ(state_.ReturnstrokeRecognition(100.0, 14), -1.0);
  state_.StrikeRing[1].Day = 14;
  // The noise record is of today, so the search passes over it and still reaches slot 0.
  state_.StoreNoiseRecord();  // noise never matches, and it is of today, so the search goes on
  EXPECT_EQ(state_.ReturnstrokeRecognition(100.0, 14), 94.0);
}

// The located strike followed by 11 others is still found; a 12th store pushes it out of the
// look-back.
TEST_F(StrikeReturnStrokeTest, LookBackCoversTwelveRecords) {
  LocateFrom(100.0, 500.0, 1, 0);
  for (int i = 0; i < 11; ++i) state_.StoreStrike(300, 200.0, 1, 0);
  EXPECT_EQ(state_.ReturnstrokeRecognition(100.0, 14), 94.0);
  state_.StoreStrike(300, 200.0, 1, 0);
  EXPECT_EQ(state_.ReturnstrokeRecognition(100.0, 14), -1.0);
}

}  // namespace
