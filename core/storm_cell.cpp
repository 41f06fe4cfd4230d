/*
 * Tracks storm cells in a fixed pool of slots, sized by the control parameters that the
 * constructor sets to defaults and then overrides. A strike goes to the best-matching active cell
 * within a bearing window that narrows with the cell's distance. UpdateCell then records its time
 * in the cell's ring, smooths the cell's distance and bearing, counts its class, samples the rate
 * trend, and may pull farther cells in the same direction nearer. NewCell fills a slot from
 * FindFreeCell, and MergeCells folds cells within 10° of each other into the busier one. Times are
 * seconds of day that wrap at midnight, taken from the host's virtual clock when ClockMode is 1.
 * The parameter block is saved as fixed-offset little-endian bytes in cpd.1.
 */
#include "core/storm_cell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/little_endian.h"
#include "core/rounding.h"
#include "core/time_helpers.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

// A cell's bearing stays in (0, 360] like every strike bearing, so that the across-north rules of
// matching, merging and coupling see it on the right side of north.
double WrapCellBearing(double b) {
  // One wrap is enough for the small steps callers make: 361 becomes 1, 0 becomes 360 and -5
  // becomes 355.
  if (b > 360.0) return b - 360.0;
  if (b <= 0.0) return b + 360.0;
  return b;
}

constexpr uint32_t kSecondsPerDay = 86400;
// The distance history is cleared when a confirmed cell has gone this long without a strike.
constexpr uint32_t kHistoryHold = 800;
// Stored due times wrap at midnight; a due time up to half a day behind "now" has passed, one
// further behind lies ahead (on the next day).
constexpr uint32_t kHalfDay = kSecondsPerDay / 2;

bool DueAt(uint32_t now, uint32_t due) { return SecondsBetween(now, due) < kHalfDay; }

// Near midnight the hold restarts from zero instead of wrapping exactly: now = 86000 gives 86800,
// which is past the day, so 800 is returned rather than 400.
uint32_t HistoryResetAfter(uint32_t now) {
  uint32_t t = now + kHistoryHold;
  return t >= kSecondsPerDay ? kHistoryHold : t;
}


}  // namespace

// Each field goes to a fixed byte offset, and Reserved184 is a single byte. The buffer is zeroed
// first, so any byte no field writes stays zero.
void EncodeControlParameters(const ControlParameters& c, uint8_t out[kControlParametersSize]) {
  std::memset(out, 0, kControlParametersSize);
  PutLittleEndian(out, 0, c.HeadStamp);
  PutLittleEndian(out, 4, c.MaxCells);
  PutLittleEndian(out, 8, c.DistanceHistoryLength);
  PutLittleEndian(out, 12, c.RateHistoryLength);
  PutLittleEndian(out, 16, c.Reserved16);
  PutLittleEndian(out, 20, c.RateSampleInterval);
  PutLittleEndian(out, 24, c.StrikeTimesSize);
  for (int i = 0; i < 5; ++i) PutLittleEndian(out, 28 + 4 * i, c.RateLevels[i]);
  for (int i = 0; i < 12; ++i) PutLittleEndian(out, 48 + 8 * i, c.Reserved48[i]);
  PutLittleEndian(out, 144, c.Reserved144);
  PutLittleEndian(out, 148, c.Reserved148);
  PutLittleEndian(out, 152, c.Reserved152);
  for (int i = 0; i < 3; ++i) PutLittleEndian(out, 160 + 8 * i, c.Reserved160[i]);
  out[184] = c.Reserved184;
  PutLittleEndian(out, 192, c.Reserved192);
  PutLittleEndian(out, 200, c.TuningB);
  PutLittleEndian(out, 208, c.Reserved208);
  PutLittleEndian(out, 212, c.ConfirmStrikes);
  PutLittleEndian(out, 216, c.Reserved216);
  PutLittleEndian(out, 220, c.Reserved220);
  PutLittleEndian(out, 224, c.Reserved224);
  PutLittleEndian(out, 228, c.Reserved228);
  PutLittleEndian(out, 232, c.BandShort);
  PutLittleEndian(out, 236, c.BandBeyond);
  PutLittleEndian(out, 240, c.Threshold3);
  PutLittleEndian(out, 244, c.Reserved244);
  PutLittleEndian(out, 248, c.Reserved248);
  PutLittleEndian(out, 252, c.Reserved252);
  for (int i = 0; i < 9; ++i) PutLittleEndian(out, 256 + 4 * i, c.Reserved256[i]);
  PutLittleEndian(out, 292, c.TuningA);
  PutLittleEndian(out, 296, c.TailStamp);
}

