/*
 * Classifies one scaled capture from its dominant channel (W, the copy ClassifyWaveform makes
 * first) and its E-field states (E), which the phase and polarity tests read ten samples behind
 * the W index. ClassifyWaveform finds the main peak and its edges, counts excursions and E-field
 * toggles, and tests for a reflected strike through PhaseOffsets. SearchPulse then looks for a
 * preceding, a following and a second following pulse with PrevPulse, NextPulse and
 * FindPeakInRange. The pulses found choose a shape: a narrow single or pair, cloud-to-ground by
 * the points of CgScore, or a busy or other intracloud shape, with PulsePolarity giving the sign.
 * At noise sensitivities 60 and 75 a last filter may reject the capture as artificial noise.
 */
#include "core/waveform_classification.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/rounding.h"

namespace {

// Every sample-count difference is multiplied by this to give microseconds: 8 samples make 1 us.
constexpr double kSampleTime = 0.125;  // us per sample

// Zero counts as not positive, so a zero sample ends a positive run in every edge search.
bool IsPositive(int32_t v) { return v > 0; }

// Widened to 64 bits first, so the magnitude of the most negative int32_t does not overflow.
int64_t Magnitude(int32_t v) { return std::llabs(int64_t{v}); }

// Holds every read of W and E inside 0..kWaveformLastSample; an index past either end reads the
// end sample.
int32_t ClampIndex(int32_t i) { return std::clamp(i, 0, kWaveformLastSample); }

}  // namespace

// Keeps references only: the buffers, the analysis record and the settings must outlive the
// classifier.
WaveformClassifier::WaveformClassifier(const WaveformBuffers& buffers, WaveformAnalysis& analysis,
                                       const WaveformSettings& settings)
    : buffers_(buffers), a_(analysis), settings_(settings) {}

int32_t WaveformClassifier::W(int32_t i) const { return a_.DominantWaveform[ClampIndex(i)]; }

// Offsets such as p - 20 or R' - 20 fall before the capture for early peaks; they read sample 0.
uint8_t WaveformClassifier::E(int32_t i) const { return buffers_.EField[ClampIndex(i)]; }

// Each edge is the first sample of the opposite sign on that side of p, not the pulse's last
// sample. When no change is found, left stays 9 and right 511, so the search covers samples
// 10..510 only.
void WaveformClassifier::FindPulseEdges(int32_t p, int32_t& left, int32_t& right) const {
  const bool sign = IsPositive(W(p));
  left = 9;
  for (int32_t i = p - 1; i >= 10; --i) {
    if (IsPositive(W(i)) != sign) {
      left = i;
      break;
    }
  }
  right = 511;
  for (int32_t i = p + 1; i < 511; ++i) {
    if (IsPositive(W(i)) != sign) {
      right = i;
      break;
    }
  }
}

// Steps back over the run holding from, then over the pulse before it: right is the first
// opposite-sign sample found (that pulse's last), left the first sample before its start, or 10.
// Fails when from is 10 or less or no sign change lies above sample 10.
bool WaveformClassifier::PrevPulse(int32_t from, int32_t& left, int32_t& right) const {
  left = right = -1;
  if (from <= 10) return false;
  from = std::min(from, kWaveformLastSample);
  const bool sign = IsPositive(W(from));
  int32_t change = -1;
  for (int32_t i = from; i >= 10; --i) {
    if (IsPositive(W(i)) != sign) {
      change = i;
      break;
    }
  }
  if (change < 0 || change == 10) return false;
  right = change;
  const bool inner = IsPositive(W(right - 2));
  left = 10;
  for (int32_t i = right - 2; i >= 10; --i) {
    if (IsPositive(W(i)) != inner) {
      left = i;
      break;
    }
  }
  return true;
}

