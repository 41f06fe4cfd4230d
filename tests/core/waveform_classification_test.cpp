#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/waveform_classification.h"
#include "tests/core/waveform_captures.h"

using namespace wavetest;

namespace {

WaveformSettings Settings(uint32_t noiseSensitivity, uint32_t detectorType = 1, bool phaseErrorCheck = false) {
  WaveformSettings s;
  s.NoiseSensitivity = noiseSensitivity;
  s.DetectorType = detectorType;
  s.PhaseErrorCheck = phaseErrorCheck;
  return s;
}

// A scaled capture in front of the classification, E-field stepping at 120.
struct Classified {
  WaveformBuffers b;
  WaveformAnalysis a;
  bool kept = false;
  Classified(const Shape& s, uint8_t eFieldBefore, const WaveformSettings& settings, int eFieldChange = 120) {
    ScaledForClassification(s, b, a);
    EFieldStep(b, eFieldChange, eFieldBefore);
    kept = ClassifyWaveform(b, a, settings);
  }
};

// A bare dominant waveform for the pulse helpers.
struct Helpers {
  WaveformBuffers b;
  WaveformAnalysis a;
  WaveformSettings s;
  WaveformClassifier c{b, a, s};
};

}  // namespace

TEST(WaveformClassification, CloudToGroundScoreCountsEveryPoint) {
  struct Case {
    int lobe;
    int lobeEnd;
    int score;
  };
  // All nine points; without the amplitude ratio (120 / 200 < 0.66); without the ratio and the total span.
  for (const Case c : {Case{150, 330, 113}, Case{120, 330, 100}, Case{120, 289, 88}}) {
    Classified x(CloudToGround(c.lobe, c.lobeEnd), 1, Settings(45));
    ASSERT_TRUE(x.a.FollowingPulse.Found);
    EXPECT_FALSE(x.a.PrecedingPulse.Found);
    EXPECT_EQ(x.a.FollowingPulse.PeakIndex, 160);
    EXPECT_EQ(x.a.FollowingPulse.Left, 140);
    EXPECT_EQ(x.a.FollowingPulse.Right, c.lobeEnd + 1);
    WaveformClassifier classifier(x.b, x.a, Settings(45));
    EXPECT_EQ(classifier.CgScore(x.a.MainPulse, x.a.FollowingPulse), c.score) << c.lobe << " " << c.lobeEnd;
  }
}

TEST(WaveformClassification, SevenPointsAreCloudToGroundOnlyForTheUsbDetector) {
  struct Case {
    Shape shape;
    uint32_t detector;
    int16_t type;
    int16_t polarity;
  };
  const Case cases[] = {
      {CloudToGround(120, 289), 3, kCloudToGround, kNegative},
      // Undecided, then "other": intracloud with the polarity turned over.
      {CloudToGround(120, 289), 1, kIntracloud, kPositive},
      {CloudToGround(120, 330), 3, kCloudToGround, kNegative},
      {CloudToGround(120, 330), 1, kCloudToGround, kNegative},
  };
  for (const Case& c : cases) {
    Classified x(c.shape, 1, Settings(45, c.detector));
    EXPECT_TRUE(x.kept);
    EXPECT_EQ(x.a.StrikeType, c.type) << c.detector;
    EXPECT_EQ(x.a.Polarity, c.polarity) << c.detector;
  }
}

TEST(WaveformClassification, BusyCloudToGroundStaysCloudToGround) {
  Shape toggles = CloudToGround();
  Classified busyEField(toggles, 1, Settings(45));
  for (int i = 20; i < 36; ++i) busyEField.b.EField[i] = uint8_t(i % 2);  // 15 changes before the stroke
  busyEField.kept = ClassifyWaveform(busyEField.b, busyEField.a, Settings(45));
  EXPECT_EQ(busyEField.a.StrikeType, kCloudToGround);
  EXPECT_EQ(busyEField.a.Polarity, kNegative);

  Shape excursions = CloudToGround();
  for (int k = 0; k < 6; ++k) std::fill(excursions.begin() + 400 + 8 * k, excursions.begin() + 403 + 8 * k, 80);
  Classified busyShape(excursions, 0, Settings(45));
  EXPECT_EQ(busyShape.a.StrikeType, kCloudToGround);
  EXPECT_EQ(busyShape.a.Polarity, kPositive);
}

