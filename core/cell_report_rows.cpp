// The storm-cell report rows, the cells' rate limits and the ident lookup the map tags use.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

#include "core/replay_view.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"

// With no tracker given, the live tracker is used; with neither, the limits are built from the
// default levels {15, 30, 80, 160}.
void ZarvaneState::CellRateThresholds(double distance, const TStormCell* tracker) {
  static constexpr int32_t kDefaultRateLevels[4] = {15, 30, 80, 160};
  if (tracker == nullptr) tracker = Tracker.get();
  CellRateLimitsFor(distance, CellDistanceOffset, PlotScale,
                    tracker ? tracker->ControlParameters.RateLevels : kDefaultRateLevels, CellRateLimits);
}

TStormCell* ZarvaneState::ActiveTracker() {
  // The replay's tracker is chosen only while Replaying and only when the replay has one;
  // otherwise the live tracker is used.
  if (Replaying && ActiveReplay != nullptr && ActiveReplay->Tracker() != nullptr) return ActiveReplay->Tracker();
  return Tracker.get();
}

void ZarvaneState::BuildTRACReport(TStormCell* tracker, bool noGrid) {
  // Reset before the null check, so a missing tracker also leaves the last row at 0.
  TRACReportLast = 0;
  if (tracker == nullptr) return;
  const int32_t n = tracker->CountConfirmedCells();
  TRACReports.clear();
  try {
    // One row more than the confirmed cells, so the table has a row even with none; on a failed
    // allocation it is emptied, logged, and UpdateReport is not called.
    TRACReports.assign(static_cast<size_t>(n) + 1, TRACReport{});
  } catch (const std::bad_alloc&) {
    TRACReports.clear();
    WriteLog("ERROR: Unable to allocate report memory");
    return;
  }
  if (tracker->AnyCellActive()) {
    size_t row = 0;
    // Walks FirstIndex to LastIndex, skipping slots outside Cells, inactive cells and tentative
    // cells, and stops when the rows are full.
    for (int32_t slot = tracker->FirstIndex; slot <= tracker->LastIndex && row < TRACReports.size(); ++slot) {
      if (slot < 0 || static_cast<size_t>(slot) >= tracker->Cells.size()) continue;
      const StormCell& c = tracker->Cells[static_cast<size_t>(slot)];
      if (!c.Active || c.Tentative) continue;
      TRACReport& r = TRACReports[row];
      char ident[32];
      std::snprintf(ident, sizeof ident, "%c-%d", static_cast<char>(c.IdentLetter), c.IdentNumber);
      r.Ident = ident;
      // Times are taken modulo 86400 to a time of day.
      r.Detected = ShortTimeText(c.DetectTime % 86400);
      r.LastActive = ShortTimeText(c.LastStrikeTime % 86400);
      r.TotalStrikes = tracker->CellStrikeTotal(slot);
      for (int k = 0; k < 4; ++k) r.ClassCounts[k] = c.ClassCounts[k];
      r.CellBearing = RotateBearing(c.Bearing);
      r.CellDistance = c.Distance > 0 ? TruncToInt(c.Distance) : 0;
      r.CellRate = c.CurrentRate;
      r.PeakRate = c.PeakRate;
      r.TrendCode = c.Trend;
      // Holds the index of the last filled row; when no row is filled it stays 0.
      TRACReportLast = static_cast<int32_t>(row);
      ++row;
    }
  }
  // UpdateReport receives the confirmed count n and is skipped while shutting down.
  if (!ShuttingDown) UpdateReport(n, noGrid);
}

int32_t ZarvaneState::FindIndexByID(const std::string& ident) const {
  if (TRACReports.empty()) return -1;
  // Case-blind comparison, so "a-3" finds "A-3"; different lengths never match.
  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  // Clamped so a last-row index beyond the table never reads past its end.
  const int32_t last = std::min<int32_t>(TRACReportLast, static_cast<int32_t>(TRACReports.size()) - 1);
  for (int32_t i = 0; i <= last; ++i)
    if (same(TRACReports[static_cast<size_t>(i)].Ident, ident)) return i;
  return -1;
}

void ZarvaneState::ResetIdentDisplay() {
  IdentDisplayText.clear();
  TRACReportLast = 0;
  IdentTagOffset = 100;
}

void ZarvaneState::ReleaseReports() {
  TRACReports.clear();
  // shrink_to_fit gives the memory back as well as emptying the table.
  TRACReports.shrink_to_fit();
  TRACReportLast = 0;
}
