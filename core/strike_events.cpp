// Strike and noise events: day counters, sliding rates, beeps, lamps and the plot of the newest strike.
#include "core/rounding.h"
#include "core/zarvane_state.h"

namespace {

// The serial detector delivers strikes without a class.
constexpr uint32_t kSerialDetector = 2;

// DayClassCounts keeps +IC, -IC, +CG, -CG; StrikeClass is +CG, -CG, +IC, -IC.
int DayClassIndex(int strikeClass) { return (strikeClass + 2) % 4; }

}  // namespace

void ZarvaneState::OnStrikeEvent() {
  if (IsStrikeRingEmpty()) return;
  // The newest record carries the analysed class (the store copies it and the return-stroke rule
  // rewrites it before the store), so the events read the class from the record.
  const StrikeRecord& newest = StrikeRing[static_cast<size_t>(LastStrikeIndex())];
  LastStrikeDistance = TruncToInt(newest.DistanceCorrected * PlotScale);
  const bool close = static_cast<int64_t>(LastStrikeDistance) <= static_cast<int64_t>(CFG.CloseAlarmRange);
  // The strike and the rates it is a part of count at one moment, before the plot and the beep: in the
  // same bucket they leave the window together, so no close or class rate passes the strike rate.
  StrikeRateCounter.Count();
  if (close) CloseRateCounter.Count();
  const int c = CFG.DetectorType == kSerialDetector ? -1 : StrikeClassOf(newest);
  if (c >= 0 && StrikeRateCounter.Rate() > ClassRateCounters[c].Rate()) ClassRateCounters[c].Count();
  CountStrikeClass();
  if (close) ++DayCloseCount;
  if (!Replaying) IndicatorsRenderBearing(TruncToInt(newest.BearingMeasured), LastStrikeDistance);
  ++DayStrikeCount;
}

void ZarvaneState::CountStrikeClass() {
  // A running replay owns the beeps, lamps and the map; the live day still counts every class.
  if (!Replaying) {
    BeepAndPlotNewest(false);
    UpdateActivityIndicator(0);
  }
  if (CFG.DetectorType == kSerialDetector || IsStrikeRingEmpty()) return;
  int c = StrikeClassOf(StrikeRing[static_cast<size_t>(LastStrikeIndex())]);
  if (c < 0) return;
  ++DayClassCounts[DayClassIndex(c)];
  LastStrikeClass = c;
}

void ZarvaneState::BeepAndPlotNewest(bool fromReplay) {
  const StrikeRecord* newest = nullptr;
  if (fromReplay) {
    newest = NewestReplayRecord();
  } else if (!IsStrikeRingEmpty()) {
    newest = &StrikeRing[static_cast<size_t>(LastStrikeIndex())];
  }
  bool beep = CFG.StrikeBeeps != 0 && fromReplay == Replaying;
  if (beep && StrikeBeepRangeEnabled) {
    beep = newest != nullptr && RoundToInt(newest->DistanceCorrected * PlotScale) < StrikeBeepRange;
  }
  if (beep) StartBeep(CFG.StrikeBeepPitch, false, false);

  if (CFG.IgnoreAllStrikes || Replaying || CFG.DensityPlotEnabled || IsStrikeRingEmpty()) return;
  int32_t slot = LastStrikeIndex();
  const StrikeRecord& r = StrikeRing[static_cast<size_t>(slot)];
  if (CFG.IgnoreUncorrelated && StrikeCorrelated[static_cast<size_t>(slot)] == 0) return;
  if (CGRanging && PlotCGonly && (r.StrikeType != 0 || (r.Polarity == 0 && NegativeCGRanging))) return;
  int32_t marker = CFG.NewStrikeFlag ? r.StrikeType : 9;
  PlotNewestStrike(r.DistanceCorrected, -1, slot, marker, r.BearingCorrected);
}

void ZarvaneState::OnNoiseEvent(bool fromReplay) {
  if (CFG.NoiseBeeps && fromReplay == Replaying) StartBeep(CFG.NoiseBeepPitch, true, false);
  if (!Replaying && !fromReplay) UpdateActivityIndicator(3);
  if (fromReplay) return;
  NoiseRateCounter.Count();
  ++DayNoiseCount;
  StoreNoiseRecord();
}

// Without a window the effects do nothing.
void ZarvaneState::PlotNewestStrike(int32_t, int32_t, int32_t, int32_t, double) {}
