#include <gtest/gtest.h>

#include "core/strike_location.h"
#include "tests/core/strike_fixture.h"
#include "tests/core/waveform_captures.h"

namespace {

// Captures go the whole road: the analysis decides strike or noise, the strike is located, stored,
// corrected and counted, the noise is counted and stored.
class StrikeRoadTest : public StrikeFixture {
 protected:
  StrikeRoadTest() {
    state_.AllocStrikeBuffer(100);
    state_.CFG.DetectorType = 3;  // USB: captures arrive at quiet level 500, unsmoothed
    state_.CFG.NoiseSensitivity = 45;
    state_.CFG.CloseAlarmRange = 100;
    state_.NoiseRangingAssist = 1.0;
  }

  // The shape on channel A and share x shape on channel B, the E-field turning at `change`.
  static WaveformBuffers TwoChannels(const wavetest::Shape& s, double share, double bShare, uint8_t eField) {
    wavetest::Shape a{};
    for (int i = 0; i < kWaveformSamples; ++i) a[i] = RoundToInt(s[i] * share);
    WaveformBuffers b = wavetest::RawCapture(a, 120, eField);
    for (int i = 0; i < kWaveformSamples; ++i) b.ChannelB[i] = kQuietLevel + RoundToInt(a[i] * bShare);
    return b;
  }

  CaptureOutcome Capture(const WaveformBuffers& b) {
    state_.Waveform = b;
    CaptureOutcome outcome = state_.AnalyseCapture(false);
    if (outcome == CaptureOutcome::Strike) state_.LocateStrike();
    if (outcome == CaptureOutcome::Noise) state_.OnNoiseEvent(false);
    return outcome;
  }

  const StrikeRecord& Newest() const { return state_.StrikeRing[static_cast<size_t>(state_.LastStrikeIndex())]; }
};

TEST_F(StrikeRoadTest, CloudToGroundCaptureBecomesALocatedCountedStrike) {
  ASSERT_EQ(Capture(TwoChannels(wavetest::CloudToGround(), 1.0, 0.75, 1)), CaptureOutcome::Strike);
  ASSERT_EQ(state_.StrikeRingHead, 1);
  const StrikeRecord& r = Newest();
  EXPECT_EQ(r.StrikeType, kCloudToGround);
  EXPECT_EQ(r.Polarity, kNegative);
  // A and B swing together: the bearing lies in the quadrant their signs give.
  StrikeComponents c = ComputeStrikeComponents(state_.Analysis.PeakToPeakA, state_.Analysis.PeakToPeakB,
                                               state_.Analysis.SignA, state_.Analysis.SignB);
  EXPECT_NEAR(r.BearingMeasured, BearingFromComponents(c.y, c.x), 1e-4);
  double expected = state_.Analysis.SignA > 0 ? 180.0 - 36.87 : 36.87;  // atan(0.75)
  EXPECT_NEAR(r.BearingMeasured, expected, 0.5);
  EXPECT_GT(r.DistanceMeasured, 0);
  EXPECT_EQ(r.DistanceCorrected, r.DistanceMeasured);
  EXPECT_EQ(state_.DayStrikeCount, 1u);
  EXPECT_EQ(state_.DayClassCounts[3], 1u);
  EXPECT_EQ(state_.StrikeRateCounter.Rate(), 1u);
  EXPECT_EQ(state_.ClassRateCounters[1].Rate(), 1u);
  EXPECT_EQ(state_.plots.size(), 1u);

  // A weaker stroke from the same direction, a minute later: farther away, same bearing.
  clock_.AdvanceSeconds(60);
  ASSERT_EQ(Capture(TwoChannels(wavetest::CloudToGround(), 0.4, 0.75, 1)), CaptureOutcome::Strike);
  EXPECT_GT(Newest().DistanceMeasured, r.DistanceMeasured);
  EXPECT_NEAR(Newest().BearingMeasured, r.BearingMeasured, 0.5);
  EXPECT_EQ(state_.DayStrikeCount, 2u);
}

TEST_F(StrikeRoadTest, ReturnStrokeOfAnIntracloudPulseBecomesNegativeCg) {
  ASSERT_EQ(Capture(TwoChannels(wavetest::CloudToGround(), 0.4, 0.75, 0)), CaptureOutcome::Strike);
  int32_t first = Newest().DistanceMeasured;
  clock_.AdvanceMs(300);
  ASSERT_EQ(Capture(TwoChannels(wavetest::SingleNarrowPulse(), 1.0, 0.75, 0)), CaptureOutcome::Strike);
  EXPECT_EQ(state_.Analysis.StrikeType, kCloudToGround);  // rewritten by the return-stroke rule
  EXPECT_EQ(Newest().DistanceMeasured, first);
  EXPECT_EQ(Newest().StrikeType, kCloudToGround);
  EXPECT_EQ(Newest().Polarity, kNegative);
  EXPECT_EQ(state_.DayClassCounts[3], 1u);
}

TEST_F(StrikeRoadTest, NoiseCaptureIsCountedAndStoredAsNoise) {
  WaveformBuffers noise = wavetest::RawCapture(wavetest::SingleNarrowPulse(), 0, 1);  // E-field flat
  ASSERT_EQ(Capture(noise), CaptureOutcome::Noise);
  EXPECT_EQ(state_.DayNoiseCount, 1u);
  EXPECT_EQ(state_.NoiseRateCounter.Rate(), 1u);
  EXPECT_TRUE(IsNoiseRecord(Newest()));
  EXPECT_EQ(state_.DayStrikeCount, 0u);
  EXPECT_EQ(state_.lamps, std::vector<int32_t>{3});
}

}  // namespace
