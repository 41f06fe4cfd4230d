/*
 * Applies the close alarm's range and switches, then the CG ranging settings, to one plotted
 * strike.
 */
#include "core/strike_plot.h"

#include "core/config_record.h"
#include "core/registry_settings.h"
#include "core/strike_record.h"

bool StrikeRequestsCloseAlarm(int32_t distanceKm, int32_t symbolIndex, bool isCG, const ConfigRecord& cfg,
                              const RegistrySettings& settings) {
  if (distanceKm < 0 || static_cast<uint32_t>(distanceKm) > cfg.CloseAlarmRange) return false;
  if (!settings.CASingleStrikeEnabled || !cfg.CloseAlarmArmed) return false;
  if (!settings.CGRanging) return true;
  if (cfg.DetectorType == 2) return true;
  if (!settings.NegativeCGRanging) return isCG;
  // Under negative CG ranging only symbol index 0, negative CG, raises the alarm.
  return symbolIndex == 0;
}
