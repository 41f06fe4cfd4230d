#include <gtest/gtest.h>

#include <algorithm>

#include "core/waveform_analysis.h"
#include "tests/core/state_fixture.h"
#include "tests/core/waveform_captures.h"

using namespace wavetest;

namespace {

WaveformSettings Sensitivity(uint32_t noiseSensitivity, bool discard = false) {
  WaveformSettings s;
  s.NoiseSensitivity = noiseSensitivity;
  s.DiscardArtificialNoise = discard;
  return s;
}

WaveformBuffers QuietCapture() {
  WaveformBuffers b;
  std::fill(std::begin(b.ChannelA), std::end(b.ChannelA), kQuietLevel);
  std::fill(std::begin(b.ChannelB), std::end(b.ChannelB), kQuietLevel);
  return b;
}

}  // namespace

TEST(WaveformSmoothing, RunningSumOfFourOriginalSamplesAndFlatEnd) {
  WaveformBuffers b;
  for (int i = 0; i < kWaveformSamples; ++i) {
    b.ChannelA[i] = i;
    b.ChannelB[i] = 2 * i;
    b.EField[i] = uint8_t(i % 2);
  }
  SmoothCapture(b);
  for (int i = 0; i <= 508; ++i) {
    ASSERT_EQ(b.ChannelA[i], 4 * i + 6) << i;
    ASSERT_EQ(b.ChannelB[i], 8 * i + 12) << i;
  }
  for (int i = 509; i <= 511; ++i) {
    EXPECT_EQ(b.ChannelA[i], 4 * 509);
    EXPECT_EQ(b.ChannelB[i], 8 * 509);
  }
  for (int i = 0; i < kWaveformSamples; ++i) ASSERT_EQ(b.EField[i], i % 2);
}

TEST(WaveformPeaks, FirstOfEqualExtremesAndTheWeakerChannelSharesThePositions) {
  WaveformBuffers b = QuietCapture();
  b.ChannelA[5] = 900;  // outside the search
  b.ChannelA[100] = 800;
  b.ChannelA[120] = 800;
  b.ChannelA[200] = 300;
  b.ChannelA[220] = 300;
  // B swings the other way at A's positions, and has its own larger extremes elsewhere.
  b.ChannelB[100] = 450;
  b.ChannelB[200] = 560;
  b.ChannelB[300] = 600;
  WaveformAnalysis a;
  FindCapturePeaks(b, a);
  EXPECT_EQ(a.DominantChannel, 1);
  EXPECT_EQ(a.PeakMaxIndexA, 100);
  EXPECT_EQ(a.PeakMinIndexA, 200);
  EXPECT_EQ(a.PeakToPeakA, 500);
  // B takes A's positions; its larger sample is at 200, so the two are exchanged.
  EXPECT_EQ(a.PeakMaxIndexB, 200);
  EXPECT_EQ(a.PeakMinIndexB, 100);
  EXPECT_EQ(a.PeakToPeakB, 110);
}

TEST(WaveformPeaks, EqualSwingsMakeChannelBDominant) {
  WaveformBuffers b = QuietCapture();
  b.ChannelA[100] = 600;
  b.ChannelA[150] = 400;
  b.ChannelB[300] = 650;
  b.ChannelB[350] = 450;
  WaveformAnalysis a;
  FindCapturePeaks(b, a);
  EXPECT_EQ(a.DominantChannel, 0);
  EXPECT_EQ(a.PeakMaxIndexA, 300);
  EXPECT_EQ(a.PeakMinIndexA, 350);
  EXPECT_EQ(a.PeakToPeakA, 0);
  EXPECT_EQ(a.PeakToPeakB, 200);
}