TEST(WaveformClassification, NarrowPulsesAreIntracloudWithTheirOwnPolarity) {
  // A single pulse 3.125 us wide: no neighbour reaches 20 % of it.
  Classified single(SingleNarrowPulse(), 1, Settings(45));
  EXPECT_EQ(single.a.MainPulse.Width, 3.125);
  EXPECT_FALSE(single.a.PrecedingPulse.Found);
  EXPECT_FALSE(single.a.FollowingPulse.Found);
  EXPECT_EQ(single.a.StrikeType, kIntracloud);
  EXPECT_EQ(single.a.Polarity, kNegative);

  // Just under 4 us a lone pulse is narrow; at 4 us it scores too few points for a ground stroke and ends
  // as "other", its polarity turned over.
  for (auto [samples, polarity] : {std::pair{31, kNegative}, std::pair{32, kPositive}}) {
    Shape lone{};
    Ramp(lone, 100, 110, 0, 200);
    Ramp(lone, 110, 100 + samples, 200, 0);
    Ramp(lone, 140, 190, -1, -12);
    Ramp(lone, 191, 240, -11, -1);
    Classified x(lone, 1, Settings(45));
    EXPECT_EQ(x.a.MainPulse.Width, samples * 0.125);
    EXPECT_EQ(x.a.StrikeType, kIntracloud);
    EXPECT_EQ(x.a.Polarity, polarity) << samples;
  }

  // Three narrow half-waves (two excursions): a narrow pair, its polarity not turned over.
  Shape pair{};
  Ramp(pair, 100, 110, 0, 200);
  Ramp(pair, 110, 125, 200, 0);
  Ramp(pair, 126, 137, -15, -180);
  Ramp(pair, 137, 150, -180, -1);
  Ramp(pair, 151, 160, 10, 100);
  Ramp(pair, 160, 175, 100, 1);
  for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
    Classified x(pair, before, Settings(45));
    ASSERT_TRUE(x.a.FollowingPulse.Found);
    EXPECT_EQ(x.a.FollowingPulse.Width, 3.25);
    EXPECT_EQ(x.a.StrikeType, kIntracloud);
    EXPECT_EQ(x.a.Polarity, before ? kNegative : kPositive);
  }
}

TEST(WaveformClassification, ArtificialNoiseByExcursionsAtTheTwoHighSensitivities) {
  struct Case {
    uint32_t sensitivity;
    int excursions;
    bool kept;
  };
  for (const Case c : {Case{60, 20, true}, Case{60, 21, false}, Case{75, 10, true}, Case{75, 11, false},
                       Case{45, 33, true}, Case{30, 33, true}}) {
    Shape s = SingleNarrowPulse();
    AddExcursions(s, c.excursions);
    Classified x(s, 0, Settings(c.sensitivity));
    EXPECT_EQ(x.kept, c.kept) << c.sensitivity << " " << c.excursions;
    EXPECT_EQ(x.a.ArtificialNoise, !c.kept);
    EXPECT_FALSE(x.a.Reflected);
  }
}

TEST(WaveformClassification, EFieldChangeJustBeforeTheMainPeak) {
  // The E-field turns 5 samples (in its own lagged time) before the main peak at 110.
  Classified veryHigh(SingleNarrowPulse(), 0, Settings(75), 105);
  EXPECT_FALSE(veryHigh.kept);
  EXPECT_TRUE(veryHigh.a.ArtificialNoise);
  EXPECT_TRUE(veryHigh.a.Reflected);
  EXPECT_EQ(veryHigh.a.StrikeType, kIntracloud);  // classified all the same

  Classified normal(SingleNarrowPulse(), 0, Settings(45), 105);
  EXPECT_TRUE(normal.kept);
  EXPECT_FALSE(normal.a.ArtificialNoise);
  EXPECT_FALSE(normal.a.Reflected);

  Classified inverter(SingleNarrowPulse(), 0, Settings(45, 1, true), 105);
  EXPECT_TRUE(inverter.kept);
  EXPECT_TRUE(inverter.a.Reflected);
}

TEST(WaveformClassification, FollowingPulseAtSample509RestartsTheSearchFromSampleZero) {
  Shape s{};
  Ramp(s, 100, 300, 0, 200);
  Ramp(s, 300, 508, 200, 1);
  Classified x(s, 0, Settings(45));
  // First call: edges 509 and 512, whose peak search fails; the second call starts again at sample 0
  // and meets the main pulse itself.
  EXPECT_TRUE(x.a.FollowingPulse.Found);
  EXPECT_EQ(x.a.FollowingPulse.PeakIndex, 300);
  EXPECT_EQ(x.a.FollowingPulse.Left, 101);  // the first positive sample
  EXPECT_EQ(x.a.FollowingPulse.Right, 509);

  Helpers h;
  std::copy(s.begin(), s.end(), h.a.DominantWaveform);
  int32_t left = 0, right = 0, index = 7, value = 7;
  EXPECT_TRUE(h.c.NextPulse(300, left, right));
  EXPECT_EQ(left, 509);
  EXPECT_EQ(right, 512);
  EXPECT_FALSE(h.c.FindPeakInRange(left, right, 0, index, value));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(value, 0);
}

