/*
 * Tests how the fixed-size settings record file is loaded and saved: fresh defaults write known
 * bytes, a valid file survives a load and a save unchanged, numbers outside their ranges are held
 * to a bound (NaN to a default), age bands are held and put in order, and a file with the wrong
 * stamp or size is refused and kept aside. The kRangedFields table drives the ranged-number tests:
 * PutValue writes each entry at its byte offset as the field's Kind, ValueAt reads it back as a
 * double, and AsStored gives a bound as the field's type holds it. Each test builds its own
 * StateFixture and writes or reads "confdatavk.bin" in the fixture's home folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "core/config_file.h"
#include "tests/core/state_fixture.h"
#include "tests/support/fault_file_ops.h"
#include "tests/support/foreign_bytes.h"

namespace {

using zvtest::ReadFileBytes;
using zvtest::StateFixture;
using zvtest::WriteFileBytes;

// Reads four bytes at offset in native byte order; offset + 4 must not exceed bytes.size().
uint32_t U32At(const std::string& bytes, size_t offset) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Every number of the record whose range the settings give, by its place in the file.
enum class Kind { U16, U32, I32, F32, F64 };
// One ranged number or array: offset is the byte place of entry 0, count entries follow each other
// at Width(kind) apart, lo and hi are the accepted range, and def is what a NaN is held to, so it
// matters only for the float kinds. For example RangingKernel holds 56 doubles from 5040, ending
// at 5488.
struct RangedField {
  const char* name;
  size_t offset;
  Kind kind;
  int count;
  double lo, hi, def;
};
// The band limits are in seconds: band i runs from (i + 1) × 2 × 60 to (i + 1) × 40 × 60, so band
// 0 is 120 to 2400 and band 5 is 720 to 14400.
const RangedField kRangedFields[] = {
    {"SymbolShape", 20, Kind::U16, 8, 1, 27, 0},
    {"SymbolSize", 36, Kind::U16, 8, 1, 8, 0},
    // Each age band as the dialog's intervals of 2 to 40 minutes end it.
    {"HistoryBandLimits[0]", 112, Kind::U32, 1, 120, 2400, 0},
    {"HistoryBandLimits[1]", 116, Kind::U32, 1, 240, 4800, 0},
    {"HistoryBandLimits[2]", 120, Kind::U32, 1, 360, 7200, 0},
    {"HistoryBandLimits[3]", 124, Kind::U32, 1, 480, 9600, 0},
    {"HistoryBandLimits[4]", 128, Kind::U32, 1, 600, 12000, 0},
    {"HistoryBandLimits[5]", 132, Kind::U32, 1, 720, 14400, 0},
    {"HistoryInterval", 136, Kind::U32, 1, 2, 40, 0},
    {"TracLineWidth", 148, Kind::U32, 1, 1, 5, 0},
    {"RangingCorrection", 180, Kind::F32, 1, -0.05, 0.05, 0.0},
    {"CouplingAngle", 192, Kind::F64, 1, 0, 45, 20.0},
    {"CouplingRange", 200, Kind::F64, 1, 1, 400, 100.0},
    {"ComPort", 248, Kind::U32, 1, 1, 8, 0},
    {"AntennaAlignment", 256, Kind::I32, 1, -90, 90, 0},
    {"Squelch", 288, Kind::U32, 1, 0, 15, 0},
    {"NewStrikePersistence", 300, Kind::U32, 1, 1, 100, 0},
    {"StrikePersistence", 304, Kind::U32, 1, 60, 18000, 0},
    {"CloseAlarmRange", 308, Kind::U32, 1, 9, 600, 0},  // 5 nm is the dialog's lowest: 9 km
    {"AlarmLoops", 316, Kind::U32, 1, 1, 7, 0},
    {"AlarmPause", 320, Kind::U32, 1, 10, 480, 0},
    {"SevereAlarmLevel", 324, Kind::U32, 1, 10, 4000, 0},
    {"CellAlarmLevel", 364, Kind::U32, 1, 10, 990, 0},
    {"BeepDuration", 372, Kind::U32, 1, 10, 1000, 0},
    {"IndicatorLitTime", 376, Kind::U32, 2, 40, 500, 0},
    {"StrikeBeepPitch", 392, Kind::U16, 1, 1, 90, 0},
    {"NoiseBeepPitch", 394, Kind::U16, 1, 1, 90, 0},
    {"RangingKernel", 5040, Kind::F64, 56, -100, 100, 0.0},
    {"MemoryShare", 5760, Kind::F64, 1, 0.05, 0.2, 0.1},
    {"DensityLevel", 9656, Kind::U32, 4, 0, 300, 0},
    {"DensityAlpha", 9672, Kind::U16, 1, 0, 255, 0},
};

// U16 takes two bytes, F64 eight, and U32, I32 and F32 four each.
size_t Width(Kind k) {
  return k == Kind::U16 ? 2 : k == Kind::F64 ? 8 : 4;
}
bool IsFloat(Kind k) {
  return k == Kind::F32 || k == Kind::F64;
}

// memcpy lets a value go to an offset that is not aligned for T.
template <typename T>
void Store(char* at, T x) {
  std::memcpy(at, &x, sizeof x);
}
// Widening to double lets every kind be compared alike; each U32 and I32 value is exact as a
// double.
template <typename T>
double Load(const char* at) {
  T x;
  std::memcpy(&x, at, sizeof x);
  return static_cast<double>(x);
}

// Stores v in entry i of the field; a whole number out of the type's range wraps as it would in C.
void PutValue(void* record, const RangedField& f, int i, double v) {
  // The address of entry i, e.g. IndicatorLitTime entry 1 at 376 + 4 × 1 = 380.
  char* at = static_cast<char*>(record) + f.offset + Width(f.kind) * static_cast<size_t>(i);
  // Floats skip the integer path. The integer kinds truncate toward zero first, and the narrower
  // casts below then reduce modulo the type's range, so −1 into a U16 stores 65535.
  const int64_t whole = IsFloat(f.kind) ? 0 : static_cast<int64_t>(v);
  switch (f.kind) {
    case Kind::U16:
      return Store(at, static_cast<uint16_t>(whole));
    case Kind::U32:
      return Store(at, static_cast<uint32_t>(whole));
    case Kind::I32:
      return Store(at, static_cast<int32_t>(whole));
    case Kind::F32:
      return Store(at, static_cast<float>(v));
    case Kind::F64:
      return Store(at, v);
  }
}
// Uses the same address rule as PutValue, so a value written there reads back here.
double ValueAt(const void* record, const RangedField& f, int i) {
  const char* at = static_cast<const char*>(record) + f.offset + Width(f.kind) * static_cast<size_t>(i);
  switch (f.kind) {
    case Kind::U16:
      return Load<uint16_t>(at);
    case Kind::U32:
      return Load<uint32_t>(at);
    case Kind::I32:
      return Load<int32_t>(at);
    case Kind::F32:
      return Load<float>(at);
    case Kind::F64:
      return Load<double>(at);
  }
  // Reached only by a Kind outside the five enumerators.
  return 0;
}
// v as the field's type holds it.
double AsStored(const RangedField& f, double v) {
  // A round trip through a zeroed record gives the bound as the field's type holds it. The float
  // 0.05 is not the double 0.05, so a RangingCorrection held to hi compares equal only with this
  // value.
  ConfigRecord r{};
  PutValue(&r, f, 0, v);
  return ValueAt(&r, f, 0);
}

TEST(ConfigFile, FreshDefaultsSaveTheKnownBytes) {
  StateFixture f;
  f.state->SetConfigDefaults();
  ASSERT_TRUE(f.state->SaveConfigFile());
  std::string bytes = ReadFileBytes(f.home / "confdatavk.bin");
  // 9680 bytes is the only size a load accepts; 9000 and 9681 are refused below.
  ASSERT_EQ(bytes.size(), 9680u);
  // The stamp at 5748: read as a little-endian 32-bit number these bytes are 0x075358 = 480088,
  // the internal value the refusal log reports.
  EXPECT_EQ(bytes.substr(5748, 4), std::string("\x58\x53\x07\x00", 4));
  EXPECT_EQ(bytes.substr(9356, 5), "02111");
  EXPECT_EQ(bytes[9361], '\0');
  uint64_t share;
  std::memcpy(&share, bytes.data() + 5760, 8);
  // The bit pattern of the double nearest 0.1, MemoryShare's default in the table.
  EXPECT_EQ(share, 0x3FB999999999999AULL);
  const uint32_t bands[6] = {900, 1800, 2700, 3600, 4500, 5400};
  // Multiples of 900 seconds: the bands that a 15-minute interval gives, (i + 1) × 15 × 60.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(U32At(bytes, 112 + 4 * i), bands[i]);
  EXPECT_EQ(U32At(bytes, 280), 1200u);  // MapRange
  EXPECT_EQ(U32At(bytes, 5768), 45u);   // NoiseSensitivity
  // The text at 4413 is compared up to its first NUL.
  EXPECT_EQ(std::string(bytes.data() + 4413), f.home.string());  // StoreFolder = home
  EXPECT_EQ(std::string(bytes.data() + 3464), "anonymous");
  // The save also wrote the registry settings.
  EXPECT_TRUE(f.registry.KeyExists(RegistryStore::kMachine, ConfigKey::kKeyPath));
  // Only the value's presence is checked, not its size.
  uint32_t rings = 0;
  EXPECT_TRUE(f.registry.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "NumRangeRings", rings));
}

TEST(ConfigFile, ValidFileWithinTheRangesLoadsAndSavesByteForByte) {
  StateFixture f;
  std::string image(9680, '\0');
  // Each byte gets (i × 7 + 3) mod 256, so every field that has no range carries distinct, mostly
  // non-zero bytes that a load or save must keep.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  uint32_t stamp = kConfigStamp;
  // A wrong stamp would refuse the file outright.
  std::memcpy(image.data() + 5748, &stamp, 4);
  uint32_t upload = 0;  // UploadState is rewritten only when it was set at start
  std::memcpy(image.data() + 4408, &upload, 4);
  // The numbers with a range at its two ends, as a user can store them.
  for (const RangedField& field : kRangedFields)
    for (int i = 0; i < field.count; ++i) PutValue(image.data(), field, i, i % 2 ? field.hi : field.lo);
  // Every ranged entry alternates lo, hi, lo, … by its index, so both ends of each range are
  // tried.
  WriteFileBytes(f.home / "confdatavk.bin", image);
  ASSERT_TRUE(f.state->LoadConfigFile());
  ASSERT_TRUE(f.state->SaveConfigFile());
  // Any byte that the load or the save altered would break the equality.
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"), image);
}

// Each case is one file in which every ranged number holds the case's value. The held values are what
// the next save writes.
TEST(ConfigFile, NumbersOutsideTheirRangesTakeTheNearestBoundAndNaNTheDefault) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Same expects the file's value back; Lo and Hi expect the bound as stored; Def expects the
  // field's default.
  enum class Expect { Same, Lo, Hi, Def };
  struct Case {
    const char* what;
    std::function<std::optional<double>(const RangedField&)> value;  // none: the type cannot hold it
    Expect expect;
  } cases[] = {
      {"min", [](auto& f) { return f.lo; }, Expect::Same},
      {"max", [](auto& f) { return f.hi; }, Expect::Same},
      {"min-1",
       [](auto& f) -> std::optional<double> {
         // An unsigned field with lo 0 cannot hold lo − 1: −1 would wrap to the type maximum,
         // which is held to hi, not lo. For example Squelch would store 4294967295. Such fields
         // are left out of this case.
         if (!IsFloat(f.kind) && f.kind != Kind::I32 && f.lo == 0) return std::nullopt;
         return f.lo - 1;
       },
       Expect::Lo},
      {"max+1", [](auto& f) { return f.hi + 1; }, Expect::Hi},
      {"type max",
       [](auto& f) {
         // Float fields take +infinity as their type maximum.
         switch (f.kind) {
           case Kind::U16:
             return 65535.0;
           case Kind::U32:
             return 4294967295.0;
           case Kind::I32:
             return 2147483647.0;
           default:
             return kInf;
         }
       },
       Expect::Hi},
      {"type min",
       [](auto& f) -> std::optional<double> {
         // The unsigned types' minimum is 0, which is no out-of-range value to every field, so
         // they are left out.
         if (f.kind == Kind::I32) return -2147483648.0;
         if (IsFloat(f.kind)) return -kInf;
         return std::nullopt;
       },
       Expect::Lo},
      {"NaN",
       [](auto& f) -> std::optional<double> {
         // Only the float kinds can hold a NaN.
         if (!IsFloat(f.kind)) return std::nullopt;
         return std::nan("");
       },
       Expect::Def},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh fixture and a fresh file.
    StateFixture f;
    ConfigRecord image{};
    // Starting from the defaults keeps every field without a range valid, so only the ranged
    // numbers decide the outcome.
    SetConfigDefaults(image, f.home.string());
    // Fields for which the case gives no value keep their defaults.
    for (const RangedField& field : kRangedFields)
      if (auto v = c.value(field))
        for (int i = 0; i < field.count; ++i) PutValue(&image, field, i, *v);
    WriteFileBytes(f.home / "confdatavk.bin",
                   std::string(reinterpret_cast<const char*>(&image), sizeof image));
    ASSERT_TRUE(f.state->LoadConfigFile());
    for (const RangedField& field : kRangedFields) {
      // A field the case skipped, or any field in the min and max cases, must come back exactly as
      // the file had it.
      const bool held = c.value(field).has_value() && c.expect != Expect::Same;
      for (int i = 0; i < field.count; ++i) {
        // For example "max+1" writes 91 into AntennaAlignment and expects 90; "NaN" on
        // CouplingAngle expects 20.
        const double want = !held                    ? ValueAt(&image, field, i)
                            : c.expect == Expect::Lo ? AsStored(field, field.lo)
                            : c.expect == Expect::Hi ? AsStored(field, field.hi)
                                                     : field.def;
        // Exact equality also fails on a NaN that was kept, since a NaN never equals anything.
        EXPECT_EQ(ValueAt(&f.state->CFG, field, i), want) << field.name << "[" << i << "]";
      }
    }
    // The save must write the held record exactly as CFG holds it, so clamped values persist.
    ASSERT_TRUE(f.state->SaveConfigFile());
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"),
              std::string(reinterpret_cast<const char*>(&f.state->CFG), sizeof f.state->CFG));
  }
}

// Age bands as a damaged or hand-edited file holds them. An interval held to its range works them out
// again; beside an interval in range, nothing resets them: each is held to its own range, then raised to
// end no earlier than the band below it. The next save writes them so.
TEST(ConfigFile, AgeBandsAreHeldWithTheIntervalToTheirRangesAndInOrder) {
  // Traced for "out of order and of range" {900, 600, 2700, 100, 4500, max}: 600 is in its range
  // but raised to 900; 100 is held to 480, then raised to 2700; 0xFFFFFFFF is held to 14400. The
  // "interval 100" case holds the interval to 40, and the bands are worked out again as (i + 1) ×
  // 2400.
  struct Case {
    const char* what;
    uint32_t interval;
    uint32_t stored[6];
    uint32_t heldInterval;
    uint32_t held[6];
  } cases[] = {
      {"interval 100, a 15-minute interval's bands", 100, {900, 1800, 2700, 3600, 4500, 5400}, 40,
       {2400, 4800, 7200, 9600, 12000, 14400}},
      {"all 0xFFFFFFFF", 15, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 15,
       {2400, 4800, 7200, 9600, 12000, 14400}},
      {"the first of 40 minutes, the rest of 2", 15, {2400, 240, 360, 480, 600, 720}, 15,
       {2400, 2400, 2400, 2400, 2400, 2400}},
      {"out of order and of range", 15, {900, 600, 2700, 100, 4500, 0xFFFFFFFF}, 15,
       {900, 900, 2700, 2700, 4500, 14400}},
      {"a 7-minute interval's", 15, {420, 840, 1260, 1680, 2100, 2520}, 15, {420, 840, 1260, 1680, 2100, 2520}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StateFixture f;
    ConfigRecord image{};
    SetConfigDefaults(image, f.home.string());
    // Only the interval and the bands differ from the defaults, so any other field that changed
    // would not explain these results.
    image.HistoryInterval = c.interval;
    std::memcpy(image.HistoryBandLimits, c.stored, sizeof c.stored);
    WriteFileBytes(f.home / "confdatavk.bin", std::string(reinterpret_cast<const char*>(&image), sizeof image));
    ASSERT_TRUE(f.state->LoadConfigFile());
    EXPECT_EQ(f.state->CFG.HistoryInterval, c.heldInterval);
    ASSERT_TRUE(f.state->SaveConfigFile());
    const std::string saved = ReadFileBytes(f.home / "confdatavk.bin");
    // Both the held record and the saved bytes at 112 + 4i must carry the held bands.
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(f.state->CFG.HistoryBandLimits[i], c.held[i]) << i;
      EXPECT_EQ(U32At(saved, 112 + 4 * i), c.held[i]) << i;
    }
  }
}

// A settings file put together byte by byte: its first fields read from their own offsets.
TEST(ConfigFile, FileOfAnotherWriterReadsItsFirstFieldsFromTheirOffsets) {
  StateFixture f;
  std::string b(9680, '\0');
  // The stamp and the 9680-byte size are all that a load needs to accept the file.
  zvtest::PutBytes(b, 5748, kConfigStamp, 4);
  for (uint32_t i = 0; i < 5; ++i) zvtest::PutBytes(b, 4 * i, 0x00A0B000u + i, 4);  // the five overlay colours
  // Shapes (U16 from 20), sizes (U16 from 36) and colours (U32 from 52) sit end to end: 52 + 8 × 4
  // = 84, where the seven history colours begin, ending at 112.
  for (uint32_t i = 0; i < 8; ++i) {
    zvtest::PutBytes(b, 20 + 2 * i, 10 + i, 2);
    zvtest::PutBytes(b, 36 + 2 * i, 8 - i, 2);
    zvtest::PutBytes(b, 52 + 4 * i, 0x00C00000u + i, 4);
  }
  for (uint32_t i = 0; i < 7; ++i) zvtest::PutBytes(b, 84 + 4 * i, 0x00D00000u + i, 4);
  // With the interval of 20 below, band i ranges from 120(i + 1) to 2400(i + 1); 1200(i + 1) is
  // inside and rising, so no holding changes it.
  for (uint32_t i = 0; i < 6; ++i) zvtest::PutBytes(b, 112 + 4 * i, 1200 * (i + 1), 4);
  zvtest::PutBytes(b, 136, 20, 4);
  // One-byte flags; bytes left at zero, such as 178, must read as 0.
  zvtest::PutBytes(b, 140, 0, 1);
  zvtest::PutBytes(b, 141, 1, 1);
  zvtest::PutBytes(b, 144, 2, 4);
  zvtest::PutBytes(b, 148, 3, 4);
  zvtest::PutBytes(b, 156, 4, 1);
  for (uint32_t i = 0; i < 4; ++i) zvtest::PutBytes(b, 160 + 4 * i, 0x00E00000u + i, 4);
  zvtest::PutBytes(b, 177, 1, 1);
  zvtest::PutBytes(b, 179, 1, 1);
  // The float's bits; 0.0125 lies within the ±0.05 range.
  zvtest::PutBytes(b, 180, std::bit_cast<uint32_t>(0.0125f), 4);
  zvtest::PutBytes(b, 185, 1, 1);
  zvtest::PutBytes(b, 188, 600, 4);
  zvtest::PutDouble(b, 192, 25.5);
  zvtest::PutDouble(b, 200, 150.0);
  zvtest::PutBytes(b, 248, 5, 4);
  zvtest::PutBytes(b, 252, 1, 4);
  // −45 in two's complement, read back through the signed AntennaAlignment field.
  zvtest::PutBytes(b, 256, static_cast<uint32_t>(-45), 4);
  zvtest::PutBytes(b, 260, 180, 4);
  zvtest::PutBytes(b, 269, 1, 1);
  zvtest::PutBytes(b, 271, 1, 1);
  zvtest::PutBytes(b, 276, 2, 4);
  zvtest::PutBytes(b, 280, 300, 4);
  zvtest::PutBytes(b, 284, 3, 4);
  zvtest::PutBytes(b, 288, 7, 4);
  zvtest::PutBytes(b, 292, 0x2A0, 4);
  WriteFileBytes(f.home / "confdatavk.bin", b);
  ASSERT_TRUE(f.state->LoadConfigFile());

  // Every value above was chosen inside its range, so each check tests only where the field is
  // read from.
  const ConfigRecord& c = f.state->CFG;
  const uint32_t overlay[5] = {c.CloseColour, c.RingColour, c.AzimuthColour, c.LabelColour, c.CrossColour};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(overlay[i], 0x00A0B000u + i) << i;
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(c.SymbolShape[i], 10 + i) << i;
    EXPECT_EQ(c.SymbolSize[i], 8 - i) << i;
    EXPECT_EQ(c.SymbolColour[i], 0x00C00000u + i) << i;
  }
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(c.HistoryColours[i], 0x00D00000u + i) << i;
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(c.HistoryBandLimits[i], 1200 * (i + 1)) << i;
  EXPECT_EQ(c.HistoryInterval, 20u);
  EXPECT_EQ(c.HistoryColoursEnabled, 0);
  EXPECT_EQ(c.StrikeLegend, 1);
  EXPECT_EQ(c.TracShape, 2u);
  EXPECT_EQ(c.TracLineWidth, 3u);
  EXPECT_EQ(c.TracLineStyle, 4);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c.TracColour[i], 0x00E00000u + i) << i;
  EXPECT_EQ(c.PlotStormTargets, 1);
  EXPECT_EQ(c.PlotGroundTracks, 0);
  EXPECT_EQ(c.PlotTrajectories, 1);
  EXPECT_EQ(c.RangingCorrection, 0.0125f);
  EXPECT_EQ(c.IgnoreUncorrelated, 0);
  EXPECT_EQ(c.IgnoreAllStrikes, 1);
  EXPECT_EQ(c.TRACAutoSaveInterval, 600u);
  EXPECT_EQ(c.CouplingAngle, 25.5);
  EXPECT_EQ(c.CouplingRange, 150.0);
  EXPECT_EQ(c.ComPort, 5u);
  EXPECT_EQ(c.SerialNoiseBeep, 1u);
  EXPECT_EQ(c.AntennaAlignment, -45);
  EXPECT_EQ(c.XYSwap, 180u);
  EXPECT_EQ(c.DrawRangeRings, 0);
  EXPECT_EQ(c.DrawAzimuthLines, 1);
  EXPECT_EQ(c.DrawRingLabels, 0);
  EXPECT_EQ(c.DrawRingLabelsSouth, 1);
  EXPECT_EQ(c.DistanceUnits, 2u);
  EXPECT_EQ(c.MapRange, 300u);
  EXPECT_EQ(c.DetectorType, 3u);
  EXPECT_EQ(c.Squelch, 7u);
  EXPECT_EQ(c.IsaPortAddress, 0x2A0u);
}

TEST(ConfigFile, WrongStampOrSizeLeavesTheDefaults) {
  struct Case {
    const char* name;
    size_t size;
    uint32_t stamp;
    // True when the refusal is expected to log the stamp lines rather than the size line.
    bool logsStamp;
  } cases[] = {
      {"stamp 480087", 9680, 480087, true},
      {"short file", 9000, kConfigStamp, false},
      {"long file", 9681, kConfigStamp, false},
      {"tiny file", 10, 0, true},
  };
  for (const Case& c : cases) {
    StateFixture f;
    // 0x55 bytes make nothing in the file look like a zeroed record.
    std::string image(c.size, '\x55');
    // A file shorter than 5752 bytes has no room for the stamp. The 10-byte file is still expected
    // to log a stamp refusal, reporting 0.
    if (c.size >= 5752) std::memcpy(image.data() + 5748, &c.stamp, 4);
    WriteFileBytes(f.home / "confdatavk.bin", image);
    // The defaults are set before the load, and a refused load must leave them byte for byte.
    f.state->SetConfigDefaults();
    ConfigRecord before = f.state->CFG;
    EXPECT_FALSE(f.state->LoadConfigFile()) << c.name;
    EXPECT_EQ(std::memcmp(&before, &f.state->CFG, sizeof before), 0) << c.name;
    auto lines = f.LogLines();
    if (c.logsStamp) {
      // Three stamp lines and the kept-aside line.
      ASSERT_EQ(lines.size(), 4u) << c.name;
      EXPECT_EQ(lines[0], "Configuration file CRC invalid");
      EXPECT_EQ(lines[1], "FILE CRC:" + std::to_string(c.stamp));
      EXPECT_EQ(lines[2], "INTERNAL CRC:480088");
    } else {
      // The size line and the kept-aside line.
      ASSERT_EQ(lines.size(), 2u) << c.name;
      // The line states the size the file really has.
      EXPECT_EQ(lines[0], "Configuration file size invalid: " + std::to_string(c.size) + " bytes");
    }
    // The refused file is kept aside before anything can overwrite it, and the save writes a new one.
    EXPECT_EQ(lines.back(), "Configuration file kept as " + (f.home / "confdatavk.bin.1.bad").string());
    // The kept copy holds the refused bytes, and the save after it writes a new 9680-byte file
    // without touching the copy.
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin.1.bad"), image) << c.name;
    ASSERT_TRUE(f.state->SaveConfigFile());
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin").size(), 9680u);
    EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin.1.bad"), image) << c.name;
  }
}

TEST(ConfigFile, RefusedFileThatCouldNotBeMovedAsideIsNeverOverwritten) {
  StateFixture f;
  const std::string image(9000, '\x55');
  WriteFileBytes(f.home / "confdatavk.bin", image);
  {
    // Within this scope the rename fails: the load refuses, and the save must refuse too rather
    // than overwrite the file it could not keep.
    zvtest::FaultFileOps ops(zvtest::Fault::FailRename, "confdatavk");
    ScopedFileOps use(ops);
    EXPECT_FALSE(f.state->LoadConfigFile());
    f.state->SetConfigDefaults();
    EXPECT_FALSE(f.state->SaveConfigFile());
  }
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"), image);
  // Once the move works, the next save keeps it aside and writes the settings.
  ASSERT_TRUE(f.state->SaveConfigFile());
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin.1.bad"), image);
}

TEST(ConfigFile, MissingFileIsRefusedWithoutALogLine) {
  StateFixture f;
  // A missing file is refused like a bad one, but logs nothing.
  EXPECT_FALSE(f.state->LoadConfigFile());
  EXPECT_TRUE(f.LogLines().empty());
}

TEST(ConfigFile, UploadStateAtStartStaysTwoInEverySave) {
  StateFixture f;
  f.state->SetConfigDefaults();
  // With UploadStateAtStart set to 2, the saved word at 4408 is 2 whatever CFG.UploadState holds.
  f.state->UploadStateAtStart = 2;
  f.state->CFG.UploadState = 0;
  ASSERT_TRUE(f.state->SaveConfigFile());
  EXPECT_EQ(U32At(ReadFileBytes(f.home / "confdatavk.bin"), 4408), 2u);
}

TEST(ConfigFile, FailedSaveKeepsTheOldFileAndReportsFailure) {
  StateFixture f;
  f.state->SetConfigDefaults();
  ASSERT_TRUE(f.state->SaveConfigFile());
  std::string before = ReadFileBytes(f.home / "confdatavk.bin");
  f.state->CFG.MapRange = 25;
  bool saved;
  {
    zvtest::ScopedFileSizeLimit full(4096);  // the registry file fits, the record does not
    // The free function saves the given record to the given path directly; with the size limit it
    // must fail and leave the old file's bytes unchanged.
    saved = ::SaveConfigFile(f.state->CFG, f.home / "confdatavk.bin");
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(f.home / "confdatavk.bin"), before);
}

TEST(ConfigRecord, FixedTextFieldsAreReadBounded) {
  ConfigRecord cfg{};
  // With no terminator, FieldText stops at the field's size.
  std::memset(cfg.KernelFileName, 'k', sizeof cfg.KernelFileName);  // no terminator at all
  EXPECT_EQ(FieldText(cfg.KernelFileName).size(), sizeof cfg.KernelFileName);
  // Text that is too long is cut to the size minus one, and the last byte holds a terminator.
  SetFieldText(cfg.KernelFileName, std::string(1000, 'x'));
  EXPECT_EQ(FieldText(cfg.KernelFileName).size(), sizeof cfg.KernelFileName - 1);
  EXPECT_EQ(cfg.KernelFileName[sizeof cfg.KernelFileName - 1], '\0');
}

}  // namespace