TEST(WaveformPeaks, ClippedRunsMoveThePositionToTheirMiddleAndAddTenPerSample) {
  WaveformBuffers b = QuietCapture();
  std::fill(b.ChannelA + 200, b.ChannelA + 206, kClippedHigh);
  std::fill(b.ChannelA + 300, b.ChannelA + 303, kClippedLow);
  WaveformAnalysis a;
  FindCapturePeaks(b, a);
  EXPECT_EQ(a.PeakMaxIndexA, 203);
  EXPECT_EQ(a.PeakMinIndexA, 301);
  EXPECT_EQ(a.PeakToPeakA, 1020 + 60 + 30);

  // A USB capture peaking above 1020 late, with earlier samples at 1020: the position stops at 511.
  WaveformBuffers usb = QuietCapture();
  std::fill(usb.ChannelB + 100, usb.ChannelB + 140, kClippedHigh);
  usb.ChannelB[505] = 1100;
  FindCapturePeaks(usb, a);
  EXPECT_EQ(a.DominantChannel, 0);
  EXPECT_EQ(a.PeakMaxIndexB, 511);
  EXPECT_EQ(a.PeakToPeakB, 600 + 400);
}

TEST(WaveformPolarity, EFieldSameAtBothPositionsFailsButPolarityAndSignsAreSet) {
  WaveformBuffers b = RawCapture(SingleNarrowPulse(), 0, 1);  // E-field 0 throughout
  b.EField[100] = 1;                                         // belongs to sample 110: now they differ on A
  WaveformAnalysis a;
  FindCapturePeaks(b, a);
  ASSERT_EQ(a.PeakMaxIndexA, 110);
  ASSERT_EQ(a.PeakMinIndexA, 190);
  a.PeakMinIndexB = a.PeakMaxIndexB = 10;  // fail the E-field test on B alone: A still differs
  EXPECT_TRUE(CheckPolarity(b, a, Sensitivity(45)));

  b.EField[100] = 0;
  FindCapturePeaks(b, a);
  EXPECT_FALSE(CheckPolarity(b, a, Sensitivity(45)));
  EXPECT_FALSE(a.AnalysisValid);
  EXPECT_EQ(a.PolarityBit, 0);
  EXPECT_EQ(a.Polarity, kPositive);
  EXPECT_EQ(a.SignA, -1);  // maximum before minimum, polarity bit 0
  EXPECT_EQ(a.SignB, -1);  // B took A's positions (its swing there is 0: no exchange)
}

TEST(WaveformPolarity, SeparationBelowNoiseSensitivityFails) {
  struct Case {
    int minIndex;
    uint32_t sensitivity;
    bool valid;
  };
  for (const Case c : {Case{154, 45, false}, Case{155, 45, true}, Case{139, 30, false}, Case{140, 30, true},
                       Case{184, 75, false}, Case{185, 75, true}}) {
    WaveformBuffers b = QuietCapture();
    b.ChannelA[110] = 700;
    b.ChannelA[c.minIndex] = 300;
    EFieldStep(b, 120, 1);
    WaveformAnalysis a;
    FindCapturePeaks(b, a);
    EXPECT_EQ(CheckPolarity(b, a, Sensitivity(c.sensitivity)), c.valid) << c.minIndex;
  }
}

TEST(WaveformPolarity, PolarityBitIsTheEFieldAtTheEarlierPeakWithTheLag) {
  // Minimum first this time: the polarity bit is the E-field at the minimum, read 10 samples back.
  WaveformBuffers b = QuietCapture();
  b.ChannelA[110] = 300;
  b.ChannelA[200] = 700;
  EFieldStep(b, 150, 1);  // E[100] = 1 for the minimum, E[190] = 0 for the maximum
  WaveformAnalysis a;
  FindCapturePeaks(b, a);
  CheckPolarity(b, a, Sensitivity(45));
  EXPECT_EQ(a.EAtPeaks[0], 1);
  EXPECT_EQ(a.EAtPeaks[1], 0);
  EXPECT_EQ(a.PolarityBit, 1);
  EXPECT_EQ(a.Polarity, kNegative);
  EXPECT_EQ(a.SignA, -1);  // the maximum is not before the minimum, but the bit is 1

  // Positions at or below 10 read the E-field without the lag.
  a.PeakMinIndexA = 10;
  a.PeakMaxIndexA = 11;
  a.PeakMinIndexB = 10;
  a.PeakMaxIndexB = 11;
  b.EField[10] = 1;
  b.EField[1] = 0;
  b.EField[0] = 1;
  EXPECT_FALSE(CheckPolarity(b, a, Sensitivity(45)));  // one sample apart
  EXPECT_EQ(a.EAtPeaks[0], 1);                         // EField[10]
  EXPECT_EQ(a.EAtPeaks[1], 0);                         // EField[1]
}