// The defaults, then the derived overrides, must be set before MaxCells sizes the pool, and before
// ResetCell reads RateHistoryLength. Every slot starts reset, that is free and tentative.
TStormCell::TStormCell(int32_t clockMode, const Clock& clock, StormCellHost& host)
    : ClockMode(clockMode), clock_(clock), host_(host) {
  DYNSetDefaults();
  DerivedParameters();
  CellCount = ControlParameters.MaxCells;
  Cells.resize(static_cast<size_t>(CellCount));
  FirstIndex = 0;
  LastIndex = CellCount - 1;
  ScanLimit = 0;
  for (int32_t i = FirstIndex; i <= LastIndex; ++i) ResetCell(i);
}

// `c = {}` zeroes every field not set below; the values and both stamps are written verbatim.
void TStormCell::DYNSetDefaults() {
  host_.WriteLog("DYNSetDefaults");
  ::ControlParameters& c = ControlParameters;
  c = {};
  c.HeadStamp = 660008;
  c.MaxCells = 400;
  c.DistanceHistoryLength = 10;
  c.RateHistoryLength = 10;
  c.Reserved16 = 1200;
  c.RateSampleInterval = 30;
  c.StrikeTimesSize = kStrikeTimesSize;
  const int32_t levels[5] = {15, 30, 80, 160, 300};
  std::copy(levels, levels + 5, c.RateLevels);
  const double r48[12] = {0.01, 0.005, 0.003, 0.1, 0.01, 0.03, 0.2, 0.2, 0.2, 0.3, 0.3, 0.3};
  std::copy(r48, r48 + 12, c.Reserved48);
  c.Reserved144 = 8.0f;
  c.Reserved148 = 300;
  c.Reserved152 = 150;
  c.Reserved160[0] = 1.5;
  c.Reserved160[1] = 1.2;
  c.Reserved160[2] = 5.0;
  c.Reserved184 = 1;
  c.Reserved192 = 375.0;
  c.TuningB = 4.6;
  c.Reserved208 = 20;
  c.ConfirmStrikes = 10;
  c.Reserved216 = 10;
  c.Reserved220 = 1;
  c.Reserved224 = 65;
  c.Reserved228 = -25;
  c.BandShort = 75.0f;
  c.BandBeyond = 65.0f;
  c.Threshold3 = 30;
  c.Reserved244 = 70;
  c.Reserved248 = 75;
  c.Reserved252 = 0;
  c.TuningA = 3.5f;
  c.TailStamp = 430005;
}

// Overrides some defaults: the distance history becomes 30 instead of 10 and the rate history 20
// instead of 10. PresetFactor takes Reserved144 (8.0) until SelectPreset replaces it, and
// tentative cells expire after 175 s.
void TStormCell::DerivedParameters() {
  ControlParameters.DistanceHistoryLength = 30;
  PresetFactor = ControlParameters.Reserved144;
  TentativeLifetime = 175;
  const int32_t levels[5] = {15, 30, 80, 160, 300};
  std::copy(levels, levels + 5, ControlParameters.RateLevels);
  ControlParameters.RateHistoryLength = 20;
}

