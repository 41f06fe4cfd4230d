#include "core/strike_plot.h"

#include "core/config_record.h"
#include "core/registry_settings.h"
#include "core/strike_record.h"

int32_t AgeColourBucket(uint32_t ageSeconds, const uint32_t (&bandLimits)[6]) {
  for (int32_t i = 0; i < 6; ++i) {
    if (ageSeconds <= bandLimits[i]) return i;
  }
  return 6;
}

int32_t SymbolIndexOf(int16_t strikeType, int16_t polarity, bool old) {
  int32_t index;
  if (strikeType == 1) {
    index = polarity == 1 ? 1 : 3;
  } else {
    index = polarity == 0 ? 2 : 0;
  }
  return old ? index + 4 : index;
}

StrikePlotChoice ChooseStrikePlot(const StrikeRecord& r, uint32_t age, bool correlated, const ConfigRecord& cfg,
                                  const RegistrySettings& settings) {
  StrikePlotChoice c;
  if (r.BearingMeasured == -1.0 || age >= cfg.StrikePersistence) return c;
  c.recentMarker = cfg.NewStrikeFlag && age < cfg.NewStrikePersistence ? r.StrikeType : kOldStrikeMarker;
  // A recent marker that happens to read 9 would pass for an old strike; a damaged type cannot do that.
  if (c.recentMarker == kOldStrikeMarker && cfg.NewStrikeFlag && age < cfg.NewStrikePersistence) c.recentMarker = 0;
  c.bucket = cfg.HistoryColoursEnabled ? AgeColourBucket(age, cfg.HistoryBandLimits) : -1;
  if (!correlated && cfg.IgnoreUncorrelated) return c;
  if (settings.CGRanging && settings.PlotCGonly) {
    if (r.StrikeType == 1) return c;
    if (settings.NegativeCGRanging && r.Polarity != 1) return c;
  }
  c.plot = true;
  return c;
}

bool StrikeRequestsCloseAlarm(int32_t distanceKm, int32_t symbolIndex, bool isCG, const ConfigRecord& cfg,
                              const RegistrySettings& settings) {
  if (distanceKm < 0 || static_cast<uint32_t>(distanceKm) > cfg.CloseAlarmRange) return false;
  if (!settings.CASingleStrikeEnabled || !cfg.CloseAlarmArmed) return false;
  if (!settings.CGRanging) return true;
  if (cfg.DetectorType == 2) return true;
  if (!settings.NegativeCGRanging) return isCG;
  return symbolIndex == 0;
}
