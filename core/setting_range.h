#pragma once
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/rounding.h"

// The inclusive range a stored setting is held to when it is loaded.
struct SettingRange {
  double lo;
  double hi;
};

// A value outside the range becomes the nearest bound (an infinity too); NaN becomes the default.
inline double KeepInRange(double v, SettingRange r, double def) {
  if (std::isnan(v)) return def;
  return std::clamp(v, r.lo, r.hi);
}

// The same for a field of any numeric type. Every type used holds its values exactly as a double;
// an integer field comes back through the saturating conversion, exact for a whole number in range.
template <typename T>
void KeepFieldInRange(T& field, SettingRange r, double def) {
  static_assert(std::is_floating_point_v<T> || (std::is_integral_v<T> && sizeof(T) <= 4));
  const double v = KeepInRange(static_cast<double>(field), r, def);
  if constexpr (std::is_floating_point_v<T>) {
    field = static_cast<T>(v);
  } else {
    field = static_cast<T>(TruncToInt(v));
  }
}