// The block's lengths stay as written to the file; the arrays they index are checked here.
int32_t TStormCell::DistanceHistoryLength() const {
  // The floor of 2 gives the averaging loop a bound. The ceiling leaves room in DistanceHistory
  // for the write head, which runs past the averaged entries.
  return std::clamp(ControlParameters.DistanceHistoryLength, 2, kDistanceHistorySize - 9);
}
int32_t TStormCell::RateHistoryLength() const {
  return std::clamp(ControlParameters.RateHistoryLength, 1, kRateHistorySize);
}
int32_t TStormCell::StrikeTimesSize() const {
  return std::clamp(ControlParameters.StrikeTimesSize, 1, kStrikeTimesSize);
}

uint32_t TStormCell::SecondsOfDay() const { return TimeOfDay(clock_, false); }

// Mode 1 uses the host's virtual clock; any other mode uses the wall clock's seconds of day. Rate
// sampling, history resets and coupling read this value.
uint32_t TStormCell::TrackerNow() const { return ClockMode == 1 ? host_.VirtualClock() : SecondsOfDay(); }

void TStormCell::SetMapGeometry(int32_t a, int32_t b, int32_t c) {
  MapGeometry[0] = a;
  MapGeometry[1] = b;
  MapGeometry[2] = c;
}

// Preset 1 gives 10 and any other value gives 4, replacing the Reserved144 value.
void TStormCell::SelectPreset(int32_t n) { PresetFactor = n == 1 ? 10.0f : 4.0f; }

// Out-of-range slots are ignored. Distance entries are marked -1 so the mean, which takes only
// positive entries, skips them. RateHistoryCount starts one below the length, so the cell's first
// UpdateCell takes a rate sample into the last history entry.
void TStormCell::ResetCell(int32_t slot) {
  if (!ValidSlot(slot)) return;
  StormCell& c = Cells[static_cast<size_t>(slot)];
  std::memset(&c, 0, sizeof c);
  c.RateHistoryCount = RateHistoryLength() - 1;
  for (int i = 0; i < 30; ++i) c.DistanceHistory[i] = -1.0;
  c.Active = 0;
  c.Tentative = 1;
  c.Free = 1;
}

// Walks from FirstIndex, wrapping at LastIndex, to the first free slot. It returns -1 once
// CellCount slots were found taken. The slot where it stopped becomes ScanLimit, and AssignStrike
// scans only below that, so it matches nothing until a cell has been created.
int32_t TStormCell::FindFreeCell() {
  int32_t slot = FirstIndex;
  int32_t taken = 0;
  for (;;) {
    if (Cells[static_cast<size_t>(slot)].Free) break;
    ++taken;
    if (taken >= CellCount + 6) break;
    slot = slot >= LastIndex ? FirstIndex : slot + 1;
  }
  ScanLimit = slot;
  return taken < CellCount ? slot : -1;
}

// Classes 0 to 3 have their own counters; any other value, -1 included, goes to slot 4.
void TStormCell::CountClass(StormCell& cell, int32_t strikeClass) {
  int32_t index = strikeClass >= 0 && strikeClass <= 3 ? strikeClass : 4;
  cell.ClassCounts[index] += 1;
}

// Returns false and changes nothing when the pool is full. The distance is scaled by the host's
// NightFactor, stored, and handed back through the reference. The identity comes from the bearing
// and time: bearing 100.7 at time 3600 gives letter 'A' (100 % 25 = 0) and number 28 + 3600 =
// 3628.
bool TStormCell::NewCell(double bearing, double& distance, uint32_t time, uint16_t year, uint16_t month,
                         uint16_t day, int32_t strikeClass) {
  int32_t slot = FindFreeCell();
  if (slot < 0) return false;
  ResetCell(slot);
  StormCell& c = Cells[static_cast<size_t>(slot)];
  c.Bearing = bearing;
  distance = distance * host_.NightFactor();
  c.Distance = distance;
  time = LiveTime(time);
  c.DetectTime = time;
  c.DetectDate[0] = year;
  c.DetectDate[1] = month;
  c.DetectDate[2] = day;
  int32_t b = TruncToInt(bearing);
  c.IdentLetter = 'A' + b % 25;
  c.IdentNumber = b % 36 + static_cast<int32_t>(time % 6400);
  c.LastStrikeTime = time;
  c.StrikeTimes[0] = time;
  c.StrikeTimesHead = 0;
  c.CurrentRate = 0;
  c.PeakRate = 0;
  c.Active = 1;
  c.Free = 0;
  CountClass(c, strikeClass);
  return true;
}

