#pragma once
#include <cstdint>
#include <string>

// Kilometres in the unit the user chose (DistanceUnits: 1 miles, 2 nautical miles, anything else
// kilometres), by the factors the detector's commands and every display share.
inline constexpr double kMilesPerKm = 0.625;
inline constexpr double kNauticalMilesPerKm = 0.542;

inline double UnitFactorOf(uint32_t distanceUnits) {
  if (distanceUnits == 1) return kMilesPerKm;
  if (distanceUnits == 2) return kNauticalMilesPerKm;
  return 1.0;
}

inline std::string UnitNameOf(uint32_t distanceUnits) {
  if (distanceUnits == 1) return "mi";
  if (distanceUnits == 2) return "nm";
  return "km";
}
