#include "core/storm_cell.h"
#include "core/zarvane_state.h"

double ZarvaneState::TrackerHostAdapter::NightFactor() const { return state_.NightFactor(); }
double ZarvaneState::TrackerHostAdapter::NightRangingBounds() const { return state_.NightRangingBounds; }
int32_t ZarvaneState::TrackerHostAdapter::TRACLifetime() const { return state_.TRACLifetime; }
double ZarvaneState::TrackerHostAdapter::CouplingAngle() const { return state_.CFG.CouplingAngle; }
double ZarvaneState::TrackerHostAdapter::CouplingRange() const { return state_.CFG.CouplingRange; }

double ZarvaneState::TrackerHostAdapter::StrikeRate() const {
  if (state_.Replaying) return state_.ReplayStrikeRate();
  return state_.StrikeRateCounter.Rate();
}

bool ZarvaneState::TrackerHostAdapter::Replaying() const { return state_.Replaying; }
uint32_t ZarvaneState::TrackerHostAdapter::VirtualClock() const { return state_.VirtualClock; }
std::string ZarvaneState::TrackerHostAdapter::HomeDir() const { return state_.HOME_DIR; }
void ZarvaneState::TrackerHostAdapter::WriteLog(const std::string& text) { state_.WriteLog(text); }

void ZarvaneState::CreateTracker() { Tracker = std::make_unique<TStormCell>(0, clock, TrackerHost); }

void ZarvaneState::DeleteTracker() { Tracker.reset(); }

namespace {
// The date as the tracker stores it.
void TodayOf(const ZarvaneState& state, uint16_t& year, uint16_t& month, uint16_t& day) {
  int16_t y = 0;
  int16_t m = 0;
  int16_t d = 0;
  state.CurrentDate(y, m, d);
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(d);
}
}  // namespace

void ZarvaneState::ReplayDateOf(uint16_t& year, uint16_t& month, uint16_t& day) const {
  TodayOf(*this, year, month, day);
}

uint8_t* ZarvaneState::NewestCorrelationFlag() {
  if (Replaying) return NewestReplayCorrelationFlag();
  int32_t slot = LastStrikeIndex();
  if (slot < 0 || static_cast<size_t>(slot) >= StrikeCorrelated.size()) return nullptr;
  return &StrikeCorrelated[static_cast<size_t>(slot)];
}

void ZarvaneState::AssignStrikeToCell(TStormCell* tracker, double bearing, int polarity, int strikeType,
                                      double& distance) {
  FeedStrike(tracker, bearing, polarity, strikeType, distance, true);
}

void ZarvaneState::AssignStrikeToExistingCell(TStormCell* tracker, double bearing, int polarity, int strikeType,
                                              double& distance) {
  FeedStrike(tracker, bearing, polarity, strikeType, distance, false);
}

void ZarvaneState::FeedStrike(TStormCell* tracker, double bearing, int polarity, int strikeType, double& distance,
                              bool mayOpenCell) {
  const double boost = GRng2XBoost ? 8000.0 : 4000.0;
  distance = distance + boost * CFG.RangingCorrection;
  if (distance < 1.0) distance = 1.0;

  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint32_t time = 0;
  if (Replaying) {
    ReplayDateOf(year, month, day);
    time = VirtualClock;
  } else {
    TodayOf(*this, year, month, day);
    time = TimeOfDay(false);
  }
  // -1 for a strike without a class (the tracker counts it apart) and for any damaged code.
  const int32_t strikeClass = polarity == -1 ? -1 : StrikeClassOf(strikeType, polarity);

  uint8_t* flag = NewestCorrelationFlag();
  if (flag != nullptr) *flag = 0;
  if (tracker == nullptr) return;

  auto openCell = [&] {
    if (!tracker->NewCell(bearing, distance, time, year, month, day, strikeClass)) {
      WriteLog("No StormCells available!");
    }
  };

  if (!tracker->AnyCellActive()) {
    if (!mayOpenCell) return;
    openCell();
  } else {
    int32_t slot = tracker->AssignStrike(bearing, distance, time, strikeClass);
    if (!tracker->ValidSlot(slot)) {
      if (!mayOpenCell) return;
      openCell();
    } else {
      const StormCell& cell = tracker->Cells[static_cast<size_t>(slot)];
      uint8_t correlated = cell.Tentative ? 0 : 1;
      // Correlated only within the band around the cell's shown distance (before the plot scale).
      double shown = cell.Distance + CellDistanceOffset;
      if (!(shown > 0)) shown = 0.0;
      if (distance > shown + tracker->GetThreshold(2) || distance < shown - tracker->GetThreshold(1)) {
        correlated = 0;
      }
      if (flag != nullptr) *flag = correlated;
    }
  }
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