// Across north the difference goes the short way round: a strike at 355 and a cell at 5 give 10.
// The window follows the cell's own distance, so a cell at 120 allows 14°. A miss sets both
// outputs to -1.
bool TStormCell::MatchCell(double bearing, double distance, int32_t slot, double& db, double& dd) const {
  const StormCell& c = Cells[static_cast<size_t>(slot)];
  double cb = c.Bearing;
  if ((bearing > 270 && cb < 90) || (cb > 270 && bearing < 90)) {
    db = bearing > 270 ? cb + 360 - bearing : bearing + 360 - cb;
    if (db > 360) db -= 360;
    if (db < 0) db += 360;
  } else {
    db = std::fabs(bearing - cb);
  }
  // Far cells subtend a smaller angle, so their window narrows with distance.
  double d = c.Distance;
  double window = d <= 100 ? 20 : d <= 150 ? 14 : d <= 250 ? 10 : d <= 600 ? 8 : 5;
  if (db <= window) {
    dd = std::fabs(d - distance);
    return true;
  }
  db = -1.0;
  dd = -1.0;
  return false;
}

// A candidate replaces the best only if it beats it on both bearing and distance difference. So a
// cell closer in bearing but farther in distance than the current best is passed over. The
// starting bounds admit any match under 1500 in distance. With no match, it returns -1 and leaves
// the distance untouched.
int32_t TStormCell::AssignStrike(double bearing, double& distance, uint32_t time, int32_t strikeClass) {
  time = LiveTime(time);
  int32_t best = -1;
  double bestDb = 540.0;
  double bestDd = 1500.0;
  int32_t limit = std::min(ScanLimit, LastIndex + 1);
  for (int32_t slot = FirstIndex; slot < limit; ++slot) {
    if (!Cells[static_cast<size_t>(slot)].Active) continue;
    double db = 0;
    double dd = 0;
    if (MatchCell(bearing, distance, slot, db, dd) && db < bestDb && dd < bestDd) {
      best = slot;
      bestDb = db;
      bestDd = dd;
    }
  }
  if (best < 0) return -1;
  // The night factor is applied only when the chosen cell lies beyond the host's
  // NightRangingBounds.
  if (Cells[static_cast<size_t>(best)].Distance > host_.NightRangingBounds()) distance *= host_.NightFactor();
  UpdateCell(best, bearing, distance, time, strikeClass);
  return best;
}

