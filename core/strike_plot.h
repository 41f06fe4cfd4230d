#pragma once
#include <cstdint>

struct ConfigRecord;
struct RegistrySettings;
struct StrikeRecord;

// The decisions behind plotting one strike: which symbol, which age colour, whether it is drawn at all,
// and whether it asks for the close alarm. No drawing here.

inline constexpr int32_t kOldStrikeMarker = 9;

// Age bucket 0..6 by the six band limits (seconds): age <= L0 -> 0 ... age > L5 -> 6.
int32_t AgeColourBucket(uint32_t ageSeconds, const uint32_t (&bandLimits)[6]);

// Symbol index 0 -CG, 1 -IC, 2 +CG, 3 +IC, plus 4 when old. A type other than 1 counts as CG; a CG with
// polarity 0 is positive, an IC with polarity 1 negative.
int32_t SymbolIndexOf(int16_t strikeType, int16_t polarity, bool old);

// The redraw's filter of one live record: false for noise, records past the persistence, uncorrelated
// strikes when they are ignored, and what the CG-only plot leaves out.
struct StrikePlotChoice {
  bool plot = false;
  int32_t bucket = -1;
  int32_t recentMarker = kOldStrikeMarker;
};
StrikePlotChoice ChooseStrikePlot(const StrikeRecord& r, uint32_t ageSeconds, bool correlated,
                                  const ConfigRecord& cfg, const RegistrySettings& settings);

// The single-strike close-alarm request of a plotted strike (the caller checks that none is pending).
bool StrikeRequestsCloseAlarm(int32_t distanceKm, int32_t symbolIndex, bool isCG, const ConfigRecord& cfg,
                              const RegistrySettings& settings);
