#include "core/bearing.h"

#include <cmath>

double RotateBearingBy(double bearing, int32_t antennaAlignment, uint32_t xySwap) {
  if (antennaAlignment == 0 && xySwap == 0) return bearing;
  double b = bearing + antennaAlignment + static_cast<double>(xySwap);
  if (b > 360.0) b -= 360.0;
  if (b < 0.0) b += 360.0;
  // Offsets far outside their ranges (a damaged file) still give a bearing on the compass.
  if (b > 360.0 || b < 0.0) {
    b = std::fmod(b, 360.0);
    if (b < 0.0) b += 360.0;
  }
  return b;
}