void TStormCell::UpdateCell(int32_t slot, double bearing, double& distance, uint32_t time, int32_t strikeClass) {
  StormCell& c = Cells[static_cast<size_t>(slot)];
  // The reference brings in the strike distance and returns the smoothed distance to report. delta
  // is positive when the strike lies nearer than the cell.
  const double d0 = distance;
  const double delta = c.Distance - d0;
  double d = d0;
  if (c.Distance < 0) host_.WriteLog("ERROR0 CSD < 0");

  // The ring's head wraps after StrikeTimesSize() - 1: with a size of 8 it runs 6, 7, 0.
  c.StrikeTimesHead = c.StrikeTimesHead >= StrikeTimesSize() - 1 ? 0 : c.StrikeTimesHead + 1;
  c.StrikeTimes[c.StrikeTimesHead] = time;
  c.LastStrikeTime = time;

  // The total is taken before this strike's class is counted. A cell made by NewCell with one
  // strike is therefore confirmed on its eleventh strike under the default ConfirmStrikes of 10.
  int32_t total = CellStrikeTotal(slot);
  // Drops strike times older than a minute and refreshes CurrentRate and PeakRate before the
  // estimate.
  StrikesLastMinute(slot);
  double e = EstimateCellDistance(slot, d);
  uint32_t now = TrackerNow();

  if (!c.Tentative) {
    // Confirmed cells clear their distance history once the hold has run out, then take the
    // averaged estimate as their distance.
    if (c.HistoryResetTime != now && DueAt(now, c.HistoryResetTime)) ClearDistanceHistory(slot, now);
    c.Distance = e;
  } else if (d > 0) {
    // A tentative cell moves fast towards nearer strikes and slowly towards farther ones.
    c.Distance = d < c.Distance ? c.Distance - 0.8 * delta : c.Distance - 0.2 * delta;
  }
  UpdateBearing(slot, bearing);
  CountClass(c, strikeClass);
  c.HistoryResetTime = HistoryResetAfter(now);

  // The reported value moves from the cell's new distance D toward or past the strike. For a
  // farther strike, D 100 and d0 120 give a = -10, k = 0.2 and 98. For a nearer one, D 100 and d0
  // 80 give g = 90, k = 0.2 and 82.
  const double D = c.Distance;
  if (d0 > 0 && delta < 0) {
    if (D >= 0) {
      double a = (D - d0) * 0.5;
      double k = std::clamp(0.02 * std::sqrt(D), 0.1, 0.5);
      double v = D + a * k;
      if (v > 0) d = v;
    }
  } else if (d0 > 0 && delta > 0 && D > 0) {
    double g = D - (D - d0) * 0.5;
    double k = std::clamp((200 - d0) * 0.0035, 0.18, 0.2);
    double v = std::max(D - g * k, 0.0);
    if (v < D) d = v;
  }
  if (d <= 0) d = 0;

  if (c.Tentative && total >= ControlParameters.ConfirmStrikes) c.Tentative = 0;
  if (c.Distance < 0) c.Distance = 0;
  // A cell that has never been sampled is due at once.
  if (c.RateHistoryCount < RateHistoryLength() || DueAt(time, c.NextRateSample)) UpdateRateTrend(slot, time);
  distance = d;
  double angle = host_.CouplingAngle();
  // Coupling runs only when the host gives a positive angle and the reported distance is inside
  // the coupling range.
  if (angle > 0 && d < host_.CouplingRange()) CoupleCells(slot, angle);
}

// Moves from the cell distance D toward the strike by a limited step, then averages it into the
// history. Farther: D 50, d 60, rate 10 give s = 0.02 + 2.5, clamped to 1, so 51. Nearer: D 50, d
// 40 give f = 0.92 and 50 - 0.45 × 10 × 0.92 = 45.86.
double TStormCell::EstimateCellDistance(int32_t slot, double d) {
  StormCell& c = Cells[static_cast<size_t>(slot)];
  int32_t n = std::max(StrikesLastMinute(slot), 1);
  const double D = c.Distance;
  const double delta = D - d;
  double e = d;
  if (e <= 0) e = 0.1;
  double R = host_.StrikeRate();
  // A zero host rate is treated as 1, which keeps the 10 / (0.4 * R) step finite.
  if (R == 0) R = 1;
  if (e > D) {
    if (D <= 0) {
      e = 1.06 * D;
    } else {
      double s = 0.002 * std::fabs(delta) + 10 / (0.4 * R);
      s = D > 100 ? std::max(s, 0.13) : std::clamp(s, 0.2, 1.0);
      e = D + std::min(std::fabs(delta), s);
    }
  } else if (e < D) {
    float f = static_cast<float>(1 - 0.008 * R);
    f = std::clamp(f, 0.58f, 1.0f);
    e = std::max(D - 0.45 * delta * f, 0.0);
  }
  int32_t head = c.DistanceHistoryHead;
  if (head < 0 || head >= kDistanceHistorySize) head = c.DistanceHistoryHead = 0;
  // A zero estimate is neither stored nor moves the head.
  if (e != 0) c.DistanceHistory[head] = e;
  // m is the minute's strike count, held between 5 and the history length minus one. For example,
  // 3 strikes give m = 5, so the mean covers entries 0 to 3.
  int32_t m = std::max(std::min(n, DistanceHistoryLength() - 1), 5);
  double sum = 0;
  int32_t count = 0;
  for (int32_t i = 0; i <= m - 2; ++i) {
    if (c.DistanceHistory[i] > 0) {
      sum += c.DistanceHistory[i];
      ++count;
    }
  }
  double result = count > 0 ? sum / count : e;
  // The write position runs up to m + 1 while the mean covers the first m - 1 entries.
  if (e > 0) c.DistanceHistoryHead = head > m ? 0 : head + 1;
  return result;
}

