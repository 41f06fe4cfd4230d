#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// One strike or noise event: the element of the strike ring, the replay ring and the daily archive.
// 64 bytes, packed, little-endian; the layout is a file format.
#pragma pack(push, 1)
struct alignas(8) StrikeRecord {
  double BearingMeasured;   // degrees, 0 < b <= 360; -1.0 marks noise
  double BearingCorrected;  // the bearing drawn; -1.0 for noise
  uint32_t Tstamp;          // seconds of day
  int32_t DistanceMeasured;   // km before PlotScale; -1 for noise
  int32_t DistanceCorrected;  // km after kernel and storm-cell correction; -1 for noise
  int16_t StrikeType;         // 0 cloud-to-ground, 1 intracloud, -1 noise
  int16_t Polarity;           // 0 positive, 1 negative, -1 noise
  uint32_t TstampMs;          // milliseconds of day
  uint8_t Saved;              // 1 once written to or read from the archive
  uint8_t reserved37[3];
  int32_t PlotXMeasured;
  int32_t PlotYMeasured;
  int32_t PlotXCorrected;
  int32_t PlotYCorrected;
  uint16_t Year;
  uint16_t Month;
  uint16_t Day;
  uint8_t reserved62[2];
};
#pragma pack(pop)

static_assert(sizeof(StrikeRecord) == 64);
static_assert(std::is_trivially_copyable_v<StrikeRecord>);
static_assert(offsetof(StrikeRecord, BearingMeasured) == 0);
static_assert(offsetof(StrikeRecord, BearingCorrected) == 8);
static_assert(offsetof(StrikeRecord, Tstamp) == 16);
static_assert(offsetof(StrikeRecord, DistanceMeasured) == 20);
static_assert(offsetof(StrikeRecord, DistanceCorrected) == 24);
static_assert(offsetof(StrikeRecord, StrikeType) == 28);
static_assert(offsetof(StrikeRecord, Polarity) == 30);
static_assert(offsetof(StrikeRecord, TstampMs) == 32);
static_assert(offsetof(StrikeRecord, Saved) == 36);
static_assert(offsetof(StrikeRecord, PlotXMeasured) == 40);
static_assert(offsetof(StrikeRecord, PlotYMeasured) == 44);
static_assert(offsetof(StrikeRecord, PlotXCorrected) == 48);
static_assert(offsetof(StrikeRecord, PlotYCorrected) == 52);
static_assert(offsetof(StrikeRecord, Year) == 56);
static_assert(offsetof(StrikeRecord, Month) == 58);
static_assert(offsetof(StrikeRecord, Day) == 60);

constexpr size_t kStrikeRecordSize = sizeof(StrikeRecord);

inline bool IsNoiseRecord(const StrikeRecord& r) { return r.BearingMeasured == -1.0 || r.BearingCorrected == -1.0; }

// Class code: type x 2 + polarity; 0 +CG, 1 -CG, 2 +IC, 3 -IC. -1 for anything else (noise, a serial
// strike without a class, a damaged record), so that no consumer indexes with it unchecked.
inline int StrikeClassOf(int type, int polarity) {
  if (type < 0 || type > 1 || polarity < 0 || polarity > 1) return -1;
  return type * 2 + polarity;
}
inline int StrikeClassOf(const StrikeRecord& r) { return StrikeClassOf(r.StrikeType, r.Polarity); }

// Explicit little-endian image of a record, for files.
void EncodeStrikeRecord(const StrikeRecord& r, uint8_t out[64]);
StrikeRecord DecodeStrikeRecord(const uint8_t in[64]);
