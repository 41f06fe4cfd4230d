// The replay's road for records: the clock tick, the records the clock has reached into the ring, the
// kernel, the tracker and the counters, and the last minute into the replay graph.
#include <algorithm>
#include <cstdio>

#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "core/zv24_graph.h"
#include "replay/replay_archive.h"
#include "replay/replay_engine.h"

namespace {
constexpr uint32_t kDaySeconds = 86400;
constexpr int32_t kLoopTicks = 50;
// Records a step may add after its first strike before the map must take them: well inside the ring.
constexpr int32_t kDrawBeforeOverwrite = ReplayStrikeRing::kLastIndex - 100;
// Kept +IC, -IC, +CG, -CG, as the day counters are.
size_t ClassCountIndex(int strikeClass) { return static_cast<size_t>((strikeClass + 2) % 4); }
}  // namespace

void ReplayEngine::TmrTimer() {
  if (ReplayLoopPending) {
    const int32_t before = ReplayLoopCountdown--;
    if (before >= 0) return;
    ReplayLoopPending = false;
    switch (main_.CFG.ReplayLoopSpan) {
      case 0:
        SetLoop(1800);
        break;
      case 1:
        SetLoop(3600);
        break;
      default:
        Reset();
        ResetTracker();
        break;
    }
    // A loop whose file could not be opened again stays stopped.
    if (FileOpen() && ReplayInitialized) Run();
    return;
  }
  TimerTick();
}

void ReplayEngine::TimerTick() {
  if (ReplayArchiveName.empty()) return;
  bool end = false;
  VirtualClock += ReplayClockStep;
  if (VirtualClock >= kDaySeconds) {
    ReplayStopTime = VirtualClock = kDaySeconds - 1;
    end = true;
  }
  if (Replaying()) main_.VirtualClock = VirtualClock;
  if (ReplayLastTstamp < VirtualClock) {
    Ring.SetDrawStart(Ring.Head());
    ReplayStep();
    if (!main_.DrawStrikesBusy && ReplayRedrawIncremental && Replaying()) main_.drawStrikes(false);
    if (ReplayGraph) ReplayGraph->SetClock(static_cast<int32_t>(VirtualClock));
  }
  if (VirtualClock >= ReplayStopTime || end) {
    Stop();
    if (main_.CFG.ReplayLoop) {
      TimerOn = true;
      ReplayLoopCountdown = kLoopTicks;
      ReplayLoopPending = true;
      Changed();
    }
  }
  ReplayRedrawIncremental = false;
}

void ReplayEngine::ReplayStep() {
  if (!FileOpen() || !Ring.Allocated()) return;
  const uint32_t c = VirtualClock;
  StrikeRecord r{};
  bool took = false;
  uint32_t last = 0;
  const int64_t count = ReplayRecordCount(fileBytes_.size());
  while (ReplayFilePos < count) {
    if (!ReadRecord(ReplayFilePos, r)) {  // a damaged record is passed over
      ++ReplayFilePos;
      continue;
    }
    if (r.Tstamp > c) break;
    ++ReplayFilePos;
    if (IsNoiseRecord(r)) {
      TakeNoise(r);
    } else {
      TakeStrike(r);
    }
    took = true;
    last = r.Tstamp;
  }
  if (took) ReplayLastTstamp = last;
  ShowStepIndicators();
  step_ = StepShown{};
  if (!ReplayStopped) FeedReplayGraph(c);
}

bool ReplayEngine::AddToRing(const StrikeRecord& r) {
  if (step_.drawPending && ++step_.addedSinceDrawStart >= kDrawBeforeOverwrite) {
    if (!main_.DrawStrikesBusy) main_.drawStrikes(false);
    Ring.SetDrawStart(Ring.Last());
    step_.addedSinceDrawStart = 0;
  }
  return Ring.Add(r);
}

void ReplayEngine::ShowStepIndicators() {
  if (ReplayStopped || !Replaying()) return;
  if (step_.strike) {
    main_.UpdateActivityIndicator(0);
    main_.IndicatorsRenderBearing(step_.bearing, step_.distance);
  }
  if (step_.noise) main_.UpdateActivityIndicator(3);
}

