/*
 * Checks how the ranging kernel moves a range by sector and band, and how kernel files are read
 * and written. Lookups go through a `ZarvaneState` built by `StateFixture`, with its config table
 * `CFG.RangingKernel` edited in place. File tests write a sample record, alter its bytes on disk
 * and read them back. A refused read must leave the caller's record unchanged, and a failed write
 * must leave the old file as it was.
 */
#include "core/ranging_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/core/state_fixture.h"

namespace {

// One kilometre in the kernel's range unit, so `n * kRangeUnit` is n km and `out / kRangeUnit`
// turns a result back into km.
constexpr double kRangeUnit = 0.09235 / 375.0;

TEST(RangingKernel, SectorAndBandEdges) {
  struct {
    double bearing;
    int sector;
  } sectors[] = {{45.0, 0}, {45.1, 1}, {90.0, 1}, {180.0, 3}, {315.0, 6}, {315.5, 7}, {360.0, 7}, {0.0, 7}, {0.01, 0}};
  // Sectors are 45 degrees wide and include their upper edge: 45.0 is sector 0 and 45.1 is sector
  // 1. A bearing of 0 counts as 360 and lands in sector 7, while 0.01 is back in sector 0.
  for (const auto& c : sectors) EXPECT_EQ(KernelSector(c.bearing), c.sector) << c.bearing;
  struct {
    double range;
    int band;
  } bands[] = {{0.0, 0}, {0.0299, 0}, {0.03, 1}, {0.0599, 1}, {0.06, 2}, {0.15, 5}, {0.1799, 5}, {0.18, 6}, {5.0, 6}};
  // Bands are 0.03 range units wide, counted from 0 with the lower edge included. Band 6 takes
  // everything from 0.18 up, so 5.0 stays in band 6.
  for (const auto& c : bands) EXPECT_EQ(KernelBand(c.range), c.band) << c.range;
}

TEST(RangingKernel, LookupMovesTwoKilometresPerUnitAndNeverBelowZero) {
  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  double d = 300 * kRangeUnit;  // 300 km: band 2
  // A bearing of 60 falls in sector 1, and 300 km is 0.07388 units, inside band 2 (0.06 to 0.09).
  // This is the cell the lookup reads.
  s.CFG.RangingKernel[1][2] = 10;
  double out = s.RangingKernelLookup(false, d, 60.0);
  // Each kernel unit moves the range 2 km: 300 + 10 * 2 = 320.
  EXPECT_NEAR(out / kRangeUnit, 320.0, 1e-9);
  EXPECT_EQ(s.SectorIndex, 1);
  EXPECT_EQ(s.BandIndex, 2);
  s.SRng2XBoost = true;
  // `SRng2XBoost` doubles the step, giving 300 + 10 * 4 = 340.
  EXPECT_NEAR(s.RangingKernelLookup(false, d, 60.0) / kRangeUnit, 340.0, 1e-9);
  s.SRng2XBoost = false;
  s.CFG.RangingKernel[1][0] = -100;
  // 50 km minus 100 * 2 km is -150 km, so the result is held at 0.
  EXPECT_EQ(s.RangingKernelLookup(false, 50 * kRangeUnit, 60.0), 0.0);
  // A range of 0 is never divided by.
  s.CFG.RangingKernel[1][0] = 5;
  // At range 0 only the kernel term remains: 5 * 2 = 10 km.
  EXPECT_NEAR(s.RangingKernelLookup(false, 0.0, 60.0) / kRangeUnit, 10.0, 1e-9);
  // The display's bearing offsets turn the bearing first: 60 + 180 falls in sector 5.
  s.CFG.XYSwap = 180;
  s.RangingKernelLookup(false, d, 60.0);
  // The 240 degrees this gives lies in (225, 270], which is sector 5.
  EXPECT_EQ(s.SectorIndex, 5);
}

// Each cell gets a distinct value, `s * 10 - b`, so a round trip that swapped or shifted cells
// would fail the `memcmp`.
RangingKernelFile SampleKernel() {
  RangingKernelFile k{};
  for (int s = 0; s < 8; ++s)
    for (int b = 0; b < 7; ++b) k.kernel[s][b] = s * 10 - b;
  k.kernel[0][0] = -100;  // the editor's limits are values like any other
  k.kernel[7][6] = 100;
  k.KernelRevMajor = 3;
  k.KernelRevMinor = 7;
  std::strcpy(k.KernelComment, "coast correction");
  return k;
}

TEST(RangingKernelFile, RoundTripsTheExactBytes) {
  auto file = zvtest::MakeTempDir() / "a.krn";
  RangingKernelFile k = SampleKernel();
  ASSERT_EQ(WriteKernelFile(file, k), KernelFileResult::Ok);
  std::string bytes = zvtest::ReadFileBytes(file);
  // The test only compares the last 4 bytes (offset 708) with the stamp, and later overwrites
  // bytes 452 to 707.
  ASSERT_EQ(bytes.size(), 712u);
  EXPECT_EQ(bytes.substr(708), std::string("\x14\xf4\x05\x00", 4));  // 390164
  RangingKernelFile back{};
  ASSERT_EQ(ReadKernelFile(file, back), KernelFileResult::Ok);
  EXPECT_EQ(std::memcmp(&back, &k, sizeof k), 0);
}

TEST(RangingKernelFile, RefusedFilesLeaveTheRecordUntouched) {
  auto dir = zvtest::MakeTempDir();
  RangingKernelFile good = SampleKernel();
  ASSERT_EQ(WriteKernelFile(dir / "good.krn", good), KernelFileResult::Ok);
  std::string bytes = zvtest::ReadFileBytes(dir / "good.krn");

  std::string badStamp = bytes;
  // Altering one stamp byte is enough for the file to be refused as `BadStamp`.
  badStamp[708] = 1;
  // Writes the double at byte `8 * cell`. Cells 0, 5, 30 and 55 all fall in the first 448 bytes
  // (56 eight-byte values), where values outside [-100, 100] or not finite are refused.
  auto withValue = [&bytes](size_t cell, double v) {
    std::string b = bytes;
    std::memcpy(b.data() + 8 * cell, &v, 8);
    return b;
  };
  struct {
    const char* name;
    std::string content;
    KernelFileResult result;
  } cases[] = {
      {"short", bytes.substr(0, 700), KernelFileResult::BadSize},
      {"long", bytes + "x", KernelFileResult::BadSize},
      {"stamp", badStamp, KernelFileResult::BadStamp},
      {"nan", withValue(5, std::nan("")), KernelFileResult::BadValue},
      {"above 100", withValue(0, 100.5), KernelFileResult::BadValue},
      {"below -100", withValue(55, -100.01), KernelFileResult::BadValue},
      {"huge", withValue(30, 1e271), KernelFileResult::BadValue},
  };
  for (const auto& c : cases) {
    zvtest::WriteFileBytes(dir / "x.krn", c.content);
    RangingKernelFile out{};
    // A marker value that must survive every refused read. A read that filled the record before
    // failing would change it.
    out.KernelRevMajor = 42;
    EXPECT_EQ(ReadKernelFile(dir / "x.krn", out), c.result) << c.name;
    EXPECT_EQ(out.KernelRevMajor, 42) << c.name;
  }
  RangingKernelFile out{};
  EXPECT_EQ(ReadKernelFile(dir / "missing.krn", out), KernelFileResult::NotFound);
}

TEST(RangingKernelFile, CommentWithoutTerminatorIsCutAtItsLastByte) {
  auto file = zvtest::MakeTempDir() / "c.krn";
  RangingKernelFile k = SampleKernel();
  ASSERT_EQ(WriteKernelFile(file, k), KernelFileResult::Ok);
  std::string bytes = zvtest::ReadFileBytes(file);
  // Fills all 256 comment bytes with no terminator. The read keeps 255 of them.
  std::memset(bytes.data() + 452, 'z', 256);
  zvtest::WriteFileBytes(file, bytes);
  RangingKernelFile back{};
  ASSERT_EQ(ReadKernelFile(file, back), KernelFileResult::Ok);
  EXPECT_EQ(FieldText(back.KernelComment), std::string(255, 'z'));
}

TEST(RangingKernelFile, FailedSaveKeepsTheOldFile) {
  auto file = zvtest::MakeTempDir() / "k.krn";
  RangingKernelFile k = SampleKernel();
  ASSERT_EQ(WriteKernelFile(file, k), KernelFileResult::Ok);
  std::string before = zvtest::ReadFileBytes(file);
  k.kernel[0][0] = 99;
  KernelFileResult result;
  {
    // While this limit holds, the write of the 712-byte file fails. The old file must still come
    // back byte for byte afterwards.
    zvtest::ScopedFileSizeLimit full(100);
    result = WriteKernelFile(file, k);
  }
  EXPECT_EQ(result, KernelFileResult::WriteFailed);
  EXPECT_EQ(zvtest::ReadFileBytes(file), before);
}

}  // namespace