TEST(WaveformBaseline, MeanOffsetOfTheQuietSamplesIsRemovedWithTheQuietLevel) {
  WaveformBuffers b = QuietCapture();
  std::fill(std::begin(b.ChannelA), std::end(b.ChannelA), 503);
  std::fill(std::begin(b.ChannelB), std::end(b.ChannelB), 504);
  b.ChannelA[300] = 800;  // outside the quiet band: not part of the mean
  WaveformAnalysis a;
  RemoveBaseline(b, a);   // mean (501 x 3 + 501 x 4) / 1002 = 3
  EXPECT_EQ(b.ChannelA[0], 0);
  EXPECT_EQ(b.ChannelB[511], 1);
  EXPECT_EQ(b.ChannelA[300], 297);
  EXPECT_EQ(a.MaxAbsSample, 297);

  // Nothing in the quiet band: only 500 comes off. MaxAbsSample never shrinks.
  std::fill(std::begin(b.ChannelA), std::end(b.ChannelA), 600);
  std::fill(std::begin(b.ChannelB), std::end(b.ChannelB), 420);
  RemoveBaseline(b, a);
  EXPECT_EQ(b.ChannelA[200], 100);
  EXPECT_EQ(b.ChannelB[200], -80);
  EXPECT_EQ(a.MaxAbsSample, 297);
}

TEST(WaveformScaling, RoundsHalfAwayFromZeroAndLeavesSample511) {
  WaveformBuffers b;
  b.ChannelA[10] = 3;
  b.ChannelA[11] = -3;
  b.ChannelA[510] = 400;
  b.ChannelA[511] = 7;
  b.ChannelB[511] = -9;
  WaveformAnalysis a;
  NormaliseCapture(b, a, 400.0);
  EXPECT_DOUBLE_EQ(a.ScaleFactor, 0.5);
  EXPECT_EQ(b.ChannelA[10], 2);
  EXPECT_EQ(b.ChannelA[11], -2);
  EXPECT_EQ(b.ChannelA[510], 200);
  EXPECT_EQ(b.ChannelA[511], 7);
  EXPECT_EQ(b.ChannelB[511], -9);
}

TEST(WaveformScaling, AWeakerCaptureAfterAStrongOneStaysBelowTheTarget) {
  WaveformAnalysis a;
  WaveformBuffers strong = RawCapture(SingleNarrowPulse(), 120, 0);
  ASSERT_EQ(AnalyseCapture(strong, a, Sensitivity(45), false), CaptureOutcome::Strike);
  EXPECT_EQ(a.MaxAbsSample, 200);
  EXPECT_EQ(a.DominantWaveform[110], 200);

  Shape half = SingleNarrowPulse();
  for (int32_t& v : half) v /= 2;
  WaveformBuffers weak = RawCapture(half, 120, 0);
  ASSERT_EQ(AnalyseCapture(weak, a, Sensitivity(45), false), CaptureOutcome::Strike);
  EXPECT_EQ(a.MaxAbsSample, 200);
  EXPECT_EQ(a.DominantWaveform[110], 100);
  EXPECT_DOUBLE_EQ(a.ScaleFactor, 1.0);
}