void ReplayEngine::TakeNoise(const StrikeRecord& r) {
  if (!ReplayNoiseList.empty()) {
    ReplayNoiseList[NoiseListIndex] = NoiseEntry{r.Tstamp, -1};
    NoiseListIndex = (NoiseListIndex + 1) % ReplayNoiseList.size();
  }
  ++ReplayStatistics[2];
  RingAdd(r);
  if (!ReplayStopped && Replaying()) {
    main_.OnNoiseEvent(true);
    step_.noise = true;
  }
}

// Every record enters the ring placed on this map, whatever map the archive was written under.
bool ReplayEngine::RingAdd(const StrikeRecord& in) {
  StrikeRecord r = in;
  main_.StrikeToScreen(r.DistanceMeasured, r.BearingMeasured, r.PlotXMeasured, r.PlotYMeasured);
  r.PlotXCorrected = r.PlotXMeasured;
  r.PlotYCorrected = r.PlotYMeasured;
  return AddToRing(r);
}

void ReplayEngine::TakeStrike(const StrikeRecord& r) {
  if (!RingAdd(r)) return;
  const int32_t slot = Ring.Last();
  StrikeRecord& s = *Ring.At(slot);
  const int strikeClass = StrikeClassOf(s);
  if (strikeClass >= 0) ++ReplayClassCounts[ClassCountIndex(strikeClass)];

  // The live kernel ranges the strike again.
  double ranged = s.DistanceCorrected;
  if (s.DistanceMeasured != 0) {
    const double unit = main_.RangeUnit;
    ranged = main_.RangingKernelLookup(false, s.DistanceMeasured * unit, s.BearingMeasured) / unit;
  }
  double bearing = s.BearingCorrected;
  double distance = s.DistanceCorrected;
  if (!ReplayStopped) {
    bearing = s.BearingMeasured;
    distance = ranged;
    bool existingCellsOnly = false;
    if (main_.CGRanging) existingCellsOnly = s.StrikeType != 0 || (main_.NegativeCGRanging && s.Polarity != 1);
    ZarvaneState::TrackerFeedTarget target;
    target.tracker = ReplayTracker.get();
    target.time = VirtualClock;
    target.year = ReplayDate[0];
    target.month = ReplayDate[1];
    target.day = ReplayDate[2];
    target.flag = &Ring.Correlated(slot);
    if (existingCellsOnly) {
      main_.AssignStrikeToExistingCell(target, bearing, s.Polarity, s.StrikeType, distance);
    } else {
      main_.AssignStrikeToCell(target, bearing, s.Polarity, s.StrikeType, distance);
    }
  }
  s.BearingCorrected = bearing;
  s.DistanceCorrected = distance > 0 ? RoundToInt(distance) : TruncToInt(ranged);
  main_.StrikeToScreen(s.DistanceCorrected, s.BearingCorrected, s.PlotXCorrected, s.PlotYCorrected);

  ++ReplayStatistics[0];
  if (s.DistanceCorrected * main_.PlotScale <= main_.CFG.CloseAlarmRange) ++ReplayStatistics[1];
  ReplayLastClass = strikeClass;
  if (!ReplayStrikeList.empty()) {
    ReplayStrikeList[StrikeListIndex] = StrikeEntry{s.Tstamp, s.DistanceCorrected, strikeClass};
    StrikeListIndex = (StrikeListIndex + 1) % ReplayStrikeList.size();
  }

  if (!ReplayStopped && Replaying()) {
    // The beep goes with each strike; the lamps, the box and the map are shown once at the step's end,
    // since nothing is painted between the records of one step.
    main_.BeepAndPlotNewest(true);
    step_.strike = true;
    step_.bearing = TruncToInt(s.BearingCorrected);
    step_.distance = RoundToInt(s.DistanceCorrected);
    ReplayRedrawIncremental = true;
    if (!step_.drawPending) {
      Ring.SetDrawStart(ReplayStrikeRing::Prev(slot));
      step_.drawPending = true;
    }
  }
}

