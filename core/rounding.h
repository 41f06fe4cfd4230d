#pragma once
#include <cstdint>

// Half away from zero, from the integral and fractional parts (floor(x + 0.5) is wrong for
// 0.49999999999999994). NaN gives 0; values past the int32 limits saturate.
int32_t RoundToInt(double x);

// Truncation toward zero with the same safety: NaN gives 0, out-of-range values saturate.
// Every float-to-integer conversion that is not a rounding goes through this.
int32_t TruncToInt(double x);