TEST(WaveformCapture, CleanPulsesBecomeStrikesOfTheirClassAndPolarity) {
  struct Case {
    Shape shape;
    uint8_t eFieldAtStroke;
    int16_t type;
    int16_t polarity;
  };
  const Case cases[] = {
      {CloudToGround(), 1, kCloudToGround, kNegative},
      {CloudToGround(), 0, kCloudToGround, kPositive},
      {SingleNarrowPulse(), 1, kIntracloud, kNegative},
      {SingleNarrowPulse(), 0, kIntracloud, kPositive},
  };
  for (const Case& c : cases) {
    WaveformBuffers b = RawCapture(c.shape, 120, c.eFieldAtStroke);
    WaveformAnalysis a;
    ASSERT_EQ(AnalyseCapture(b, a, Sensitivity(45), false), CaptureOutcome::Strike);
    EXPECT_TRUE(a.AnalysisValid);
    // The quiet level came off whole and the capture was scaled 1:1.
    EXPECT_TRUE(std::equal(c.shape.begin(), c.shape.end() - 1, a.DominantWaveform));
    EXPECT_EQ(a.StrikeType, c.type);
    EXPECT_EQ(a.Polarity, c.polarity);
    EXPECT_EQ(a.PeakToPeakA, 200 + (c.type == kCloudToGround ? 150 : 12));
    EXPECT_EQ(a.SignA, c.eFieldAtStroke ? 1 : -1);
    EXPECT_FALSE(a.Reflected);
    EXPECT_FALSE(a.ArtificialNoise);
  }
}

TEST(WaveformCapture, EightBitCapturesAreSmoothedFirst) {
  // A PCI capture: quiet at 125, a quarter of the scale; smoothing brings it to the 0..1020 range.
  Shape shape = SingleNarrowPulse();
  WaveformBuffers b;
  for (int i = 0; i < kWaveformSamples; ++i) {
    b.ChannelA[i] = 125 + shape[i] / 4;
    b.ChannelB[i] = 125;
  }
  EFieldStep(b, 120, 1);
  WaveformAnalysis a;
  ASSERT_EQ(AnalyseCapture(b, a, Sensitivity(45), true), CaptureOutcome::Strike);
  EXPECT_EQ(a.StrikeType, kIntracloud);
  EXPECT_EQ(a.Polarity, kNegative);
  EXPECT_EQ(a.MaxAbsSample, 184);  // samples 109..112: 4 x 125 + 45 + 50 + 46 + 43, less 500
}

TEST(WaveformCapture, ArtificialNoiseIsDroppedOnlyWhenAskedAndNeverCarriedOver) {
  // An E-field change 5 samples before the main peak: artificial noise at "Very high".
  WaveformBuffers noisy = RawCapture(SingleNarrowPulse(), 105, 0);
  WaveformAnalysis a;
  EXPECT_EQ(AnalyseCapture(noisy, a, Sensitivity(75, true), false), CaptureOutcome::Dropped);
  EXPECT_TRUE(a.ArtificialNoise);
  noisy = RawCapture(SingleNarrowPulse(), 105, 0);
  EXPECT_EQ(AnalyseCapture(noisy, a, Sensitivity(75, false), false), CaptureOutcome::Noise);
  EXPECT_TRUE(a.ArtificialNoise);

  // The next capture fails the E-field test before the classification: a noise event, not dropped.
  WaveformBuffers flat = RawCapture(SingleNarrowPulse(), 0, 1);
  EXPECT_EQ(AnalyseCapture(flat, a, Sensitivity(75, true), false), CaptureOutcome::Noise);
  EXPECT_FALSE(a.ArtificialNoise);
}

TEST(WaveformCapture, MainStateReadsItsSettingsFromCfgAndTheRegistry) {
  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  s.CFG.NoiseSensitivity = 75;
  s.CFG.DetectorType = 3;
  s.DiscardArtificialNoise = true;
  s.Waveform = RawCapture(SingleNarrowPulse(), 105, 0);
  EXPECT_EQ(s.AnalyseCapture(false), CaptureOutcome::Dropped);

  s.CFG.NoiseSensitivity = 45;
  s.Waveform = RawCapture(SingleNarrowPulse(), 105, 0);
  s.FindCapturePeaks();
  EXPECT_TRUE(s.CheckPolarity());
  EXPECT_EQ(s.Analysis.StrikeType, kIntracloud);
  EXPECT_FALSE(s.Analysis.Reflected);
  s.PhaseErrorCheck = true;
  s.Waveform = RawCapture(SingleNarrowPulse(), 105, 0);
  EXPECT_EQ(s.AnalyseCapture(false), CaptureOutcome::Strike);
  EXPECT_TRUE(s.Analysis.Reflected);
}