// The mirror of PrevPulse: left is the first sample of the next opposite-sign run after from,
// right the first sample past that run, or 511 when it reaches the end. Fails when from is 511 or
// later or the run holding from lasts to the end.
bool WaveformClassifier::NextPulse(int32_t from, int32_t& left, int32_t& right) const {
  left = right = -1;
  if (from >= 511) return false;
  from = std::max(from, 0);
  const bool sign = IsPositive(W(from));
  int32_t change = -1;
  for (int32_t i = from; i <= 511; ++i) {
    if (IsPositive(W(i)) != sign) {
      change = i;
      break;
    }
  }
  if (change < 0 || change == 511) return false;
  left = change;
  if (left == 509 || left == 510) {
    // Too close to the end to read a pulse: its right edge lies past the capture.
    right = left + 3;
    return true;
  }
  const bool inner = IsPositive(W(left + 2));
  right = 511;
  for (int32_t i = left + 2; i < 511; ++i) {
    if (IsPositive(W(i)) != inner) {
      right = i;
      break;
    }
  }
  return true;
}

// Scans from up to but not including to; with every sample zero the last one, to - 1, is taken
// with value 0. Succeeds when the largest magnitude reaches |level|; bounds out of range return
// false with index and value 0.
bool WaveformClassifier::FindPeakInRange(int32_t from, int32_t to, int32_t level, int32_t& peakIndex,
                                         int32_t& peakValue) const {
  peakIndex = 0;
  peakValue = 0;
  if (to < from || from < 10 || to < 10 || from > 511 || to > 511) return false;
  int64_t best = 0;
  for (int32_t i = from; i < to; ++i) {
    if (Magnitude(W(i)) >= best) {  // the last of equal magnitudes wins
      best = Magnitude(W(i));
      peakIndex = i;
      peakValue = W(i);
    }
  }
  return best >= Magnitude(level);
}

// Counts runs of samples above level in magnitude and subtracts one: one run gives 0, none gives
// -1. Example: magnitudes 0, 9, 9, 0, 9 at level 5 make two runs and return 1.
int32_t WaveformClassifier::CountExcursions(int32_t level, int32_t from, int32_t to) const {
  from = std::max(from, 0);
  to = std::min(to, kWaveformLastSample);
  int32_t runs = 0;
  int32_t i = from;
  while (i <= to) {
    if (Magnitude(W(i)) > level) {
      ++runs;
      while (i <= to && Magnitude(W(i)) > level) ++i;
    } else {
      ++i;
    }
  }
  return runs - 1;
}

// Counts changes of E from to, starting from the state at from; a from below 0 takes sample 0 as
// its start state.
int32_t WaveformClassifier::CountEFieldToggles(int32_t from, int32_t to) const {
  to = std::min(to, kWaveformLastSample);
  uint8_t current = E(from);
  int32_t changes = 0;
  for (int32_t i = std::max(from + 1, 0); i <= to; ++i) {
    if (E(i) != current) {
      ++changes;
      current = E(i);
    }
  }
  return changes;
}

// Walks back from the peak and takes the first samples at or below the high and low fractions of
// its magnitude. Example: magnitudes 100, 95, 80, 40, 8, 3 going back from p = 50 give levels 90
// and 10, tHigh 48, tLow 46 and a stop at 45, so 0.25 us. If the low level is never reached, the
// first sample past the walk stands in for it.
double WaveformClassifier::RiseTime(int32_t p, double low, double high) const {
  const int64_t peak = Magnitude(W(p));
  const int32_t levelHigh = TruncToInt(static_cast<double>(peak) * high);
  const int32_t levelLow = TruncToInt(static_cast<double>(peak) * low);
  int32_t tHigh = 0;
  int32_t tLow = 0;
  bool foundHigh = false;
  bool foundLow = false;
  int32_t stop = p;
  if (p >= 10) {
    // Walk back from the peak until the capture's start or the quiet level (below 6).
    for (int32_t i = std::min(p, kWaveformLastSample);; --i) {
      const int64_t m = Magnitude(W(i));
      if (!foundHigh && m <= levelHigh) {
        tHigh = i;
        foundHigh = true;
      }
      if (!foundLow && m <= levelLow) {
        tLow = i;
        foundLow = true;
      }
      if (i - 1 < 10 || Magnitude(W(i - 1)) < 6) {
        stop = i - 1;
        break;
      }
    }
  }
  if (!foundLow) tLow = stop;
  return (tHigh - tLow) * kSampleTime;
}