void TStormCell::ClearDistanceHistory(int32_t slot, uint32_t now) {
  StormCell& c = Cells[static_cast<size_t>(slot)];
  // Zeroes the averaged entries rather than setting -1; the mean skips zeros too.
  for (int32_t i = 0; i <= DistanceHistoryLength() - 2; ++i) c.DistanceHistory[i] = 0.0;
  c.DistanceHistoryHead = 0;
  c.HistoryResetTime = HistoryResetAfter(now);
}

// Moves the bearing 2.5% of the way within 100 and 1% beyond. Across north, a cell at 358 and a
// strike at 2 give diff 4, so the near cell moves to 358.1.
void TStormCell::UpdateBearing(int32_t slot, double bearing) {
  StormCell& c = Cells[static_cast<size_t>(slot)];
  double cb = c.Bearing;
  double diff = bearing - cb;
  if (cb > 270 && bearing < 90) {
    diff = bearing + 360 - cb;
  } else if (bearing > 270 && cb < 90) {
    diff = -(cb + 360 - bearing);
  }
  double k = c.Distance > 100 ? 0.2 : 0.5;
  c.Bearing = WrapCellBearing(cb + k * 0.05 * diff);
}

// Counts only times within 60 s of the cell's newest strike, not of now, and zeroes every older
// entry so it is not counted again.
int32_t TStormCell::StrikesLastMinute(int32_t slot) {
  StormCell& c = Cells[static_cast<size_t>(slot)];
  const uint32_t t = c.LastStrikeTime;
  int32_t count = 0;
  const int32_t size = StrikeTimesSize();
  for (int32_t i = 0; i < size; ++i) {
    uint32_t s = c.StrikeTimes[i];
    if (s != 0 && SecondsBetween(t, s) <= 60) {
      ++count;
    } else {
      c.StrikeTimes[i] = 0;
    }
  }
  c.CurrentRate = count;
  c.PeakRate = std::max(c.PeakRate, c.CurrentRate);
  return count;
}

