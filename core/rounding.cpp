/*
 * Splits the value with modf, steps the whole part one unit away from zero when the fraction
 * reaches a half, then clamps the result through Saturate.
 */
#include "core/rounding.h"

#include <cmath>
#include <limits>

namespace {
int32_t Saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
}  // namespace

int32_t RoundToInt(double x) {
  if (std::isnan(x) || x == 0.0) return 0;
  double integral = 0.0;
  double fraction = std::modf(x, &integral);
  if (x > 0) return Saturate(fraction < 0.5 ? integral : integral + 1.0);
  // For a negative value the fraction is negative too: -2.5 splits into -2 and -0.5, and a
  // fraction of size 0.5 steps down to -3.
  return Saturate(std::fabs(fraction) < 0.5 ? integral : integral - 1.0);
}
