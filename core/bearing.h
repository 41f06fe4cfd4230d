#pragma once
#include <cstdint>

// A bearing turned by the antenna alignment and the channel swap, wrapped into 0..360 (360 stays 360).
double RotateBearingBy(double bearing, int32_t antennaAlignment, uint32_t xySwap);