namespace {

// E-field patterns for the rule table, in the EField array's own indices.
using EFieldPattern = std::function<void(uint8_t*)>;
// `before` everywhere except [from, to).
EFieldPattern Window(uint8_t before, int from, int to) {
  return [=](uint8_t* e) {
    for (int i = 0; i < kWaveformSamples; ++i) e[i] = i >= from && i < to ? uint8_t(1 - before) : before;
  };
}
// n changes from sample r on, then held; a step back at `step` when it lies after the burst.
EFieldPattern Burst(uint8_t before, int r, int n, int step) {
  return [=](uint8_t* e) {
    for (int i = 0; i < kWaveformSamples; ++i) e[i] = before;
    for (int k = 0; k < n; ++k) e[r + k] = k % 2 == 0 ? uint8_t(1 - before) : before;
    for (int i = r + n; i < kWaveformSamples; ++i) e[i] = e[r + n - 1];
    for (int i = step; i < kWaveformSamples; ++i) e[i] = uint8_t(1 - e[r + n - 1]);
  };
}
// A step at `step` with sample 1 turned over as well.
EFieldPattern StepAndSampleOne(uint8_t before, int step) {
  return [=](uint8_t* e) {
    Window(before, step, kWaveformSamples)(e);
    e[1] = uint8_t(1 - e[1]);
  };
}

// A broad positive pulse at 150 and a broad negative one at 260: room for E-field changes inside both.
Shape TwoBroadPulses() {
  Shape s{};
  Ramp(s, 100, 150, 0, 200);
  Ramp(s, 150, 200, 200, 0);
  Ramp(s, 201, 260, -1, -120);
  Ramp(s, 260, 330, -120, -1);
  return s;
}

// A shallow negative lobe at 60 before the narrow main pulse at 110.
Shape LobeBeforeThePulse() {
  Shape s{};
  Ramp(s, 30, 60, -1, -60);
  Ramp(s, 60, 90, -60, -1);
  Ramp(s, 100, 110, 0, 200);
  Ramp(s, 110, 125, 200, 0);
  return s;
}

}  // namespace

// One capture per rule of the reflection mark and the artificial-noise filter, each chosen so that its
// rule alone decides: with the rule broken, the result turns over.
TEST(WaveformClassification, EachReflectionAndNoiseRuleDecidesOneCapture) {
  struct Case {
    const char* rule;
    Shape shape;
    EFieldPattern eField;
    uint32_t sensitivity;
    bool reflected;  // with the reflection inverter on (sensitivity 45), or as the filter saw it
    bool kept;
  } cases[] = {
      // Reflection, seen through the inverter at the default sensitivity.
      {"both leads beyond 20 samples", TwoBroadPulses(), Window(0, 0, 50), 45, true, true},
      {"E-field disturbed at the main peak", SingleNarrowPulse(), Window(0, 92, 160), 45, true, true},
      {"both leads late, one by more than 15", TwoBroadPulses(), Window(0, 104, 217), 45, true, true},
      {"a lead within 10 samples clears the mark", CloudToGround(), Window(0, 0, 167), 45, false, true},
      // Suspect rules at "High".
      {"60: busy E-field before a lead beyond 9", SingleNarrowPulse(), Burst(0, 70, 10, 111), 60, false, false},
      {"60: E-field disturbed at the other peak", SingleNarrowPulse(), Window(0, 0, 176), 60, false, false},
      {"60: disturbed main peak of a reflection", LobeBeforeThePulse(), StepAndSampleOne(0, 91), 60, true, false},
      {"60: gap of a reflection", TwoBroadPulses(), Window(0, 0, 1), 60, true, false},
      // Suspect rules at "Very high".
      {"75: eight E-field changes before the pulse", SingleNarrowPulse(), Burst(0, 13, 8, 111), 75, false, false},
      {"75: gap", SingleNarrowPulse(), Window(0, 0, 3), 75, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    WaveformBuffers b;
    WaveformAnalysis a;
    ScaledForClassification(c.shape, b, a);
    c.eField(b.EField);
    EXPECT_EQ(ClassifyWaveform(b, a, Settings(c.sensitivity, 1, c.sensitivity == 45)), c.kept);
    EXPECT_EQ(a.Reflected, c.reflected);
    EXPECT_EQ(a.ArtificialNoise, !c.kept);
  }
}

TEST(WaveformClassification, BusyEFieldShapeKeepsItsPolarity) {
  // Twelve excursions and thirty E-field changes far from the pulse: shape code 6, whose polarity is
  // not turned over as that of an "other" capture is.
  Shape s = SingleNarrowPulse();
  AddExcursions(s, 12);
  for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
    WaveformBuffers b;
    WaveformAnalysis a;
    ScaledForClassification(s, b, a);
    Burst(before, 420, 30, kWaveformSamples)(b.EField);
    ClassifyWaveform(b, a, Settings(45));
    EXPECT_EQ(a.StrikeType, kIntracloud);
    EXPECT_EQ(a.Polarity, before ? kNegative : kPositive) << int(before);
  }
}