void ReplayEngine::FeedReplayGraph(uint32_t c) {
  std::fill(std::begin(ReplayGraphCounts), std::end(ReplayGraphCounts), 0u);
  // The last minute; the first minute of the day starts at midnight.
  const uint32_t from = c >= 60 ? c - 60 : 0;
  const uint32_t to = c;
  bool anyStrike = false;
  for (const StrikeEntry& e : ReplayStrikeList) {
    if (e.Tstamp == 0 || e.Tstamp < from || e.Tstamp > to) continue;
    anyStrike = true;
    ++ReplayGraphCounts[0];
    if (e.DistanceCorrected * main_.PlotScale <= main_.CFG.CloseAlarmRange) ++ReplayGraphCounts[1];
    if (e.StrikeClass >= 0 && e.StrikeClass <= 3) ++ReplayGraphCounts[3 + e.StrikeClass];
  }
  bool anyNoise = false;
  for (const NoiseEntry& e : ReplayNoiseList) {
    if (e.Tstamp == 0 || e.Tstamp < from || e.Tstamp > to) continue;
    anyNoise = true;
    ++ReplayGraphCounts[2];
  }
  if (!ReplayGraph) return;
  // Every entry sets the current bucket to the running count, so the last one stands: set it once.
  if (anyStrike) {
    for (int k = 0; k < 4; ++k) ReplayGraph->SetChannelValue(k, static_cast<int32_t>(ReplayGraphCounts[3 + k]), 1);
    ReplayGraph->SetChannelValue(ZV24Graph::kCodeAll, static_cast<int32_t>(ReplayGraphCounts[0]), 1);
    ReplayGraph->SetChannelValue(ZV24Graph::kCodeClose, static_cast<int32_t>(ReplayGraphCounts[1]), 1);
  }
  if (anyNoise) ReplayGraph->SetChannelValue(ZV24Graph::kCodeNoise, static_cast<int32_t>(ReplayGraphCounts[2]), 1);
}

void ReplayEngine::ClearGraphLists() {
  std::fill(ReplayStrikeList.begin(), ReplayStrikeList.end(), StrikeEntry{});
  std::fill(ReplayNoiseList.begin(), ReplayNoiseList.end(), NoiseEntry{});
  StrikeListIndex = NoiseListIndex = 0;
}

void ReplayEngine::CatchStart() {
  const uint64_t back = 1800ull + main_.CFG.StrikePersistence;
  const uint32_t target = ReplayStartTime > back ? static_cast<uint32_t>(ReplayStartTime - back) : 0;
  uint32_t time = 0, prev = 0;
  StrikeRecord r{};
  const int64_t count = ReplayRecordCount(fileBytes_.size());
  for (int64_t i = ReplayDataStart; i < count; ++i) {
    if (!ReadRecord(i, r)) continue;
    prev = time;
    time = r.Tstamp;
    if (time >= target) break;
  }
  char text[128];
  std::snprintf(text, sizeof text, "Catch start=%u time=%u prev=%u stop=%u", target, time, prev, ReplayStartTime);
  main_.WriteLog(text);
}

void ReplayEngine::Restart(bool catchUp) {
  Ring.Clear();
  std::fill(std::begin(ReplayClassCounts), std::end(ReplayClassCounts), 0u);
  std::fill(std::begin(ReplayGraphCounts), std::end(ReplayGraphCounts), 0u);
  std::fill(std::begin(ReplayStatistics), std::end(ReplayStatistics), 0u);
  if (catchUp && FileOpen()) {
    CatchStart();
    ResetTracker();
  }
  ReplayFilePos = ReplayDataStart;
  ReplayRedrawIncremental = false;
  // Stopped: every record up to the clock goes quietly into the ring and the counts.
  const bool wasStopped = ReplayStopped;
  ReplayStopped = true;
  ReplayStep();
  ReplayStopped = wasStopped;
  ClearGraphLists();
  if (catchUp && ReplayGraph) ReplayGraph->Reset();
  Changed();
}