// Time from from until E differs from its state there: at to when it already differs, else at the
// first change from to + 2 on, else up to sample 511.
double WaveformClassifier::EFieldHoldTime(int32_t from, int32_t to) const {
  if (E(to) != E(from)) return (to - from) * kSampleTime;
  for (int32_t k = std::max(to + 2, 0); k <= 511; ++k) {
    if (E(k) != E(from)) return (k - from) * kSampleTime;
  }
  return (511 - from) * kSampleTime;
}

// Measures how far the E-field change near peak p leads the start of its pulse. A change of E
// anywhere in p-20..p returns at once as disturbed, with EL and ER 0. Otherwise EL is the last
// change before p-10 and ER the first from rE-19 on; earlier clips EL, and its absence clips ER,
// back to the pulse edge when more than half the pulse span away.
PhaseOffsetResult WaveformClassifier::PhaseOffsets(int32_t p, bool earlier) const {
  PhaseOffsetResult r;
  const uint8_t atPeak = E(p - 10);
  for (int32_t j = p - 20; j <= p; ++j) {
    if (E(j) != atPeak) {
      r.Lead = kDisturbedEField;
      return r;
    }
  }
  // The pulse runs between the nearest samples back near the quiet level on either side.
  const bool positive = W(p) > 0;
  auto nearQuiet = [&](int32_t i) { return positive ? W(i) <= 10 : W(i) >= -10; };
  int32_t l = p;
  for (int32_t i = std::min(p, kWaveformLastSample); i >= 1; --i) {
    if (nearQuiet(i)) {
      l = i;
      break;
    }
  }
  int32_t rr = 510;
  for (int32_t i = std::max(p, 0); i < 510; ++i) {
    if (nearQuiet(i)) {
      rr = i;
      break;
    }
  }
  const int32_t lE = l - 10;
  const int32_t rE = rr - 10;
  const int32_t span = rr - l;

  r.EL = p - 10;
  for (int32_t j = std::min(p - 11, kWaveformLastSample); j >= 1; --j) {
    if (E(j) != atPeak) {
      r.EL = j;
      break;
    }
  }
  // Example: l 90 and rr 110 give lE 80 and span 20; an EL of 69 lies below 70 and is clipped to
  // 80 (Lead 0), while 70 stays (Lead 10).
  if (earlier && r.EL < lE - span / 2.0) r.EL = lE;

  const uint8_t afterPulse = E(rE - 20);
  r.ER = rE;
  for (int32_t j = std::max(rE - 19, 0); j <= 510; ++j) {
    if (E(j) != afterPulse) {
      r.ER = j;
      break;
    }
  }
  if (!earlier && r.ER > rE + span / 2.0) r.ER = rE;
  // Positive when E changed before the pulse began, negative when after.
  r.Lead = lE - r.EL;
  return r;
}