TEST(WaveformClassification, SecondFollowingPulseMustStartAfterTheMainPeak) {
  // The following search restarts from sample 0 and comes back to the main pulse itself; so does the
  // search for the one after it, which therefore is not found.
  Shape s{};
  Ramp(s, 100, 300, 0, 200);
  Ramp(s, 300, 508, 200, 1);
  Classified x(s, 0, Settings(45));
  ASSERT_EQ(x.a.FollowingPulse.PeakIndex, 300);
  EXPECT_FALSE(x.a.SecondFollowingPulse.Found);
}

TEST(WaveformPulseHelpers, EdgesAndNeighbourSearchesAtTheirLimits) {
  Helpers h;
  int32_t left = 0, right = 0;
  std::fill(std::begin(h.a.DominantWaveform), std::end(h.a.DominantWaveform), 5);
  h.c.FindPulseEdges(100, left, right);
  EXPECT_EQ(left, 9);
  EXPECT_EQ(right, 511);
  EXPECT_FALSE(h.c.PrevPulse(10, left, right));
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, -1);
  EXPECT_FALSE(h.c.NextPulse(511, left, right));

  h.a.DominantWaveform[10] = 0;  // the only change lies at sample 10
  EXPECT_FALSE(h.c.PrevPulse(50, left, right));
  h.a.DominantWaveform[40] = -3;
  h.a.DominantWaveform[41] = -3;
  EXPECT_TRUE(h.c.PrevPulse(50, left, right));
  EXPECT_EQ(right, 41);
  EXPECT_EQ(left, 10);  // from 39 down nothing changes sign but sample 10
  EXPECT_TRUE(h.c.NextPulse(20, left, right));
  EXPECT_EQ(left, 40);
  EXPECT_EQ(right, 511);  // sample 42 is positive again and nothing after it changes sign
}

TEST(WaveformPulseHelpers, PeakRangeExcursionsAndToggles) {
  Helpers h;
  int32_t index = 0, value = 0;
  h.a.DominantWaveform[20] = -50;
  h.a.DominantWaveform[30] = 50;
  EXPECT_TRUE(h.c.FindPeakInRange(10, 40, 50, index, value));
  EXPECT_EQ(index, 30);  // the last of equal magnitudes
  EXPECT_EQ(value, 50);
  EXPECT_FALSE(h.c.FindPeakInRange(10, 40, 51, index, value));
  EXPECT_TRUE(h.c.FindPeakInRange(50, 60, 0, index, value));
  EXPECT_EQ(index, 59);  // a range of zeros yields its last index
  for (auto [from, to] : {std::pair{40, 10}, std::pair{9, 40}, std::pair{10, 512}}) {
    index = value = 7;
    EXPECT_FALSE(h.c.FindPeakInRange(from, to, 0, index, value));
    EXPECT_EQ(index, 0);
  }

  EXPECT_EQ(h.c.CountExcursions(60, 10, 501), -1);
  EXPECT_EQ(h.c.CountExcursions(40, 10, 501), 1);
  h.a.DominantWaveform[501] = 70;  // a run on the last sample counts
  EXPECT_EQ(h.c.CountExcursions(40, 10, 501), 2);

  h.b.EField[12] = 1;
  h.b.EField[13] = 1;
  h.b.EField[14] = 0;
  h.b.EField[501] = 1;
  EXPECT_EQ(h.c.CountEFieldToggles(10, 501), 3);
  EXPECT_EQ(h.c.CountEFieldToggles(12, 13), 0);
}

