#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

class Clock;

// The tracker's parameter block: 304 bytes, little-endian, written whole to "ctrparam/cpd.1".
// Fields named ReservedNN have no reader here but are written with their defaults.
#pragma pack(push, 1)
struct ControlParameters {
  uint32_t HeadStamp;
  int32_t MaxCells;
  int32_t DistanceHistoryLength;
  int32_t RateHistoryLength;
  uint32_t Reserved16;
  uint32_t RateSampleInterval;  // seconds
  int32_t StrikeTimesSize;
  int32_t RateLevels[5];  // strikes per minute
  double Reserved48[12];
  float Reserved144;  // source of PresetFactor
  int32_t Reserved148;
  int32_t Reserved152;
  uint8_t Padding156[4];
  double Reserved160[3];
  uint8_t Reserved184;
  uint8_t Padding185[7];
  double Reserved192;
  double TuningB;
  int32_t Reserved208;
  int32_t ConfirmStrikes;
  int32_t Reserved216;
  int32_t Reserved220;
  int32_t Reserved224;
  int32_t Reserved228;
  float BandShort;
  float BandBeyond;
  int32_t Threshold3;
  int32_t Reserved244;
  int32_t Reserved248;
  int32_t Reserved252;
  int32_t Reserved256[9];
  float TuningA;
  uint32_t TailStamp;
  uint8_t Padding300[4];
};
#pragma pack(pop)

static_assert(sizeof(ControlParameters) == 304);
static_assert(std::is_trivially_copyable_v<ControlParameters>);
static_assert(offsetof(ControlParameters, HeadStamp) == 0);
static_assert(offsetof(ControlParameters, MaxCells) == 4);
static_assert(offsetof(ControlParameters, DistanceHistoryLength) == 8);
static_assert(offsetof(ControlParameters, RateHistoryLength) == 12);
static_assert(offsetof(ControlParameters, Reserved16) == 16);
static_assert(offsetof(ControlParameters, RateSampleInterval) == 20);
static_assert(offsetof(ControlParameters, StrikeTimesSize) == 24);
static_assert(offsetof(ControlParameters, RateLevels) == 28);
static_assert(offsetof(ControlParameters, Reserved48) == 48);
static_assert(offsetof(ControlParameters, Reserved144) == 144);
static_assert(offsetof(ControlParameters, Reserved148) == 148);
static_assert(offsetof(ControlParameters, Reserved152) == 152);
static_assert(offsetof(ControlParameters, Padding156) == 156);
static_assert(offsetof(ControlParameters, Reserved160) == 160);
static_assert(offsetof(ControlParameters, Reserved184) == 184);
static_assert(offsetof(ControlParameters, Padding185) == 185);
static_assert(offsetof(ControlParameters, Reserved192) == 192);
static_assert(offsetof(ControlParameters, TuningB) == 200);
static_assert(offsetof(ControlParameters, Reserved208) == 208);
static_assert(offsetof(ControlParameters, ConfirmStrikes) == 212);
static_assert(offsetof(ControlParameters, Reserved216) == 216);
static_assert(offsetof(ControlParameters, Reserved220) == 220);
static_assert(offsetof(ControlParameters, Reserved224) == 224);
static_assert(offsetof(ControlParameters, Reserved228) == 228);
static_assert(offsetof(ControlParameters, BandShort) == 232);
static_assert(offsetof(ControlParameters, BandBeyond) == 236);
static_assert(offsetof(ControlParameters, Threshold3) == 240);
static_assert(offsetof(ControlParameters, Reserved244) == 244);
static_assert(offsetof(ControlParameters, Reserved248) == 248);
static_assert(offsetof(ControlParameters, Reserved252) == 252);
static_assert(offsetof(ControlParameters, Reserved256) == 256);
static_assert(offsetof(ControlParameters, TuningA) == 292);
static_assert(offsetof(ControlParameters, TailStamp) == 296);
static_assert(offsetof(ControlParameters, Padding300) == 300);

constexpr size_t kControlParametersSize = sizeof(ControlParameters);

// Explicit little-endian image of the block, as the parameter file holds it.
void EncodeControlParameters(const ControlParameters& p, uint8_t out[kControlParametersSize]);

// Array sizes of one cell slot. The block's lengths are checked against them before use.
constexpr int kRateHistorySize = 20;
constexpr int kDistanceHistorySize = 40;
constexpr int kStrikeTimesSize = 1000;
constexpr int kClassCountSlots = 5;  // +CG, -CG, +IC, -IC, no class