// Nine tests of rise times, E-field hold times, the whole span of the pulses, the second width and
// the neighbour-to-main peak ratio each give a point; 8 points make 100 and all 9 make about 113.
// When first is not the main pulse it is taken first and the main pulse second.
int32_t WaveformClassifier::CgScore(const PulseRecord& first, const PulseRecord& second) const {
  // Compared by address: only the record held in the analysis counts as main, not an equal copy.
  const bool firstIsMain = &first == &a_.MainPulse;
  const PulseRecord& one = firstIsMain ? a_.MainPulse : first;
  const PulseRecord& two = firstIsMain ? second : a_.MainPulse;
  const double r1 = RiseTime(one.PeakIndex, 0.1, 0.9);
  const double e1 = EFieldHoldTime(one.PeakIndex, one.Right);
  const double r2 = RiseTime(two.PeakIndex, 0.1, 0.9);
  const double e2 = EFieldHoldTime(two.PeakIndex, two.Right);

  const int32_t end = a_.SecondFollowingPulse.Found ? a_.SecondFollowingPulse.Right
                      : a_.FollowingPulse.Found    ? a_.FollowingPulse.Right
                                                   : a_.MainPulse.Right;
  const int32_t start = a_.PrecedingPulse.Found ? a_.PrecedingPulse.Left : a_.MainPulse.Left;
  const double totalSpan = (end - start) * kSampleTime;
  const double secondWidth = firstIsMain ? (second.Right - second.Left) * kSampleTime : a_.MainPulse.Width;

  // A main pulse scaled down to 0 has no ratio to speak of.
  const int64_t mainMagnitude = Magnitude(a_.MainPulse.PeakValue);
  double ratio = 0.0;
  if (mainMagnitude != 0) {
    if (a_.PrecedingPulse.Found) {
      ratio = static_cast<double>(Magnitude(a_.PrecedingPulse.PeakValue)) / static_cast<double>(mainMagnitude);
    } else if (a_.FollowingPulse.Found) {
      ratio = static_cast<double>(Magnitude(a_.FollowingPulse.PeakValue)) / static_cast<double>(mainMagnitude);
    }
  }

  int points = 0;
  points += r1 <= 4.5;
  points += r1 <= 3.0;
  points += r2 <= 5.0;
  points += e1 <= 4.5;
  // An e2 above 5 us also passes the next test (above 4 us), so it earns two points.
  points += e2 > 5.0;
  points += e2 > 10.0 * 0.4;
  points += totalSpan >= 25.0;
  points += secondWidth >= 10.0;
  points += ratio > 0.66;
  // Example: 7 points give 87.5, rounded to 88, which passes the threshold of 80 but not 100.
  return RoundToInt(points / 8.0 * 100.0);
}

// Takes the polarity from the E-field state at the peak when the 10 % and 90 % crossings of the
// rising edge, searched from first.Left, come in that order; a nonzero state means negative.
// Otherwise cloud-to-ground shapes are negative and all others positive.
int16_t WaveformClassifier::PulsePolarity(const PulseRecord& first, int shapeCode) const {
  const int32_t peak = first.PeakIndex;
  const uint8_t e1 = E(peak - 10);
  const int32_t lo = RoundToInt(std::fabs(W(peak) * 0.1));
  const int32_t hi = RoundToInt(std::fabs(W(peak) * 0.9));
  int32_t t10 = -1;
  int32_t t90 = -1;
  for (int32_t i = std::max(first.Left, 0); i <= std::min(first.Right - 1, kWaveformLastSample); ++i) {
    const int64_t m = Magnitude(W(i));
    if (t10 < 0 && m > lo) t10 = i;
    if (t90 < 0 && m >= hi) t90 = i;
  }
  // The E-field half-way up the rising edge confirms the E-field at the peak.
  if (t10 >= 0 && t90 >= 0 && t10 < t90 && E((t10 + t90) / 2 - 10) == e1) return e1 != 0 ? kNegative : kPositive;
  return shapeCode == kShapeCloudToGround || shapeCode == kShapeCloudToGroundBusy ? kNegative : kPositive;
}

