// The live strike ring of ZarvaneState: storing, advancing, walking and purging.
#include <cmath>
#include <cstring>
#include <string>

#include "core/rounding.h"
#include "core/time_helpers.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"

int32_t StrikeRingLastIndexFor(uint64_t freeMemoryKB, double memoryShare) {
  if (!(memoryShare >= 0.0 && memoryShare <= 1.0)) memoryShare = 0.1;
  // 1/64: one 64-byte record per 64 "units" of the share; doubles hold any 64-bit KB count closely enough.
  double slots = static_cast<double>(freeMemoryKB) * memoryShare * 0.015625;
  if (slots >= static_cast<double>(kMaxStrikeRingLastIndex)) return kMaxStrikeRingLastIndex;
  int32_t n = TruncToInt(slots);
  return n < kMinStrikeRingLastIndex ? kMinStrikeRingLastIndex : n;
}

GridPoint StrikeGridPoint(int32_t distance, double bearing, double plotScale) {
  GridPoint p;
  if (distance == 0) return p;
  double r = distance * plotScale * 0.8325 * 0.5;
  double rad = bearing * M_PI / 180.0;
  auto hold = [](int32_t v) { return v < 1 ? 1 : (v > 999 ? 999 : v); };
  p.x = hold(RoundToInt(499.5 + std::sin(rad) * r));
  p.y = hold(RoundToInt(499.5 - std::cos(rad) * r));
  return p;
}

void ZarvaneState::AllocStrikeBuffer(int32_t lastIndex) {
  int32_t n = lastIndex;
  if (n < kMinStrikeRingLastIndex || n > kMaxStrikeRingLastIndex) {
    n = n < kMinStrikeRingLastIndex ? kMinStrikeRingLastIndex : kMaxStrikeRingLastIndex;
    WriteLog("AllocStrikeBuffer() size " + std::to_string(lastIndex) + " out of range, using " + std::to_string(n));
  }
  size_t slots = static_cast<size_t>(n) + 1;
  StrikeRing.assign(slots, StrikeRecord{});
  // Every (re-)allocation starts with every slot correlated, or stale flags of the old ring would hide
  // strikes of the new one.
  StrikeCorrelated.assign(slots, 1);
  StrikeRingLastIndex = n;
  StrikeRingHead = 0;
  StrikeRingTail = 0;
  StrikeRingReadCursor = 0;
  StrikeRingWrapped = false;
  StrikeRingSlots = n + 1;
  StrikeRingUsed = 0;
  StrikeRingRetention = kStrikeRingRetention;
  ForgetRingLap();
}

void ZarvaneState::FillStamp(StrikeRecord& r) const {
  // One clock reading, so that time and date never straddle midnight.
  LocalTime t = clock.Now();
  uint32_t seconds = static_cast<uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
  r.Tstamp = seconds;
  r.TstampMs = seconds * 1000u + static_cast<uint32_t>(t.millisecond);
  r.Year = static_cast<uint16_t>(t.year);
  r.Month = static_cast<uint16_t>(t.month);
  r.Day = static_cast<uint16_t>(t.day);
  r.Saved = 0;
}

namespace {
// A slot may still hold a record read back from a day file; nothing of it may pass into the new one.
void ClearReserved(StrikeRecord& r) {
  std::memset(r.reserved37, 0, sizeof r.reserved37);
  std::memset(r.reserved62, 0, sizeof r.reserved62);
}
}  // namespace

bool ZarvaneState::StrikeRingCursorsValid() const {
  if (StrikeRing.size() != static_cast<size_t>(StrikeRingLastIndex) + 1) return false;
  if (StrikeCorrelated.size() != StrikeRing.size()) return false;
  return StrikeRingHead >= 0 && StrikeRingHead <= StrikeRingLastIndex && StrikeRingTail >= 0 &&
         StrikeRingTail <= StrikeRingLastIndex;
}

bool ZarvaneState::StoreStrike(int32_t distance, double bearing) {
  return StoreStrike(distance, bearing, Analysis.StrikeType, Analysis.Polarity);
}

bool ZarvaneState::StoreStrike(int32_t distance, double bearing, int16_t strikeType, int16_t polarity) {
  if (distance == 0) return false;
  if (!StrikeRingCursorsValid()) {
    WriteLog("StoreStrike() strike ring cursors out of range, strike dropped");
    return false;
  }
  StrikeRecord& r = StrikeRing[static_cast<size_t>(StrikeRingHead)];
  r.BearingMeasured = bearing;
  r.BearingCorrected = bearing;
  r.DistanceMeasured = distance;
  r.DistanceCorrected = distance;
  r.StrikeType = strikeType;
  r.Polarity = polarity;
  FillStamp(r);
  ClearReserved(r);
  GridPoint p = StrikeGridPoint(distance, bearing, PlotScale);
  r.PlotXMeasured = r.PlotXCorrected = p.x;
  r.PlotYMeasured = r.PlotYCorrected = p.y;
  UnsavedStrikes = true;
  AdvanceStrikeHead();
  return true;
}