// One slot of the cell table. The display, the report and the replay read it in place.
struct StormCell {
  uint32_t DetectTime;  // seconds of day
  uint16_t DetectDate[3];  // year, month, day
  int32_t IdentLetter;
  int32_t IdentNumber;
  uint32_t LastStrikeTime;  // seconds of day
  int32_t RateHistory[kRateHistorySize];  // oldest first
  uint32_t NextRateSample;  // seconds of day
  int32_t RateHistoryCount;
  int32_t Trend;  // 3 intensifying, 1 weakening, 2 no change, 0 undetermined
  double Bearing;  // degrees; may stand a little outside 0..360 until a merge folds it
  double Distance;
  uint32_t HistoryResetTime;  // seconds of day
  int32_t ClassCounts[kClassCountSlots];
  double DistanceHistory[kDistanceHistorySize];  // only positive entries count
  int32_t DistanceHistoryHead;
  uint32_t StrikeTimes[kStrikeTimesSize];  // seconds of day; 0 marks an empty entry
  int32_t StrikeTimesHead;
  int32_t PeakRate;
  int32_t CurrentRate;  // strikes in the last 60 s
  uint8_t Active;
  uint8_t Tentative;
  uint8_t Free;
};

// What the tracker reads from the main window. Read at each use, so setting changes act at once.
class StormCellHost {
 public:
  virtual ~StormCellHost() = default;
  virtual double NightFactor() const = 0;
  virtual double NightRangingBounds() const = 0;
  virtual int32_t TRACLifetime() const = 0;  // seconds
  virtual double CouplingAngle() const = 0;
  virtual double CouplingRange() const = 0;
  // Strikes per minute of the strikes this tracker is fed (each tracker has a host of its own).
  virtual double StrikeRate() const = 0;
  virtual uint32_t VirtualClock() const = 0;  // seconds of day of a clock-mode-1 tracker
  virtual std::string HomeDir() const = 0;
  virtual void WriteLog(const std::string& text) = 0;
};

// Groups located strikes into storm cells. All times are seconds of the day (0..86399), bearings
// degrees clockwise from north. Clock mode 0 (live) replaces every time argument by the clock's time of
// day; mode 1 (replay) uses the caller's time as given.
class TStormCell {
 public:
  TStormCell(int32_t clockMode, const Clock& clock, StormCellHost& host);
  TStormCell(const TStormCell&) = delete;
  TStormCell& operator=(const TStormCell&) = delete;

  void SetMapGeometry(int32_t a, int32_t b, int32_t c);
  void SelectPreset(int32_t n);
  // distance is corrected in place; the caller stores what it gets back.
  bool NewCell(double bearing, double& distance, uint32_t time, uint16_t year, uint16_t month, uint16_t day,
               int32_t strikeClass);
  int32_t AssignStrike(double bearing, double& distance, uint32_t time, int32_t strikeClass);
  bool MergeCells();
  bool AnyCellActive();
  bool IsCellExpired(int32_t slot, uint32_t time) const;
  void ResetCell(int32_t slot);
  int32_t CountConfirmedCells() const;
  int32_t CellStrikeTotal(int32_t slot) const;
  double GetThreshold(int32_t n) const;
  float GetTuningA() const { return ControlParameters.TuningA; }
  double GetTuningB() const { return ControlParameters.TuningB; }
  bool SaveControlParameters();
  // Where the parameter file goes: "ctrparam/cpd.1" in the home folder, or "cpd.1" in the current
  // folder when that folder does not exist (it is not created).
  static std::filesystem::path ControlParameterFile(const std::filesystem::path& homeDir);

  bool ValidSlot(int32_t slot) const { return slot >= FirstIndex && slot <= LastIndex; }

  uint8_t AnyActive = 0;
  int32_t FirstIndex = 0;
  int32_t ScanLimit = 0;  // AssignStrike examines only the slots below it
  int32_t LastIndex = 0;
  float PresetFactor = 0.0f;
  uint32_t TentativeLifetime = 0;  // seconds
  ::ControlParameters ControlParameters{};
  int32_t ClockMode = 0;
  int32_t CellCount = 0;
  std::vector<StormCell> Cells;
  int32_t MapGeometry[3] = {0, 0, 0};

 private:
  void DYNSetDefaults();
  void DerivedParameters();
  uint32_t SecondsOfDay() const;
  uint32_t LiveTime(uint32_t time) const { return ClockMode == 0 ? SecondsOfDay() : time; }
  uint32_t TrackerNow() const;
  int32_t FindFreeCell();
  void UpdateCell(int32_t slot, double bearing, double& distance, uint32_t time, int32_t strikeClass);
  double EstimateCellDistance(int32_t slot, double d);
  void ClearDistanceHistory(int32_t slot, uint32_t now);
  void UpdateBearing(int32_t slot, double bearing);
  bool MatchCell(double bearing, double distance, int32_t slot, double& db, double& dd) const;
  int32_t StrikesLastMinute(int32_t slot);
  void UpdateRateTrend(int32_t slot, uint32_t time);
  bool CellsMatch(int32_t i, int32_t j) const;
  bool BearingMatch(double bearing, int32_t slot) const;
  static bool InBearingWindow(double b, double centre, double w);
  void MergeCellInto(int32_t i, int32_t j);
  void CoupleCells(int32_t i, double angle);
  void CountClass(StormCell& cell, int32_t strikeClass);
  int32_t DistanceHistoryLength() const;
  int32_t RateHistoryLength() const;
  int32_t StrikeTimesSize() const;

  const Clock& clock_;
  StormCellHost& host_;
};
