// Strike location: bearing and range from the analysed capture, the noise ranging assist, the
// return-stroke rule, then storing, correcting and announcing the strike.
#include "core/strike_location.h"

#include <cmath>
#include <string>

#include "core/rounding.h"
#include "core/zarvane_state.h"

namespace {

constexpr float kRangeOffset = static_cast<float>(0.09235 * 0.27 * 1.2);
constexpr float kRangeGain = static_cast<float>(0.09235 / (0.09235 - 0.09235 * 0.27) * 1.35);
constexpr int kNoiseLookBack = 6;
constexpr int kReturnStrokeLookBack = 12;
constexpr uint32_t kReturnStrokeWindowMs = 700;
constexpr double kReturnStrokeWindowDeg = 8.0;

}  // namespace

StrikeComponents ComputeStrikeComponents(int32_t peakToPeakA, int32_t peakToPeakB, int32_t signA, int32_t signB) {
  StrikeComponents c;
  float a = static_cast<float>(peakToPeakA);
  float b = static_cast<float>(peakToPeakB);
  float sum = a * a + b * b;
  // (a^2 + b^2)^0.75; huge amplitudes overflow to infinity and end with range 0, which is dropped.
  float m = std::sqrt(std::sqrt(sum * sum * sum));
  if (m == 0.0f) {
    c.x = static_cast<float>(signB);
    c.y = static_cast<float>(signA);
  } else {
    c.x = static_cast<float>(signB) * b / m;
    c.y = static_cast<float>(signA) * a / m;
  }
  float amplitude = std::sqrt(c.x * c.x + c.y * c.y);  // (a^2 + b^2)^-0.25
  float r = amplitude - kRangeOffset;
  if (!(r > 0.0f)) r = 0.0f;
  r = r * kRangeGain;
  // Near-range compression: a factor L(2 - L) below L = 1, none above.
  float l = r > 0.0f ? std::sqrt(10000.0f / 3.0f * r) / std::sqrt(250.0f) : 0.0f;
  float f = l * (2.0f - l);
  if (l > 1.0f) f = 2.0f - f;
  if (f > 1.0f) f = 1.0f;
  if (f < 0.01f) f = 0.01f;
  c.range = r * f;
  return c;
}

double BearingFromComponents(double u, double v) {
  if (u == 0.0 && v == 0.0) return -1.0;
  if (u == 0.0) return v < 0.0 ? 270.0 : 90.0;
  if (v == 0.0) return u < 0.0 ? 360.0 : 180.0;
  double t = std::atan(std::fabs(v) / std::fabs(u)) * 180.0 / M_PI;
  if (u > 0.0) return v > 0.0 ? 180.0 - t : 180.0 + t;
  return v > 0.0 ? t : 360.0 - t;
}

bool WithinReturnStrokeWindow(double bearing, double centre) {
  double lo = centre - kReturnStrokeWindowDeg;
  if (lo < 0.0) lo += 360.0;
  double hi = centre + kReturnStrokeWindowDeg;
  if (hi > 360.0) hi -= 360.0;
  if (lo <= hi) return lo <= bearing && bearing <= hi;
  return (lo <= bearing && bearing <= 360.0) || (0.0 <= bearing && bearing <= hi);
}

int NoiseRangingShift(double assist) {
  if (!(assist > 0.0)) return -1;
  if (assist == 0.25) return 2;
  if (assist == 0.75) return 3;
  return 4;
}

double ZarvaneState::BearingFromComponents(double u, double v) const { return ::BearingFromComponents(u, v); }

double ZarvaneState::NoiseStrikeRangeCheck(double range, uint16_t day) {
  if (IsStrikeRingEmpty()) return -1.0;
  if (!StrikeRingCursorsValid()) {
    WriteLog("ERROR NoiseStrikeRangeCheck() function");
    return -1.0;  // nothing counted: no change
  }
  int shift = NoiseRangingShift(NoiseRangingAssist);
  if (shift < 0) return -1.0;
  uint32_t now = TimeOfDay(false);
  int noise = 0;
  // The newest records back to slot 0; the look-back does not wrap.
  for (int32_t i = StrikeRingHead - 1; i >= 0 && i >= StrikeRingHead - kNoiseLookBack && noise < 5; --i) {
    const StrikeRecord& r = StrikeRing[static_cast<size_t>(i)];
    if (IsNoiseRecord(r) && r.Day == day && now - r.Tstamp <= 2u) ++noise;
  }
  if (noise < 3) return -1.0;
  if (noise < 5) --shift;
  return static_cast<double>(TruncToInt(range * 10000.0) >> shift) * 0.0001;
}