// Appends samples until the history is full, then shifts left to drop the oldest. Each
// neighbouring pair counts up, down or same: {2, 4, 4, 6} gives 2 up and 1 same, so Trend 3. The
// next sample time wraps at midnight, so 86390 + 30 gives 20.
void TStormCell::UpdateRateTrend(int32_t slot, uint32_t time) {
  StormCell& c = Cells[static_cast<size_t>(slot)];
  const int32_t length = RateHistoryLength();
  int32_t r = StrikesLastMinute(slot);
  if (c.RateHistoryCount < 0) c.RateHistoryCount = 0;
  if (c.RateHistoryCount < length) {
    c.RateHistory[c.RateHistoryCount] = r;
  } else {
    std::copy(c.RateHistory + 1, c.RateHistory + length, c.RateHistory);
    c.RateHistory[length - 1] = r;
  }
  const int32_t n = std::min(c.RateHistoryCount, length);
  int32_t up = 0;
  int32_t down = 0;
  int32_t same = 0;
  for (int32_t k = 1; k <= n - 1; ++k) {
    if (c.RateHistory[k] > c.RateHistory[k - 1]) {
      ++up;
    } else if (c.RateHistory[k] < c.RateHistory[k - 1]) {
      ++down;
    } else {
      ++same;
    }
  }
  if (up > down && same < up) {
    c.Trend = 3;
  } else if (down > up && same < down) {
    c.Trend = 1;
  } else if (same > up && same > down) {
    c.Trend = 2;
  } else if (up == down && down == same) {
    c.Trend = 0;
  } else if (up == down && same < up) {
    c.Trend = 2;
  } else {
    c.Trend = 0;
  }
  if (c.RateHistoryCount < length) c.RateHistoryCount += 1;
  uint32_t next = time + ControlParameters.RateSampleInterval;
  c.NextRateSample = next >= kSecondsPerDay ? next - kSecondsPerDay : next;
}

// The window may straddle north: centre 5 and width 10 give 355 to 15, so both 358 and 3 lie
// inside.
bool TStormCell::InBearingWindow(double b, double centre, double w) {
  double lo = centre - w;
  if (lo < 0) lo += 360;
  double hi = centre + w;
  if (hi > 360) hi -= 360;
  if (lo <= hi) return lo <= b && b <= hi;
  return (lo <= b && b <= 360) || (0 <= b && b <= hi);
}

bool TStormCell::BearingMatch(double bearing, int32_t slot) const {
  return InBearingWindow(bearing, Cells[static_cast<size_t>(slot)].Bearing, 10.0);
}

bool TStormCell::CellsMatch(int32_t i, int32_t j) const {
  return BearingMatch(Cells[static_cast<size_t>(i)].Bearing, j);
}

// For each active i, every other active cell within 10° of i's bearing is merged. If a merge
// resets i itself, the inactive check ends its pass. The outer loop stops before LastIndex, but
// the last slot is still reached as j.
bool TStormCell::MergeCells() {
  bool merged = false;
  for (int32_t i = FirstIndex; i < LastIndex; ++i) {
    for (int32_t j = FirstIndex; j <= LastIndex; ++j) {
      if (j == i) continue;
      if (!Cells[static_cast<size_t>(i)].Active) break;
      if (!Cells[static_cast<size_t>(j)].Active || !CellsMatch(i, j)) continue;
      MergeCellInto(i, j);
      merged = true;
    }
  }
  return merged;
}

// The cell with more strikes in the last minute is kept, and ties keep i. Across north, bearings
// 350 and 10 average to 360. The keeper's distance and strike times stay; only the class counts
// are added, and the dropped slot is reset to free.
void TStormCell::MergeCellInto(int32_t i, int32_t j) {
  int32_t keep = i;
  int32_t drop = j;
  if (StrikesLastMinute(i) < StrikesLastMinute(j)) std::swap(keep, drop);
  StormCell& k = Cells[static_cast<size_t>(keep)];
  const StormCell& x = Cells[static_cast<size_t>(drop)];
  double bi = Cells[static_cast<size_t>(i)].Bearing;
  double bj = Cells[static_cast<size_t>(j)].Bearing;
  double b;
  if ((bi > 270 && bj < 90) || (bj > 270 && bi < 90)) {
    b = (bi + bj + 360) * 0.5;
    if (b > 360) b -= 360;
  } else {
    b = (bi + bj) * 0.5;
  }
  k.Bearing = WrapCellBearing(b);
  for (int n = 0; n < kClassCountSlots; ++n) k.ClassCounts[n] += x.ClassCounts[n];
  ResetCell(drop);
}

