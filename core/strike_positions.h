#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/map_geometry.h"

// Map pixels of the ring's strikes, kept from one redraw to the next. A strike's pixel changes only with
// its own distance and bearing or with the map's scale and rotation, and working it out (a sine and a
// cosine) is most of what redrawing an unchanged ring costs. The pixels are those StrikePlotGeometry
// gives for the rotated bearing, bit for bit.
class StrikePositionCache {
 public:
  // Before a redraw: keeps what is known when scale and rotation are those of the last redraw.
  void Prepare(const StrikePlotGeometry& geometry, int32_t antennaAlignment, uint32_t xySwap, size_t slots);
  // The pixel of ring slot `slot` holding a strike at this distance (above 0) and unrotated bearing.
  PixelPoint At(size_t slot, int32_t distanceKm, double bearingDeg) {
    uint64_t bits;
    std::memcpy(&bits, &bearingDeg, sizeof bits);
    if (slot < entries_.size()) {
      const Entry& e = entries_[slot];
      if (e.distanceKm == distanceKm && e.bearingBits == bits && distanceKm != 0) return e.pixel;
    }
    return Work(slot, distanceKm, bearingDeg, bits);
  }

 private:
  PixelPoint Work(size_t slot, int32_t distanceKm, double bearingDeg, uint64_t bits);
  struct Entry {
    uint64_t bearingBits = 0;
    int32_t distanceKm = 0;  // 0: nothing known (a plotted strike is always further out)
    PixelPoint pixel;
  };
  StrikePlotGeometry geometry_{0, 0.0, 0, 1.0};
  int32_t antennaAlignment_ = 0;
  uint32_t xySwap_ = 0;
  std::vector<Entry> entries_;
};
