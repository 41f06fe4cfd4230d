/*
 * Tests the day archive file through the archive library. A new file is checked byte by byte
 * against the header layout. A day file built by the foreign-bytes helpers is read field by field
 * and written back identically. Loaded records are sorted into good, repaired or rejected. The
 * appender cuts torn tails and undoes a batch that only partly lands. Each test makes its own
 * temporary directory, so no test sees another's files.
 */
#include "archive/archive_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/foreign_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Reads a little-endian 32-bit value at off. Each byte goes through uint8_t first, so a char above
// 127 does not sign-extend, and the top byte is widened to uint32_t before the shift by 24. off +
// 3 must lie within b.
uint32_t U32At(const std::string& b, size_t off) {
  return static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1]) << 8 | static_cast<uint8_t>(b[off + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[off + 3])) << 24;
}

TEST(ArchiveFileLayout, NewFileIsHeaderAndCountersByteForByte) {
  auto dir = zvtest::MakeTempDir("layout");
  // Counters 1 to 7 with the eighth zero, so the loop below can tell that each value landed in its
  // own slot, in order.
  ArchiveCounters c{1, 2, 3, 4, 5, 6, 7, 0};
  ASSERT_EQ(CreateArchiveFile(dir / "20260101.zrv", NewArchiveHeader(), c), ArchiveCreate::Created);
  std::string b = zvtest::ReadFileBytes(dir / "20260101.zrv");
  // 532 = 500 header bytes (version text, zero padding, header code 12 at 480, zeros up to 500)
  // plus eight 4-byte counters.
  ASSERT_EQ(b.size(), 532u);
  std::string expected = "Zarvane Archive File Version 1.2";
  EXPECT_EQ(b.substr(0, expected.size()), expected);
  for (size_t i = expected.size(); i < 480; ++i) ASSERT_EQ(b[i], '\0') << i;
  EXPECT_EQ(b.substr(480, 4), std::string("\x0c\0\0\0", 4));
  for (size_t i = 484; i < 500; ++i) ASSERT_EQ(b[i], '\0') << i;
  // Counter k sits at 500 + 4k: k=0 at 500 reads 1, k=6 at 524 reads 7, k=7 at 528 reads 0.
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(U32At(b, 500 + 4 * k), k < 7 ? k + 1 : 0u);

  // An existing file is never created over.
  EXPECT_EQ(CreateArchiveFile(dir / "20260101.zrv", NewArchiveHeader(), ArchiveCounters{}), ArchiveCreate::Exists);
  // Exists leaves the earlier file exactly as it was, even though the counters passed here are all
  // zero.
  EXPECT_EQ(zvtest::ReadFileBytes(dir / "20260101.zrv"), b);
  // Day names are yyyymmdd.zrv, and a part number goes between the date and the extension.
  EXPECT_EQ(ArchiveDayName(2026, 1, 2), "20260102.zrv");
  EXPECT_EQ(ArchivePartName("20260102.zrv", 12), "20260102_12.zrv");
}

