/*
 * Keeps cached strike pixels across redraws and computes them when a slot misses.
 */
#include "core/strike_positions.h"

#include "core/bearing.h"

void StrikePositionCache::Prepare(const StrikePlotGeometry& geometry, int32_t antennaAlignment, uint32_t xySwap,
                                  size_t slots) {
  // Any change of view voids every pixel: entries reset to distance 0, which At never reuses.
  if (!(geometry == geometry_) || antennaAlignment != antennaAlignment_ || xySwap != xySwap_) {
    geometry_ = geometry;
    antennaAlignment_ = antennaAlignment;
    xySwap_ = xySwap;
    entries_.assign(slots, Entry{});
    return;
  }
  entries_.resize(slots);
}

PixelPoint StrikePositionCache::Work(size_t slot, int32_t distanceKm, double bearingDeg, uint64_t bits) {
  const PixelPoint p = geometry_.At(distanceKm, RotateBearingBy(bearingDeg, antennaAlignment_, xySwap_));
  // A slot past the prepared count gets its pixel but no entry.
  if (slot < entries_.size()) entries_[slot] = Entry{bits, distanceKm, p};
  return p;
}