TEST(WaveformPulseHelpers, RiseTimeAndEFieldHoldTime) {
  Helpers h;
  Shape s = CloudToGround();
  std::copy(s.begin(), s.end(), h.a.DominantWaveform);
  EXPECT_DOUBLE_EQ(h.c.RiseTime(110, 0.1, 0.9), 1.0);  // 180 at 109, 20 at 101
  EXPECT_DOUBLE_EQ(h.c.RiseTime(5, 0.1, 0.9), -0.625);  // before the capture's valid part: tLow is p

  h.b.EField[120] = 1;
  EXPECT_DOUBLE_EQ(h.c.EFieldHoldTime(100, 120), 2.5);
  h.b.EField[120] = 0;
  h.b.EField[121] = 1;  // right after `to`: not examined
  EXPECT_DOUBLE_EQ(h.c.EFieldHoldTime(100, 120), (511 - 100) * 0.125);
  h.b.EField[130] = 1;
  EXPECT_DOUBLE_EQ(h.c.EFieldHoldTime(100, 120), 3.75);
}

TEST(WaveformPulseHelpers, EFieldIndicesBeforeTheCaptureReadSampleZero) {
  Helpers h;
  // The bytes just before EField in memory are ChannelB's last sample: make them differ from E[0].
  h.b.ChannelB[511] = 0x01010101;
  h.a.DominantWaveform[12] = 100;
  h.a.DominantWaveform[13] = 150;
  h.a.DominantWaveform[14] = 200;
  h.a.DominantWaveform[15] = 50;
  PhaseOffsetResult r = h.c.PhaseOffsets(14, true);  // E[-6 .. 14] with E all 0
  EXPECT_NE(r.Lead, kDisturbedEField);
  EXPECT_EQ(r.Lead, (11 - 10) - (14 - 10));
  h.b.EField[0] = 1;
  EXPECT_EQ(h.c.PhaseOffsets(14, true).Lead, kDisturbedEField);

  // A pulse from sample 9: its rising edge's middle lies before the E-field's start.
  h.b.EField[0] = 1;
  h.b.EField[1] = 1;
  h.a.DominantWaveform[9] = 50;
  h.a.DominantWaveform[10] = 190;
  h.a.DominantWaveform[11] = 200;
  PulseRecord first;
  first.PeakIndex = 11;
  first.Left = 9;
  first.Right = 20;
  EXPECT_EQ(h.c.PulsePolarity(first, kShapeSingleNarrow), kNegative);  // E[0] agrees with E[1]
}

TEST(WaveformPulseHelpers, PhaseOffsetsLeadOfAnEarlyEFieldChange) {
  Helpers h;
  Shape s = SingleNarrowPulse();
  std::copy(s.begin(), s.end(), h.a.DominantWaveform);
  EFieldStep(h.b, 60, 0);
  // Pulse starts at 100 (L' = 90); the E-field turned at 60, so the lead is 90 - 59.
  PhaseOffsetResult r = h.c.PhaseOffsets(110, false);
  EXPECT_EQ(r.Lead, 31);
  EXPECT_EQ(r.EL, 59);
  EXPECT_EQ(r.ER, 115);  // no change after R' - 20: R' itself
  // Earlier flag: an EL more than half the span before L' is pulled back to L'.
  EXPECT_EQ(h.c.PhaseOffsets(110, true).Lead, 0);
}

TEST(WaveformPulseHelpers, AmplitudeRatioIsZeroWhenTheMainPeakScaledToZero) {
  Helpers h;
  Shape s = CloudToGround();
  std::copy(s.begin(), s.end(), h.a.DominantWaveform);
  h.a.MainPulse = PulseRecord{110, 0, 100, 140, 5.0, false};
  h.a.PrecedingPulse = PulseRecord{60, 50, 50, 70, 2.5, true};
  const int32_t zeroMain = h.c.CgScore(h.a.PrecedingPulse, h.a.MainPulse);
  h.a.MainPulse.PeakValue = 100;
  const int32_t lowRatio = h.c.CgScore(h.a.PrecedingPulse, h.a.MainPulse);
  h.a.PrecedingPulse.PeakValue = 80;
  const int32_t highRatio = h.c.CgScore(h.a.PrecedingPulse, h.a.MainPulse);
  EXPECT_EQ(zeroMain, lowRatio);
  EXPECT_GT(highRatio, lowRatio);
}