// A day file put together byte by byte: every field reads from its own offset, and our writer puts the
// same values back at the same places.
TEST(ArchiveFileLayout, DayFileOfAnotherWriterReadsFieldByField) {
  auto dir = zvtest::MakeTempDir("foreign");
  // Header, one strike record and one noise record, so the reader must count exactly two records.
  const std::string header = zvtest::ForeignDayHeader(), strike = zvtest::ForeignStrikeRecord();
  zvtest::WriteFileBytes(dir / "20260704.zrv", header + strike + zvtest::ForeignNoiseRecord());
  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(dir / "20260704.zrv"));
  EXPECT_STREQ(reader.Header().VersionText, "Zarvane Archive File Version 1.2");
  EXPECT_EQ(reader.Header().HeaderCode, 12u);
  const ArchiveCounters& c = reader.Counters();
  EXPECT_EQ(c.CumStrikes, 11u);
  EXPECT_EQ(c.CumNoises, 12u);
  EXPECT_EQ(c.CumClose, 13u);
  EXPECT_EQ(c.CumICP, 14u);
  EXPECT_EQ(c.CumCGP, 15u);
  EXPECT_EQ(c.CumICN, 16u);
  EXPECT_EQ(c.CumCGN, 17u);
  EXPECT_EQ(c.CountersReserved, 0u);
  ASSERT_EQ(reader.RecordCount(), 2);

  StrikeRecord r{};
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.BearingMeasured, 245.5);
  EXPECT_EQ(r.BearingCorrected, 246.25);
  EXPECT_EQ(r.Tstamp, 36001u);
  EXPECT_EQ(r.DistanceMeasured, 42);
  EXPECT_EQ(r.DistanceCorrected, 43);
  EXPECT_EQ(r.StrikeType, 1);
  EXPECT_EQ(r.Polarity, 0);
  EXPECT_EQ(r.TstampMs, 36001234u);
  EXPECT_EQ(r.Saved, 0);
  EXPECT_EQ(r.PlotXMeasured, 501);
  EXPECT_EQ(r.PlotYMeasured, 502);
  EXPECT_EQ(r.PlotXCorrected, 503);
  EXPECT_EQ(r.PlotYCorrected, 504);
  EXPECT_EQ(r.Year, 2026);
  EXPECT_EQ(r.Month, 7);
  EXPECT_EQ(r.Day, 4);
  StrikeRecord noise{};
  ASSERT_TRUE(reader.Next(noise));
  EXPECT_TRUE(IsNoiseRecord(noise));
  EXPECT_EQ(noise.Tstamp, 36002u);
  EXPECT_EQ(noise.DistanceMeasured, -1);
  EXPECT_EQ(noise.StrikeType, -1);
  EXPECT_EQ(noise.Polarity, -1);

  uint8_t record[64];
  r.Saved = 1;  // as a loaded record is held; the file gets 0
  EncodeArchiveRecord(r, record);
  // Encoding the read record gives back the 64 foreign bytes exactly, so every field's offset and
  // width agree in both directions.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 64), strike);
  ASSERT_EQ(CreateArchiveFile(dir / "20260705.zrv", NewArchiveHeader(), c), ArchiveCreate::Created);
  // The counters read from the foreign file, written by our creator, reproduce the foreign header
  // byte for byte.
  EXPECT_EQ(zvtest::ReadFileBytes(dir / "20260705.zrv"), header);
}

TEST(ArchiveFileRecords, LoadedRecordsAreCheckedBeforeUse) {
  StrikeRecord good{};
  good.BearingMeasured = good.BearingCorrected = 45.0;
  // 86399 is the day's last second; the case below shows that 86400 is rejected.
  good.Tstamp = 86399;
  good.TstampMs = 86399999;
  good.StrikeType = 1;
  good.Polarity = 0;
  good.Year = 2026, good.Month = 12, good.Day = 31;
  StrikeRecord noise = good;
  noise.BearingMeasured = noise.BearingCorrected = -1.0;
  noise.StrikeType = noise.Polarity = -1;

  // type and polarity are what the record must hold after the check; they are compared only when
  // the verdict is not Rejected.
  struct Case {
    const char* name;
    StrikeRecord r;
    RecordCheck want;
    int16_t type, polarity;
  };
  // Takes the record by value, applies f to the copy and returns it, so good and noise stay
  // unchanged for later cases.
  auto with = [](StrikeRecord r, auto f) {
    f(r);
    return r;
  };
  // A bad time, a non-finite bearing or an impossible date rejects the record. An out-of-range
  // type or polarity, or a type on a noise record, only repairs it, with both set to -1.
  const Case cases[] = {
      {"strike", good, RecordCheck::Good, 1, 0},
      {"noise", noise, RecordCheck::Good, -1, -1},
      {"unclassified strike", with(good, [](auto& r) { r.StrikeType = r.Polarity = -1; }), RecordCheck::Good, -1, -1},
      {"time past midnight", with(good, [](auto& r) { r.Tstamp = 86400; }), RecordCheck::Rejected, 1, 0},
      {"NaN bearing", with(good, [](auto& r) { r.BearingMeasured = std::nan(""); }), RecordCheck::Rejected, 1, 0},
      {"infinite bearing",
       with(good, [](auto& r) { r.BearingCorrected = std::numeric_limits<double>::infinity(); }),
       RecordCheck::Rejected, 1, 0},
      {"month 13", with(good, [](auto& r) { r.Month = 13; }), RecordCheck::Rejected, 1, 0},
      {"day 0", with(good, [](auto& r) { r.Day = 0; }), RecordCheck::Rejected, 1, 0},
      {"type 7", with(good, [](auto& r) { r.StrikeType = 7; }), RecordCheck::Repaired, -1, -1},
      {"polarity -5", with(good, [](auto& r) { r.Polarity = -5; }), RecordCheck::Repaired, -1, -1},
      {"noise with a type", with(noise, [](auto& r) { r.StrikeType = 1; }), RecordCheck::Repaired, -1, -1},
  };
  for (const Case& c : cases) {
    StrikeRecord r = c.r;
    EXPECT_EQ(CheckLoadedRecord(r), c.want) << c.name;
    if (c.want != RecordCheck::Rejected) {
      EXPECT_EQ(r.StrikeType, c.type) << c.name;
      EXPECT_EQ(r.Polarity, c.polarity) << c.name;
    }
  }
  // 90000000 ms is past the day's end; it is repaired to 86399000, which is Tstamp 86399 times
  // 1000.
  StrikeRecord ms = with(good, [](auto& r) { r.TstampMs = 90000000; });
  EXPECT_EQ(CheckLoadedRecord(ms), RecordCheck::Repaired);
  EXPECT_EQ(ms.TstampMs, 86399000u);
}