double ZarvaneState::ReturnstrokeRecognition(double bearing, uint16_t day) {
  if (IsStrikeRingEmpty()) return -1.0;
  if (!StrikeRingCursorsValid()) {
    WriteLog("ERROR ReturnstrokeRecognition() function");
    return -1.0;
  }
  uint32_t nowMs = TimeOfDay(true);
  for (int32_t i = StrikeRingHead - 1; i >= 0 && i >= StrikeRingHead - kReturnStrokeLookBack; --i) {
    const StrikeRecord& r = StrikeRing[static_cast<size_t>(i)];
    bool match = !IsNoiseRecord(r) && r.Day == day && nowMs - r.TstampMs <= kReturnStrokeWindowMs &&
                 WithinReturnStrokeWindow(bearing, r.BearingCorrected);
    if (match) {
      WriteLog("ReturnstrokeRecognition() dist=" + std::to_string(r.DistanceMeasured));
      return r.DistanceMeasured;
    }
    if (r.Day != day) return -1.0;
  }
  return -1.0;
}

void ZarvaneState::LocateStrike() {
  StrikeComponents c = ComputeStrikeComponents(Analysis.PeakToPeakA, Analysis.PeakToPeakB, Analysis.SignA,
                                               Analysis.SignB);
  float range = c.range;
  // The bearing always comes from the signed components, also for a capture too strong to range: the
  // quadrant is in the signs, which a plain atan(y / x) loses.
  float bearing = static_cast<float>(::BearingFromComponents(c.y, c.x));
  if (bearing < 0.0f) return;  // no direction at all
  if (PhaseErrorCheck && Analysis.Reflected) {
    bearing += 180.0f;
    if (bearing >= 360.0f) bearing -= 360.0f;
    if (bearing == 0.0f) bearing = 360.0f;  // due north is 360, never 0
  }

  if (NoiseRangingAssist > 0.0) {
    int16_t year = 0, month = 0, day = 0;
    CurrentDate(year, month, day);
    double r = NoiseStrikeRangeCheck(range, static_cast<uint16_t>(day));
    if (r != -1.0) range = static_cast<float>(r);
    double d = ReturnstrokeRecognition(bearing, static_cast<uint16_t>(day));
    if (d != -1.0) {
      // A return stroke of the earlier strike: its distance, and negative cloud-to-ground.
      range = static_cast<float>(d * RangeUnit);
      Analysis.StrikeType = 0;
      Analysis.Polarity = 1;
    }
  }

  int32_t km = RoundToInt(range / RangeUnit);
  if (km < kNearestStrikeKm) {
    km = kNearestStrikeKm;
    range = static_cast<float>(km * RangeUnit);
  }
  if (!StoreStrike(km, bearing)) return;
  int32_t slot = LastStrikeIndex();
  double distance = RangingKernelLookup(false, range, bearing) / RangeUnit;

  StrikeRecord& stored = StrikeRing[static_cast<size_t>(slot)];
  double feedBearing = stored.BearingMeasured;
  // With CG ranging only negative CG (or all CG) may open cells; the rest joins existing ones.
  bool existingCellsOnly = false;
  if (CGRanging) {
    existingCellsOnly = stored.StrikeType != 0 || (NegativeCGRanging && stored.Polarity != 1);
  }
  FeedStormTracker(feedBearing, stored.Polarity, stored.StrikeType, distance, existingCellsOnly);

  StrikeRecord& corrected = StrikeRing[static_cast<size_t>(slot)];
  corrected.BearingCorrected = feedBearing;
  corrected.DistanceCorrected = RoundToInt(distance);
  StrikeToScreen(corrected.DistanceCorrected, corrected.BearingCorrected, corrected.PlotXCorrected,
                 corrected.PlotYCorrected);
  OnStrikeEvent();
}