// Each active cell farther than cell i and inside its bearing window is pulled halfway in when the
// gap exceeds 2: 50 behind 30 becomes 40. Every such cell has its distance history cleared, even
// when it was not moved.
void TStormCell::CoupleCells(int32_t i, double angle) {
  const uint32_t now = TrackerNow();
  const StormCell& near = Cells[static_cast<size_t>(i)];
  for (int32_t j = FirstIndex; j <= LastIndex; ++j) {
    if (j == i) continue;
    StormCell& c = Cells[static_cast<size_t>(j)];
    if (!c.Active) continue;
    if (!InBearingWindow(c.Bearing, near.Bearing, angle) || !(c.Distance > near.Distance)) continue;
    double gap = c.Distance - near.Distance;
    if (gap > 2.0) c.Distance -= gap * 0.5;
    ClearDistanceHistory(j, now);
  }
}

// Also caches the answer in AnyActive.
bool TStormCell::AnyCellActive() {
  AnyActive = 0;
  for (int32_t i = FirstIndex; i <= LastIndex; ++i) {
    if (Cells[static_cast<size_t>(i)].Active) {
      AnyActive = 1;
      break;
    }
  }
  return AnyActive != 0;
}

// An invalid slot reports false. Tentative cells expire after TentativeLifetime and confirmed
// cells after the host's TRACLifetime, both counted from the last strike.
bool TStormCell::IsCellExpired(int32_t slot, uint32_t time) const {
  if (!ValidSlot(slot)) return false;
  const StormCell& c = Cells[static_cast<size_t>(slot)];
  time = LiveTime(time);
  int64_t limit = c.Tentative ? static_cast<int64_t>(TentativeLifetime) : host_.TRACLifetime();
  return static_cast<int64_t>(SecondsBetween(time, c.LastStrikeTime)) > limit;
}

int32_t TStormCell::CountConfirmedCells() const {
  int32_t n = 0;
  for (int32_t i = FirstIndex; i <= LastIndex; ++i) {
    const StormCell& c = Cells[static_cast<size_t>(i)];
    if (c.Active && !c.Tentative) ++n;
  }
  return n;
}

int32_t TStormCell::CellStrikeTotal(int32_t slot) const {
  if (!ValidSlot(slot)) return 0;
  const StormCell& c = Cells[static_cast<size_t>(slot)];
  int32_t total = 0;
  for (int n = 0; n < kClassCountSlots; ++n) total += c.ClassCounts[n];
  return total;
}

// 1 and 2 select the two bands, 3 selects Threshold3, and anything else gives 0.
double TStormCell::GetThreshold(int32_t n) const {
  switch (n) {
    case 1:
      return ControlParameters.BandShort;
    case 2:
      return ControlParameters.BandBeyond;
    case 3:
      return ControlParameters.Threshold3;
    default:
      return 0.0;
  }
}

// Uses homeDir/ctrparam/cpd.1 when that folder exists. Otherwise it uses cpd.1 in the current
// directory, or a bare relative cpd.1 when that cannot be read. The error_code overloads keep
// filesystem errors from throwing.
std::filesystem::path TStormCell::ControlParameterFile(const std::filesystem::path& homeDir) {
  std::error_code ec;
  std::filesystem::path folder = homeDir / "ctrparam";
  if (!homeDir.empty() && std::filesystem::is_directory(folder, ec)) return folder / "cpd.1";
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return (ec ? std::filesystem::path() : cwd) / "cpd.1";
}

// On a failed write it logs and returns false; the parameters in memory are unchanged either way.
bool TStormCell::SaveControlParameters() {
  uint8_t bytes[kControlParametersSize];
  EncodeControlParameters(ControlParameters, bytes);
  if (!WriteFileAtomically(ControlParameterFile(host_.HomeDir()), bytes, sizeof bytes)) {
    host_.WriteLog("DYN/Couldn't save control parameters");
    return false;
  }
  return true;
}