bool ZarvaneState::StoreNoiseRecord() {
  if (!StrikeRingCursorsValid()) {
    WriteLog("StoreNoiseRecord() strike ring cursors out of range, record dropped");
    return false;
  }
  StrikeRecord& r = StrikeRing[static_cast<size_t>(StrikeRingHead)];
  r.BearingMeasured = -1.0;
  r.BearingCorrected = -1.0;
  r.DistanceMeasured = -1;
  r.DistanceCorrected = -1;
  r.StrikeType = -1;
  r.Polarity = -1;
  r.PlotXMeasured = r.PlotYMeasured = r.PlotXCorrected = r.PlotYCorrected = 0;
  FillStamp(r);
  ClearReserved(r);
  UnsavedStrikes = true;
  AdvanceStrikeHead();
  return true;
}

int32_t ZarvaneState::CountUnsavedInRing() const {
  // From the oldest record through the one just written at the head.
  int32_t n = 0;
  for (int32_t i = StrikeRingTail;; i = NextSlot(i)) {
    if (StrikeRing[static_cast<size_t>(i)].Saved == 0) ++n;
    if (i == StrikeRingHead) break;
  }
  return n;
}

void ZarvaneState::AdvanceStrikeHead() {
  NoteRingStore();
  if (!StrikeRingWrapped) ++StrikeRingUsed;
  if (StrikeRingHead >= StrikeRingLastIndex) {
    if (UnsavedStrikes) {
      // Append before the head wraps, so a full ring loses records from memory, not from the archive.
      SaveStrikes();
      int32_t unsaved = CountUnsavedInRing();
      if (unsaved > 0) {
        WriteLog("AdvanceStrikeHead() ring wraps over " + std::to_string(unsaved) +
                 " records not saved to the archive");
      }
    }
    StrikeRingHead = 0;
    StrikeRingWrapped = true;
  } else {
    ++StrikeRingHead;
  }
  if (StrikeRingHead == StrikeRingTail) StrikeRingTail = NextSlot(StrikeRingTail);
  NoteRingAdvance();
}

int32_t ZarvaneState::LastStrikeIndex() const {
  return StrikeRingHead <= 0 ? StrikeRingLastIndex : StrikeRingHead - 1;
}

int32_t ZarvaneState::NextReadIndex() {
  StrikeRingReadCursor = NextSlot(StrikeRingReadCursor);
  return StrikeRingReadCursor;
}

int32_t ZarvaneState::PurgeOldStrikes() {
  PurgeCount = 0;
  while (StrikeRingCursorsValid() && !IsStrikeRingEmpty()) {
    const StrikeRecord& r = StrikeRing[static_cast<size_t>(StrikeRingTail)];
    // A record no clock could have stamped would look brand new for ever and hold up every record
    // behind it: it goes at once.
    if (StrikeStampImpossible(clock, r.Tstamp, r.Day, r.Month, r.Year)) {
      WriteLog("PurgeOldStrikes() record dated " + std::to_string(r.Year) + "-" + std::to_string(r.Month) + "-" +
               std::to_string(r.Day) + " at " + std::to_string(r.Tstamp) + " s is impossible or in the future, purged");
    } else if (StrikeAgeSeconds(r.Tstamp, r.Day, r.Month, r.Year) <= StrikeRingRetention) {
      break;
    }
    ++PurgeCount;
    StrikeRingTail = NextSlot(StrikeRingTail);
    --StrikeRingUsed;
  }
  if (StrikeRingUsed < 0) StrikeRingUsed = 0;
  if (PurgeCount > 0) StrikeRingWrapped = false;
  LastPurgeTime = TimeOfDay(false);
  NextPurgeTime = LastPurgeTime + StrikeRingRetention;
  if (NextPurgeTime >= 86400) NextPurgeTime -= 86400;
  WriteLog("Purged " + std::to_string(PurgeCount) + " records");
  return static_cast<int32_t>(PurgeCount);
}

void ZarvaneState::StrikeToScreen(int32_t distance, double bearing, int32_t& x, int32_t& y) const {
  GridPoint p = StrikeGridPoint(distance, bearing, PlotScale);
  x = p.x;
  y = p.y;
}
