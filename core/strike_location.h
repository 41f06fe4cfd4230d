#pragma once
#include <cstdint>

// The maths of strike location, free of state. Working values are single precision, as the detector's
// ranging was calibrated with them.

// Range and bearing components from the signed peak-to-peak amplitudes of the two antenna channels.
struct StrikeComponents {
  float x = 0.0f;      // east component: SignB x b, normalised
  float y = 0.0f;      // SignA x a, normalised
  float range = 0.0f;  // normalised range (RangeUnit per km), 0 for captures too strong to range
};
StrikeComponents ComputeStrikeComponents(int32_t peakToPeakA, int32_t peakToPeakB, int32_t signA, int32_t signB);

// Compass bearing of the vector with east component v and north component -u: degrees clockwise from
// north in (0, 360], due north 360; -1.0 for the zero vector.
double BearingFromComponents(double u, double v);

// True when bearing lies within +-8 degrees of centre, across north as well.
bool WithinReturnStrokeWindow(double bearing, double centre);

// The nearest distance the scale can show. Closer strikes (a full-swing capture, a detector report of
// a mile or two) are held here rather than rounded to 0 km and lost: they are the ones that matter most.
constexpr int32_t kNearestStrikeKm = 1;

// Bit shift of the noise ranging assist: 2 weak (0.25), 3 moderate (0.75), 4 any other positive
// strength; -1 when the assist is off (0 or not a number).
int NoiseRangingShift(double assist);
