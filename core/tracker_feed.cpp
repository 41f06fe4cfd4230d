/*
 * Connects ZarvaneState to the storm-cell tracker: the adapter methods answer the tracker's
 * questions about settings, clock, paths and logging, and the feed functions pass each located
 * strike into it. FeedStormTracker picks the path that may open cells or the one that only joins
 * existing cells. The pointer overloads build a target from the current date, time of day and the
 * newest strike's correlation flag. FeedStrike then corrects the distance, clears that flag, lets
 * the tracker assign the strike or open a cell, and sets the flag when a confirmed cell takes the
 * strike within its distance band.
 */
#include "core/storm_cell.h"
#include "core/zarvane_state.h"

// Each accessor reads the owning state at the moment of the call, so the tracker sees the current
// settings and not a copy taken when it was built.
double ZarvaneState::TrackerHostAdapter::NightFactor() const { return state_.NightFactor(); }
double ZarvaneState::TrackerHostAdapter::NightRangingBounds() const { return state_.NightRangingBounds; }
int32_t ZarvaneState::TrackerHostAdapter::TRACLifetime() const { return state_.TRACLifetime; }
double ZarvaneState::TrackerHostAdapter::CouplingAngle() const { return state_.CFG.CouplingAngle; }
double ZarvaneState::TrackerHostAdapter::CouplingRange() const { return state_.CFG.CouplingRange; }

// The strike rate the window shows, as the rate pass last read it. While a replay runs the window shows
// the replay's rate (its tracker reads that), and this tracker, fed live strikes, reads the live counter.
double ZarvaneState::TrackerHostAdapter::StrikeRate() const {
  return state_.Replaying ? state_.StrikeRateCounter.Rate() : state_.StrikeRate;
}
uint32_t ZarvaneState::TrackerHostAdapter::VirtualClock() const { return state_.TimeOfDay(false); }
std::string ZarvaneState::TrackerHostAdapter::HomeDir() const { return state_.HOME_DIR; }
void ZarvaneState::TrackerHostAdapter::WriteLog(const std::string& text) { state_.WriteLog(text); }

// Assigning to the unique_ptr destroys any previous tracker, with all its cells.
void ZarvaneState::CreateTracker() { Tracker = std::make_unique<TStormCell>(0, clock, TrackerHost); }

// Afterwards Tracker.get() is null, and FeedStrike only clears the flag and returns.
void ZarvaneState::DeleteTracker() { Tracker.reset(); }

// Null when LastStrikeIndex is negative or past StrikeCorrelated, so every writer must check
// before storing through it.
uint8_t* ZarvaneState::NewestCorrelationFlag() {
  int32_t slot = LastStrikeIndex();
  if (slot < 0 || static_cast<size_t>(slot) >= StrikeCorrelated.size()) return nullptr;
  return &StrikeCorrelated[static_cast<size_t>(slot)];
}

// Date and time are read once here, so every step of one feed sees the same moment.
ZarvaneState::TrackerFeedTarget ZarvaneState::LiveFeedTarget() {
  TrackerFeedTarget t;
  t.tracker = Tracker.get();
  int16_t y = 0, m = 0, d = 0;
  CurrentDate(y, m, d);
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(m);
  t.day = static_cast<uint16_t>(d);
  t.time = TimeOfDay(false);
  t.flag = NewestCorrelationFlag();
  return t;
}

void ZarvaneState::AssignStrikeToCell(const TrackerFeedTarget& target, double bearing, int polarity, int strikeType,
                                      double& distance) {
  FeedStrike(target, bearing, polarity, strikeType, distance, true);
}

void ZarvaneState::AssignStrikeToExistingCell(const TrackerFeedTarget& target, double bearing, int polarity,
                                              int strikeType, double& distance) {
  FeedStrike(target, bearing, polarity, strikeType, distance, false);
}

// Uses the live date, time and flag, but the tracker the caller passes in.
void ZarvaneState::AssignStrikeToCell(TStormCell* tracker, double bearing, int polarity, int strikeType,
                                      double& distance) {
  TrackerFeedTarget t = LiveFeedTarget();
  t.tracker = tracker;
  FeedStrike(t, bearing, polarity, strikeType, distance, true);
}

void ZarvaneState::AssignStrikeToExistingCell(TStormCell* tracker, double bearing, int polarity, int strikeType,
                                              double& distance) {
  TrackerFeedTarget t = LiveFeedTarget();
  t.tracker = tracker;
  FeedStrike(t, bearing, polarity, strikeType, distance, false);
}

void ZarvaneState::FeedStrike(const TrackerFeedTarget& target, double bearing, int polarity, int strikeType,
                              double& distance, bool mayOpenCell) {
  // distance is in and out, so the caller keeps the corrected value even when no tracker exists.
  // Example: RangingCorrection 0.01 with the boost off adds 40, and 0.5 becomes 40.5; the floor of
  // 1.0 only applies after a negative correction.
  const double boost = GRng2XBoost ? 8000.0 : 4000.0;
  distance = distance + boost * CFG.RangingCorrection;
  if (distance < 1.0) distance = 1.0;

  TStormCell* tracker = target.tracker;
  const uint32_t time = target.time;
  const uint16_t year = target.year, month = target.month, day = target.day;
  // -1 for a strike without a class (the tracker counts it apart) and for any damaged code.
  const int32_t strikeClass = polarity == -1 ? -1 : StrikeClassOf(strikeType, polarity);

  uint8_t* flag = target.flag;
  // Cleared before the null check, so a strike that no cell takes stays uncorrelated.
  if (flag != nullptr) *flag = 0;
  if (tracker == nullptr) return;

  auto openCell = [&] {
    if (!tracker->NewCell(bearing, distance, time, year, month, day, strikeClass)) {
      WriteLog("No StormCells available!");
    }
  };

  // With no active cell, the existing-cells-only path drops the strike.
  if (!tracker->AnyCellActive()) {
    if (!mayOpenCell) return;
    openCell();
  } else {
    int32_t slot = tracker->AssignStrike(bearing, distance, time, strikeClass);
    // An invalid slot means no cell accepted the strike; it opens a new cell only where that is
    // allowed.
    if (!tracker->ValidSlot(slot)) {
      if (!mayOpenCell) return;
      openCell();
    } else {
      const StormCell& cell = tracker->Cells[static_cast<size_t>(slot)];
      // A tentative cell takes the strike but never marks it as correlated.
      uint8_t correlated = cell.Tentative ? 0 : 1;
      // Correlated only within the band around the cell's shown distance (before the plot scale).
      double shown = cell.Distance + CellDistanceOffset;
      // The negated test also maps NaN to 0.
      if (!(shown > 0)) shown = 0.0;
      // Example: shown 100, GetThreshold(1) 20, GetThreshold(2) 30: only strikes from 80 to 130
      // count as correlated.
      if (distance > shown + tracker->GetThreshold(2) || distance < shown - tracker->GetThreshold(1)) {
        correlated = 0;
      }
      if (flag != nullptr) *flag = correlated;
    }
  }
  // Merging runs on every feed that may open cells, including one where an existing cell took the
  // strike.
  if (mayOpenCell) tracker->MergeCells();
}

// The strike location's hook: CG ranging lets only some strikes open cells.
void ZarvaneState::FeedStormTracker(double bearing, int32_t polarity, int32_t strikeType, double& distance,
                                    bool existingCellsOnly) {
  if (existingCellsOnly) {
    AssignStrikeToExistingCell(Tracker.get(), bearing, polarity, strikeType, distance);
  } else {
    AssignStrikeToCell(Tracker.get(), bearing, polarity, strikeType, distance);
  }
}
