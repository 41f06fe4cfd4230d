#pragma once
#include <cstdint>

#include "core/config_record.h"
#include "core/registry_settings.h"
#include "core/strike_record.h"

// The decisions behind plotting one strike: which symbol, which age colour, whether it is drawn at all,
// and whether it asks for the close alarm. No drawing here.

inline constexpr int32_t kOldStrikeMarker = 9;

// Age bucket 0..6 by the six band limits (seconds): age <= L0 -> 0 ... age > L5 -> 6.
inline int32_t AgeColourBucket(uint32_t ageSeconds, const uint32_t (&bandLimits)[6]);

// Symbol index 0 -CG, 1 -IC, 2 +CG, 3 +IC, plus 4 when old. A type other than 1 counts as CG; a CG with
// polarity 0 is positive, an IC with polarity 1 negative.
inline int32_t SymbolIndexOf(int16_t strikeType, int16_t polarity, bool old);

// The redraw's filter of one live record: false for noise, records past the persistence, uncorrelated
// strikes when they are ignored, and what the CG-only plot leaves out.
struct StrikePlotChoice {
  bool plot = false;
  int32_t bucket = -1;
  int32_t recentMarker = kOldStrikeMarker;
};
inline StrikePlotChoice ChooseStrikePlot(const StrikeRecord& r, uint32_t ageSeconds, bool correlated,
                                         const ConfigRecord& cfg, const RegistrySettings& settings);

// The single-strike close-alarm request of a plotted strike (the caller checks that none is pending).
bool StrikeRequestsCloseAlarm(int32_t distanceKm, int32_t symbolIndex, bool isCG, const ConfigRecord& cfg,
                              const RegistrySettings& settings);

// Inline: the map redraw asks these of every record in the ring.

inline int32_t AgeColourBucket(uint32_t ageSeconds, const uint32_t (&bandLimits)[6]) {
  for (int32_t i = 0; i < 6; ++i) {
    if (ageSeconds <= bandLimits[i]) return i;
  }
  return 6;
}

inline int32_t SymbolIndexOf(int16_t strikeType, int16_t polarity, bool old) {
  int32_t index;
  if (strikeType == 1) {
    index = polarity == 1 ? 1 : 3;
  } else {
    index = polarity == 0 ? 2 : 0;
  }
  return old ? index + 4 : index;
}

inline StrikePlotChoice ChooseStrikePlot(const StrikeRecord& r, uint32_t age, bool correlated, const ConfigRecord& cfg,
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
