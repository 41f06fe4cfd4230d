#include "core/map_geometry.h"
#include "core/rounding.h"
#include "core/strike_plot.h"
#include "core/zarvane_state.h"

uint32_t ZarvaneState::MapRangeKm() const { return SanitizeMapRange(CFG.MapRange); }

void ZarvaneState::ApplyRangeState(const RangeState& s) {
  CFG.MapRange = s.MapRange;
  RangeStepIndex = s.RangeStepIndex;
  RangeRingIndex = s.RangeRingIndex;
}

// The zoom arithmetic and the range menu's rule give the same indices for every step, so they are derived.
RangeState ZarvaneState::CurrentRangeState() const { return RangeStateFor(MapRangeKm()); }

PixelPoint ZarvaneState::PolarToCanvas(int32_t distanceKm, bool applyPlotScale, double bearingDeg) const {
  return ::PolarToCanvas(distanceKm, applyPlotScale, bearingDeg, TruncToInt(MapWidth), MapRangeKm(), PlotScale);
}

int32_t ZarvaneState::AgeColourBucket(uint32_t ageSeconds) const {
  return ::AgeColourBucket(ageSeconds, CFG.HistoryBandLimits);
}