// Each rejected pulse's peak becomes the start of the next edge search in the same direction. The
// tenth search only records its edges, so Found stays false there; a failed edge search leaves
// Left and Right at -1.
PulseRecord WaveformClassifier::SearchPulse(int32_t start, int32_t level, bool backwards) const {
  constexpr int kMaxEdgeSearches = 10;
  PulseRecord r;
  r.PeakIndex = start;
  for (int call = 1; call <= kMaxEdgeSearches; ++call) {
    int32_t left = 0;
    int32_t right = 0;
    const bool ok = backwards ? PrevPulse(r.PeakIndex, left, right) : NextPulse(r.PeakIndex, left, right);
    r.Left = left;
    r.Right = right;
    if (!ok || call == kMaxEdgeSearches) break;
    // A failed range test leaves PeakIndex 0, so the next search starts again from sample 0.
    FindPeakInRange(left, right, level, r.PeakIndex, r.PeakValue);
    if (Magnitude(r.PeakValue) > level) break;
  }
  r.Width = (r.Right - r.Left) * kSampleTime;
  r.Found = r.Left != -1 && r.Right != -1 && Magnitude(r.PeakValue) > level;
  return r;
}

bool WaveformClassifier::ClassifyWaveform() {
  // Channel 1 picks A; every other value picks B.
  const int32_t* dominant = a_.DominantChannel == 1 ? buffers_.ChannelA : buffers_.ChannelB;
  std::copy(dominant, dominant + kWaveformSamples, a_.DominantWaveform);

  const int32_t maxP = ClampIndex(a_.DominantChannel == 1 ? a_.PeakMaxIndexA : a_.PeakMaxIndexB);
  const int32_t minP = ClampIndex(a_.DominantChannel == 1 ? a_.PeakMinIndexA : a_.PeakMinIndexB);
  // Ties go to the minimum: the maximum wins only when its value exceeds the minimum's magnitude.
  const bool mainIsMax = Magnitude(W(minP)) < W(maxP);
  const int32_t mainPeak = mainIsMax ? maxP : minP;
  const int32_t otherPeak = mainIsMax ? minP : maxP;
  PulseRecord& main = a_.MainPulse;
  main = PulseRecord{};
  main.PeakIndex = mainPeak;
  main.PeakValue = W(mainPeak);
  FindPulseEdges(mainPeak, main.Left, main.Right);
  main.Width = (main.Right - main.Left) * kSampleTime;

  // The level is a third of the main peak by integer division before the magnitude: -250 / 3 gives
  // -83, level 83.
  const int32_t excursions = CountExcursions(static_cast<int32_t>(Magnitude(main.PeakValue / 3)), 10, 501);
  const int32_t eToggles = CountEFieldToggles(10, 501);

  // Reflection: the E-field turns too early or too late against both peaks.
  PhaseOffsetResult atMain;
  PhaseOffsetResult atOther;
  bool reflected = false;
  // Sensitivities 60 and 75 both pass this test, so the noise filter below always reads leads
  // computed here.
  if (settings_.PhaseErrorCheck || settings_.NoiseSensitivity >= 60) {
    // The earlier flag is set for whichever peak comes first, so EL is clipped for the first peak
    // and ER for the second.
    atMain = PhaseOffsets(mainPeak, otherPeak > mainPeak);
    atOther = PhaseOffsets(otherPeak, otherPeak < mainPeak);
    const int32_t leadM = atMain.Lead;
    const int32_t leadO = atOther.Lead;
    // kDisturbedEField is -511, so a disturbed lead also counts as more than 20 in magnitude.
    reflected = (std::abs(leadM) > 20 && std::abs(leadO) > 20) || leadM == kDisturbedEField;
    if (leadM < 0 && leadO < 0 && leadM != kDisturbedEField && leadO != kDisturbedEField &&
        (leadM < -20 * 0.75 || leadO < -20 * 0.75)) {
      reflected = true;
    }
    // A disturbed main lead is never cleared: each clearing term needs the main lead to be
    // undisturbed.
    if (reflected && ((std::abs(leadM) <= 10 && leadO != kDisturbedEField) ||
                      (std::abs(leadO) <= 10 && leadM != kDisturbedEField))) {
      reflected = false;
    }
  }
  a_.Reflected = reflected;

  // Neighbouring pulses count when they reach 20 % of the main peak.
  const int32_t level = static_cast<int32_t>(Magnitude(RoundToInt(main.PeakValue * 0.2)));
  a_.PrecedingPulse = SearchPulse(mainPeak, level, true);
  a_.FollowingPulse = SearchPulse(mainPeak, level, false);
  a_.SecondFollowingPulse = SearchPulse(a_.FollowingPulse.PeakIndex, level, false);
  // Counts only when it starts after the main peak, whatever peak index the following search left
  // behind.
  a_.SecondFollowingPulse.Found = a_.SecondFollowingPulse.Found && a_.SecondFollowingPulse.Left > mainPeak;

  int shape = kShapeUndecided;
  // Stands in as the second pulse when no neighbour was found; its width is 0, so the narrow-pair
  // test rests on the first pulse alone.
  const PulseRecord empty{};
  const PulseRecord* first = &main;
  const PulseRecord* second = &empty;
  if (a_.PrecedingPulse.Found) {
    first = &a_.PrecedingPulse;
    second = &main;
  } else if (a_.FollowingPulse.Found) {
    second = &a_.FollowingPulse;
  } else if (main.Width < 4.0 && excursions <= 2) {
    shape = kShapeSingleNarrow;
  }
  if (shape == kShapeUndecided && excursions == 2 && first->Width <= 4.0 && second->Width <= 4.0) {
    shape = kShapeNarrowPair;
  }
  if (shape == kShapeUndecided) {
    // The USB detector's captures score lower for the same stroke.
    const double threshold = settings_.DetectorType == 3 ? 80.0 : 100.0;
    if (CgScore(*first, *second) >= threshold) {
      shape = kShapeCloudToGround;
      // Toggles are counted only from sample 10 to the first pulse's left edge.
      if (CountEFieldToggles(10, first->Left) >= 15 || excursions > 5) shape = kShapeCloudToGroundBusy;
    }
  }
  a_.Polarity = PulsePolarity(*first, shape);
  if (shape == kShapeUndecided) {
    shape = eToggles > 20 && excursions > 9 ? kShapeBusyEField : kShapeOther;
    if (shape == kShapeOther) a_.Polarity = a_.Polarity == kPositive ? kNegative : kPositive;
  }
  a_.StrikeType = shape == kShapeCloudToGround || shape == kShapeCloudToGroundBusy ? kCloudToGround : kIntracloud;

  a_.ArtificialNoise = false;
  // Any other sensitivity skips the filter and accepts the capture.
  if (settings_.NoiseSensitivity != 60 && settings_.NoiseSensitivity != 75) return true;
  const int32_t leadM = atMain.Lead;
  const int32_t leadO = atOther.Lead;
  // The gap runs from the later of the two EL values to the other peak's ER.
  const int32_t gap = atMain.EL > atOther.EL ? std::abs(atMain.EL - atOther.ER) : std::abs(atOther.EL - atMain.ER);
  const int32_t eBefore = CountEFieldToggles(10, first->PeakIndex);
  bool reject = false;
  if (settings_.NoiseSensitivity == 60) {
    const bool suspect = (eBefore > 9 && std::abs(leadM) > 9) || leadO == kDisturbedEField ||
                         (leadM == kDisturbedEField && reflected) || (gap > 1 && reflected);
    reject = suspect || excursions > 20;
  } else {
    const bool suspect = eBefore >= 8 || leadM == kDisturbedEField || leadO == kDisturbedEField || gap > 1 || reflected;
    reject = suspect || excursions > 10;
  }
  a_.ArtificialNoise = reject;
  return !reject;
}

// A classifier lives for this one call and keeps nothing between captures.
bool ClassifyWaveform(const WaveformBuffers& buffers, WaveformAnalysis& analysis, const WaveformSettings& settings) {
  return WaveformClassifier(buffers, analysis, settings).ClassifyWaveform();
}