TEST(ArchiveFileAppend, RepairsTornFilesAndUndoesFailedBatches) {
  auto dir = zvtest::MakeTempDir("append");
  auto path = dir / "20260101.zrv";
  ASSERT_EQ(CreateArchiveFile(path, NewArchiveHeader(), ArchiveCounters{}), ArchiveCreate::Created);
  // Header, two whole 64-byte records of 'r', and a torn 17-byte tail: 532 + 128 + 17 = 677 bytes.
  std::string bytes = zvtest::ReadFileBytes(path) + std::string(64 * 2 + 17, 'r');
  zvtest::WriteFileBytes(path, bytes);

  ArchiveAppender a;
  std::string note;
  ASSERT_TRUE(a.Open(path, ArchiveCounters{}, note));
  // Open cuts the 17 stray bytes and says so in note, leaving the end at 660.
  EXPECT_NE(note.find("partial record of 17 bytes"), std::string::npos) << note;
  EXPECT_EQ(a.End(), 532 + 128);
  std::string batch(64 * 3, 'b');
  size_t landed = 0;
  {
    // The file may grow only to 754 bytes, so the 192-byte batch fits one record plus 30 bytes.
    // Append fails, and the checks below show the file cut back to 660.
    zvtest::ScopedFileSizeLimit full(532 + 128 + 64 + 30);  // room for one and a half records
    EXPECT_FALSE(a.Append(reinterpret_cast<const uint8_t*>(batch.data()), batch.size(), true, landed));
  }
  EXPECT_EQ(a.End(), 532 + 128);
  EXPECT_EQ(std::filesystem::file_size(path), 532u + 128u);
  // With the limit gone, the same batch lands whole right after the 660 kept bytes.
  ASSERT_TRUE(a.Append(reinterpret_cast<const uint8_t*>(batch.data()), batch.size(), true, landed));
  ASSERT_TRUE(a.Close());
  EXPECT_EQ(zvtest::ReadFileBytes(path), bytes.substr(0, 532 + 128) + batch);

  // A header cut short by a crash during creation is written back whole.
  zvtest::WriteFileBytes(path, bytes.substr(0, 100));
  ArchiveCounters c{9, 0, 0, 0, 0, 0, 0, 0};
  // The counters given to Open go into the rewritten header: the reader then sees CumStrikes 9 and
  // no records.
  ASSERT_TRUE(a.Open(path, c, note));
  EXPECT_NE(note.find("header"), std::string::npos);
  a.Close();
  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.Counters().CumStrikes, 9u);
  EXPECT_EQ(reader.RecordCount(), 0);
}

}  // namespace
