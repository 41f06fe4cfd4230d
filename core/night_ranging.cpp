/*
 * Keeps the night factor and corrects ranges through the kernel. The factor is 1.0 when night
 * ranging is off; otherwise it comes from a sun calculator fed the live time, latitude, longitude
 * and UTC offset. For a range, the bearing (rotated unless already so) picks one of 8 sectors and
 * the range one of 7 bands; that cell's value shifts the range, doubled when SRng2XBoost is set.
 */
#include "core/bearing.h"
#include "core/ranging_kernel.h"
#include "core/sun_calc.h"
#include "core/zarvane_state.h"

void ZarvaneState::UpdateNightFactor() { CurrentNightFactor = NightRangingEnabled ? ComputeNightFactor() : 1.0; }

double ZarvaneState::ComputeNightFactor() {
  if (!NightRangingEnabled) return 1.0;
  // Created on first use and reused after that.
  if (!SunCalculator) SunCalculator = std::make_unique<SunCalc>(clock);
  // Always the live clock: a replay computes its own factor with a calculator of its own.
  SunCalculator->Compute(TimeOfDay(false), Latitude, Longitude, UTCOffset, std::string());
  return NightFactorFor(*SunCalculator, NightRangingFactor);
}

double ZarvaneState::RotateBearing(double bearing) const {
  return RotateBearingBy(bearing, CFG.AntennaAlignment, CFG.XYSwap);
}

double ZarvaneState::RangingKernelLookup(bool rotated, double range, double bearing) {
  double b = rotated ? bearing : RotateBearing(bearing);
  SectorIndex = KernelSector(b);
  BandIndex = KernelBand(range);
  double boost = SRng2XBoost ? 2.0 : 1.0;
  return KernelCorrectedRange(range, CFG.RangingKernel[SectorIndex][BandIndex], boost, RangeUnit);
}
