#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Half away from zero, from the integral and fractional parts (floor(x + 0.5) is wrong for
// 0.49999999999999994). NaN gives 0; values past the int32 limits saturate.
int32_t RoundToInt(double x);

// Truncation toward zero with the same safety: NaN gives 0, out-of-range values saturate.
// Every float-to-integer conversion that is not a rounding goes through this.
// Inline: the map redraw converts two coordinates of every strike.
inline int32_t TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (x <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);  // truncates toward zero
}
