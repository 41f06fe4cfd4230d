#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/archive/archive_fixture.h"
#include "tests/support/foreign_bytes.h"

namespace {

uint32_t U32At(const std::string& b, size_t off) {
  uint32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

std::string Prefix(const ArchiveCounters& c) {
  uint8_t p[532];
  EncodeArchiveHeader(NewArchiveHeader(), p);
  EncodeArchiveCounters(c, p + 500);
  return std::string(reinterpret_cast<char*>(p), 532);
}

std::string RecordBytes(StrikeRecord r) {
  uint8_t b[64];
  EncodeStrikeRecord(r, b);
  return std::string(reinterpret_cast<char*>(b), 64);
}

StrikeRecord FileRecord(uint32_t tstamp, double bearing, int32_t km, int16_t type, int16_t pol) {
  StrikeRecord r{};
  r.BearingMeasured = r.BearingCorrected = bearing;
  r.Tstamp = tstamp;
  r.TstampMs = tstamp * 1000;
  r.DistanceMeasured = r.DistanceCorrected = km;
  r.StrikeType = type;
  r.Polarity = pol;
  r.Year = 2026, r.Month = 7, r.Day = 4;
  return r;
}

using DailyArchive = ArchiveFixture;

TEST_F(DailyArchive, NewDayFileIs532BytesAndEmptyRingStartsAtHead) {
  state_.DayStrikeCount = 9;
  ASSERT_TRUE(state_.PrepareArchive(true));
  EXPECT_EQ(state_.ArchiveName, "20260704.zrv");
  EXPECT_EQ(Bytes("20260704.zrv"), Prefix(ArchiveCounters{}));
  EXPECT_EQ(state_.DayStrikeCount, 0u);
  EXPECT_EQ(state_.SaveCursor, state_.StrikeRingHead);
  EXPECT_TRUE(Logged("PrepareArchive() FileExistsNOT branch"));
  EXPECT_TRUE(Logged("PrepareArchive() Resetting header"));
}

// Today's file written by other software: its counters become the day's statistics and its records the
// ring's, and a save of the statistics writes them back where they were.
TEST_F(DailyArchive, DayFileOfAnotherWriterLoadsIntoTheDayAndTheRing) {
  const std::string file = zvtest::ForeignDayHeader() + zvtest::ForeignStrikeRecord() + zvtest::ForeignNoiseRecord();
  zvtest::WriteFileBytes(Home("20260704.zrv"), file);
  ASSERT_TRUE(state_.PrepareArchive(false));
  EXPECT_EQ(state_.DayStrikeCount, 11u);
  EXPECT_EQ(state_.DayNoiseCount, 12u);
  EXPECT_EQ(state_.DayCloseCount, 13u);
  const uint32_t classes[4] = {14, 16, 15, 17};  // +IC, -IC, +CG, -CG
  for (int i = 0; i < 4; ++i) EXPECT_EQ(state_.DayClassCounts[i], classes[i]) << i;
  ASSERT_EQ(state_.StrikeRingHead - state_.StrikeRingTail, 2);
  const StrikeRecord& r = state_.StrikeRing[static_cast<size_t>(state_.StrikeRingTail)];
  EXPECT_EQ(r.BearingCorrected, 246.25);
  EXPECT_EQ(r.DistanceCorrected, 43);
  EXPECT_EQ(r.Month, 7);
  EXPECT_EQ(r.Day, 4);
  EXPECT_EQ(state_.indicator.back(), (std::pair<int32_t, int32_t>{245, 43}));
  ASSERT_TRUE(state_.SaveStatData());
  EXPECT_EQ(Bytes("20260704.zrv"), file);
}

TEST_F(DailyArchive, SavesWithAndWithoutNoiseRecords) {
  struct Case {
    char archiveNoises;
    int64_t size;
  } cases[] = {{'1', 532 + 5 * 64}, {'0', 532 + 3 * 64}, {'x', 532 + 5 * 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archiveNoises);
    std::filesystem::remove(Home("20260704.zrv"));
    state_.AllocStrikeBuffer(63);
    state_.SaveCursor = 0;
    state_.CFG.ArchiveNoises() = c.archiveNoises;
    state_.ArchiveName.clear();
    Strike(10, 45.5, 0, 0);
    Noise();
    clock_.AdvanceSeconds(1);
    Strike(20, 180.0, 1, 1);
    Noise();
    Strike(30, 270.0, 1, 0);
    ASSERT_TRUE(state_.SaveStrikes());
    EXPECT_EQ(Size(Home("20260704.zrv")), c.size);
    EXPECT_FALSE(state_.UnsavedStrikes);
    EXPECT_EQ(UnsavedInRing(), 0);
    // Records go out as they stand in the ring, with the saved mark cleared.
    std::string bytes = Bytes("20260704.zrv");
    StrikeRecord first = state_.StrikeRing[0];
    first.Saved = 0;
    EXPECT_EQ(bytes.substr(532, 64), RecordBytes(first));
    // Nothing new: nothing written.
    ASSERT_TRUE(state_.SaveStrikes());
    EXPECT_EQ(Size(Home("20260704.zrv")), c.size);
  }
  EXPECT_TRUE(Logged("SaveStrikes() saved 320 bytes"));
}

TEST_F(DailyArchive, SaveStatDataRewritesOnlyTheCounters) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike();
  Noise();
  ASSERT_TRUE(state_.SaveStrikes());
  std::string before = Bytes("20260704.zrv");
  state_.DayStrikeCount = 11, state_.DayNoiseCount = 12, state_.DayCloseCount = 13;
  state_.DayClassCounts[0] = 1, state_.DayClassCounts[1] = 2, state_.DayClassCounts[2] = 3, state_.DayClassCounts[3] = 4;
  state_.SaveStatsCount = 500;
  ASSERT_TRUE(state_.SaveStatData());
  EXPECT_EQ(state_.SaveStatsCount, 0);
  std::string after = Bytes("20260704.zrv");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 500), before.substr(0, 500));
  EXPECT_EQ(after.substr(532), before.substr(532));
  // CumStrikes, CumNoises, CumClose, +IC, +CG, -IC, -CG, reserved
  const uint32_t want[8] = {11, 12, 13, 1, 3, 2, 4, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(U32At(after, 500 + 4 * i), want[i]) << i;

  state_.ArchiveLockedByReplay = true;
  EXPECT_FALSE(state_.SaveStatData());
  EXPECT_TRUE(Logged("SaveStatData() Archive locked by replay, cannot continue..."));
}

TEST_F(DailyArchive, ClipsPast4000000BytesIntoNumberedParts) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  state_.AutoClip = true;
  const std::string filler(62490 * 64, '\0');  // 532 + 62490 records = 3,999,892 bytes
  zvtest::WriteFileBytes(Home("20260704.zrv"), Prefix(ArchiveCounters{}) + filler);
  Strike();
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_EQ(Size(Home("20260704.zrv")), 3999956);  // at most the limit: kept
  EXPECT_FALSE(std::filesystem::exists(Home("20260704_1.zrv")));

  state_.DayStrikeCount = 77;
  clock_.AdvanceSeconds(1);
  Strike();
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_EQ(Size(Home("20260704_1.zrv")), 4000020);
  EXPECT_EQ(Records(Home("20260704_1.zrv")).back().Tstamp, 43201u);
  EXPECT_EQ(Size(Home("20260704.zrv")), 532);
  EXPECT_EQ(Counters(Home("20260704.zrv")).CumStrikes, 77u);

  // The next free number; and "Clip now" names the part by the archive's date, even past midnight.
  zvtest::WriteFileBytes(Home("20260704.zrv"), Prefix(ArchiveCounters{}) + filler + std::string(64, '\0'));
  clock_.AdvanceSeconds(1);
  Strike();
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_EQ(Size(Home("20260704_2.zrv")), 4000020);
  At(2026, 7, 5, 0, 0, 10);
  Strike();  // a new day's strike, not yet saved
  ASSERT_TRUE(state_.BackupArchiveFile(true));
  EXPECT_EQ(Size(Home("20260704_3.zrv")), 532);
  EXPECT_EQ(Size(Home("20260704.zrv")), 532);
  EXPECT_FALSE(std::filesystem::exists(Home("20260705_1.zrv")));
  EXPECT_EQ(UnsavedInRing(), 1);
  EXPECT_EQ(Size(Home("20260704_1.zrv")), 4000020);  // earlier parts untouched
}

TEST_F(DailyArchive, LoadSkipsATrailingPartialRecordAndDamagedRecords) {
  ArchiveCounters c{5, 1, 2, 0, 3, 0, 2, 0};
  StrikeRecord damaged = FileRecord(90000, 10.0, 5, 0, 0);
  std::string file = Prefix(c) + RecordBytes(FileRecord(100, 45.0, 10, 0, 1)) + RecordBytes(damaged) +
                     RecordBytes(FileRecord(200, 123.7, 42, 1, 0)) + RecordBytes(FileRecord(300, -1.0, -1, -1, -1)) +
                     std::string(30, '\x7f');
  zvtest::WriteFileBytes(Home("20260704.zrv"), file);
  ASSERT_TRUE(state_.PrepareArchive(false));
  EXPECT_EQ(state_.StrikeRingHead, 3);
  EXPECT_EQ(state_.SaveCursor, 3);
  EXPECT_EQ(state_.StrikeRing[1].Tstamp, 200u);
  EXPECT_EQ(state_.StrikeRing[1].Saved, 1);
  ASSERT_EQ(state_.indicator.size(), 1u);
  EXPECT_EQ(state_.indicator[0], std::make_pair(123, 42));
  EXPECT_EQ(state_.DayStrikeCount, 5u);
  EXPECT_EQ(state_.DayClassCounts[2], 3u);  // +CG
  EXPECT_EQ(state_.DayClassCounts[3], 2u);  // -CG
  EXPECT_TRUE(Logged("ignored a partial record of 30 bytes"));
  EXPECT_TRUE(Logged("skipped 1 damaged records"));

  // The next append first cuts the torn record off, so records stay at 532 + 64 x k.
  clock_.SetTime(12, 30, 0);
  Strike();
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_EQ(Size(Home("20260704.zrv")), 532 + 5 * 64);
  EXPECT_EQ(Records(Home("20260704.zrv")).back().Tstamp, 45000u);
  EXPECT_TRUE(Logged("cut off a partial record of 30 bytes"));
}

TEST_F(DailyArchive, LoadingMoreRecordsThanTheRingHoldsKeepsTheNewest) {
  state_.AllocStrikeBuffer(3);
  std::string file = Prefix(ArchiveCounters{});
  for (uint32_t t = 1; t <= 6; ++t) file += RecordBytes(FileRecord(t, -1.0, -1, -1, -1));
  zvtest::WriteFileBytes(Home("20260704.zrv"), file);
  ASSERT_TRUE(state_.PrepareArchive(false));
  std::vector<uint32_t> kept;
  for (int32_t i = state_.StrikeRingTail; i != state_.StrikeRingHead; i = (i + 1) % 4) kept.push_back(state_.StrikeRing[i].Tstamp);
  EXPECT_EQ(kept, (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(state_.indicator.back(), std::make_pair(-2, 0));  // noise only
  EXPECT_EQ(Size(Home("20260704.zrv")), 532 + 6 * 64);  // loading wrote nothing
}

TEST_F(DailyArchive, FullRingSavesBeforeTheHeadWraps) {
  state_.AllocStrikeBuffer(3);
  ASSERT_TRUE(state_.PrepareArchive(true));
  for (int i = 0; i < 10; ++i) {
    Strike(10 + i);
    clock_.AdvanceSeconds(1);
  }
  ASSERT_TRUE(state_.SaveStrikes());
  auto recs = Records(Home("20260704.zrv"));
  ASSERT_EQ(recs.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(recs[i].DistanceMeasured, 10 + i);
}

class DayChange : public ArchiveFixture, public ::testing::WithParamInterface<bool> {};

// Both ways a day ends: the periodic check, and a save that meets the new date first (here with a
// strike of the new day still unsaved when the check runs, so the check's own save switches).
TEST_P(DayChange, FinishedFileIsCompletedMovedAndTheNewDayStarted) {
  const bool bySave = GetParam();
  auto store = zvtest::MakeTempDir("store") / "days";  // created on first use
  SetFieldText(state_.CFG.StoreFolder, store.string());
  state_.CFG.StoreAfterCompletion() = '1';
  At(2026, 7, 4, 23, 59, 50);
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike();
  state_.DayStrikeCount = 1;
  state_.PeakStrikeRate = 40;
  ASSERT_TRUE(state_.SaveStrikes());
  At(2026, 7, 4, 23, 59, 58);
  Strike();
  state_.DayStrikeCount = 2;
  At(2026, 7, 5, 0, 0, 2);
  state_.ArchiveLockedByReplay = true;
  EXPECT_FALSE(state_.HandleDayChange());
  EXPECT_TRUE(std::filesystem::exists(Home("20260704.zrv")));
  state_.ArchiveLockedByReplay = false;
  if (bySave) {
    Strike();
    state_.DayStrikeCount = 3;  // the strike event counts it into the day still in use
    EXPECT_TRUE(state_.HandleDayChange());
  } else {
    ASSERT_TRUE(state_.SaveStrikes());
    EXPECT_TRUE(state_.HandleDayChange());
    Strike();
    ASSERT_TRUE(state_.SaveStrikes());
  }
  EXPECT_FALSE(state_.HandleDayChange());
  EXPECT_FALSE(std::filesystem::exists(Home("20260704.zrv")));
  auto finished = Records(store / "20260704.zrv");
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[1].Tstamp, 86398u);
  EXPECT_EQ(Counters(store / "20260704.zrv").CumStrikes, 2u);
  auto fresh = Records(Home("20260705.zrv"));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].Tstamp, 2u);
  // The strike stored after midnight counts in the new day; the other path stores it after the switch,
  // with no event counting it here.
  EXPECT_EQ(Counters(Home("20260705.zrv")).CumStrikes, bySave ? 1u : 0u);
  EXPECT_EQ(state_.ArchiveName, "20260705.zrv");
  EXPECT_EQ(state_.PeakStrikeRate, 0u);
  EXPECT_EQ(state_.DayStrikeCount, bySave ? 1u : 0u);
  EXPECT_FALSE(std::filesystem::exists(store / "20260705.zrv"));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DayChange, ::testing::Bool());

// Events after midnight, before the pass that switches the day: they count in the day of their records.
// With noise not archived, noise events still count in the day they happened, as the event counts them.
TEST_F(DailyArchive, EventsBetweenMidnightAndTheSwitchCountInTheNewDay) {
  state_.CFG.ArchiveNoises() = '0';
  state_.CFG.CloseAlarmRange = 50;
  auto strike = [&](int32_t km) {
    Strike(km);
    state_.OnStrikeEvent();
  };
  At(2026, 7, 4, 23, 59, 58);
  ASSERT_TRUE(state_.PrepareArchive(true));
  strike(20);
  state_.OnNoiseEvent(false);
  At(2026, 7, 5, 0, 0, 1);
  strike(20);
  strike(300);
  state_.OnNoiseEvent(false);
  state_.OnNoiseEvent(false);
  ASSERT_TRUE(state_.HandleDayChange());

  const ArchiveCounters finished = Counters(Home("20260704.zrv")), fresh = Counters(Home("20260705.zrv"));
  EXPECT_EQ(Records(Home("20260704.zrv")).size(), 1u);
  EXPECT_EQ(finished.CumStrikes, 1u);
  EXPECT_EQ(finished.CumNoises, 1u);
  EXPECT_EQ(finished.CumClose, 1u);
  EXPECT_EQ(finished.CumCGN, 1u);
  EXPECT_EQ(Records(Home("20260705.zrv")).size(), 2u);
  EXPECT_EQ(fresh.CumStrikes, 2u);
  EXPECT_EQ(fresh.CumNoises, 2u);
  EXPECT_EQ(fresh.CumClose, 1u);
  EXPECT_EQ(fresh.CumCGN, 2u);
  // The side panel's totals are the new day's.
  EXPECT_EQ(state_.DayStrikeCount, 2u);
  EXPECT_EQ(state_.DayNoiseCount, 2u);
  EXPECT_EQ(state_.DayCloseCount, 1u);
  EXPECT_EQ(state_.DayClassCounts[3], 2u);
}

// The pass keeps the day it last found to match the archive's name, so as not to compare names six times
// a second. The memo holds for that name only: whatever names another day file for the archive (here
// yesterday's), the next pass compares again and the day moves on.
TEST_F(DailyArchive, DayMatchHoldsForTheArchiveItWasFoundWith) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  EXPECT_FALSE(state_.HandleDayChange());
  state_.ArchiveName = "20260703.zrv";
  state_.ArchiveYear = 2026, state_.ArchiveMonth = 7, state_.ArchiveDay = 3;
  EXPECT_TRUE(state_.HandleDayChange());
  EXPECT_EQ(state_.ArchiveName, "20260704.zrv");
}

TEST_F(DailyArchive, ClockSteppedBackKeepsTodaysFile) {
  SetFieldText(state_.CFG.StoreFolder, zvtest::MakeTempDir("store").string());
  state_.CFG.StoreAfterCompletion() = '1';
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike(11);
  ASSERT_TRUE(state_.SaveStrikes());
  clock_.SetTime(11, 0, 0);  // an hour back: the autumn change, or a corrected clock
  Strike(12);
  ASSERT_TRUE(state_.SaveStrikes());
  At(2026, 7, 3, 23, 0, 0);  // even back to yesterday
  EXPECT_FALSE(state_.HandleDayChange());
  Strike(13);
  ASSERT_TRUE(state_.SaveStrikes());
  auto recs = Records(Home("20260704.zrv"));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].DistanceMeasured, 12);
  EXPECT_EQ(recs[2].DistanceMeasured, 13);
  EXPECT_EQ(state_.ArchiveName, "20260704.zrv");
  EXPECT_FALSE(std::filesystem::exists(Home("20260703.zrv")));
  EXPECT_TRUE(Logged("on the same day, kept in 20260704.zrv"));
}

TEST_F(DailyArchive, FullDiskLosesNothingAndSaysSo) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  // A day file larger than the log, so that the limit below leaves the log room.
  for (int i = 1; i <= 40; ++i) Strike(i);
  ASSERT_TRUE(state_.SaveStrikes());
  const int32_t firstUnsaved = state_.StrikeRingHead;
  for (int i = 41; i <= 43; ++i) Strike(i);
  const int64_t saved = 532 + 40 * 64;
  ASSERT_LT(static_cast<int64_t>(Log().size()) + 1024, saved);
  {
    zvtest::ScopedFileSizeLimit full(saved + 64 + 30);  // room for a record and a half
    EXPECT_FALSE(state_.SaveStrikes());
  }
  EXPECT_EQ(Size(Home("20260704.zrv")), saved);
  EXPECT_TRUE(state_.UnsavedStrikes);
  EXPECT_EQ(UnsavedInRing(), 3);
  EXPECT_EQ(state_.SaveCursor, firstUnsaved);
  EXPECT_TRUE(Logged("SaveStrikes() ERROR writing 20260704.zrv, 3 records stay unsaved")) << Log();

  // A device that takes nothing at all: the open already fails, and says so.
  std::filesystem::rename(Home("20260704.zrv"), Home("kept.zrv"));
  std::filesystem::create_symlink("/dev/full", Home("20260704.zrv"));
  EXPECT_FALSE(state_.SaveStrikes());
  EXPECT_TRUE(Logged("ERROR Couldn't open 20260704.zrv"));
  EXPECT_FALSE(state_.SaveStatData());
  EXPECT_EQ(UnsavedInRing(), 3);
  std::filesystem::remove(Home("20260704.zrv"));
  std::filesystem::rename(Home("kept.zrv"), Home("20260704.zrv"));

  state_.ArchiveLockedByReplay = true;
  EXPECT_FALSE(state_.SaveStrikes());
  EXPECT_TRUE(Logged("SaveStrikes() Archive locked by replay, cannot continue..."));
  state_.ArchiveLockedByReplay = false;

  ASSERT_TRUE(state_.SaveStrikes());
  auto recs = Records(Home("20260704.zrv"));
  ASSERT_EQ(recs.size(), 43u);
  for (int i = 0; i < 43; ++i) EXPECT_EQ(recs[i].DistanceMeasured, i + 1);
  EXPECT_FALSE(state_.UnsavedStrikes);
}

TEST_F(DailyArchive, MissingDayFileIsRecreatedWithoutReloadingTheRing) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike(1);
  ASSERT_TRUE(state_.SaveStrikes());
  state_.DayStrikeCount = 4;
  std::filesystem::remove(Home("20260704.zrv"));
  Strike(2);
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_TRUE(Logged("SaveStrikes() FileExists(20260704.zrv) returned false!"));
  EXPECT_EQ(Records(Home("20260704.zrv")).size(), 1u);
  // The day's counters as they stood, less the strike not yet appended when the file was made.
  EXPECT_EQ(Counters(Home("20260704.zrv")).CumStrikes, 3u);

  // A second preparation past start-up neither loads nor creates over the file.
  const int32_t head = state_.StrikeRingHead;
  ASSERT_TRUE(state_.PrepareArchive(false));
  EXPECT_EQ(state_.StrikeRingHead, head);
  EXPECT_EQ(Records(Home("20260704.zrv")).size(), 1u);
}

TEST_F(DailyArchive, StoreNeverOverwritesAndNeverMovesIntoTheHomeFolder) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  for (std::string same : {home_.string(), home_.string() + "/", (home_ / "." ).string(), (home_ / "sub" / "..").string()}) {
    SetFieldText(state_.CFG.StoreFolder, same);
    EXPECT_FALSE(state_.StoreArchive("20260704.zrv")) << same;
  }
  EXPECT_TRUE(Logged("StoreArchive source and target are identical"));
  EXPECT_EQ(Size(Home("20260704.zrv")), 532);

  auto store = zvtest::MakeTempDir("store");
  zvtest::WriteFileBytes(store / "20260704.zrv", "older copy");
  SetFieldText(state_.CFG.StoreFolder, store.string());
  EXPECT_FALSE(state_.StoreArchive("20260704.zrv"));
  EXPECT_TRUE(Logged("StoreArchive failed to move file"));
  EXPECT_EQ(zvtest::ReadFileBytes(store / "20260704.zrv"), "older copy");
  EXPECT_EQ(Size(Home("20260704.zrv")), 532);
}

// A store folder is the home folder only when the file system says so: a folder whose name differs
// only in letter case is another folder, and the finished day is moved into it at midnight.
TEST_F(DailyArchive, StoreFolderIsTheHomeFolderOnlyWhenTheFileSystemSaysSo) {
  std::string upper = home_.filename().string();
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::filesystem::path otherCase = home_.parent_path() / upper;
  if (!std::filesystem::create_directory(otherCase)) GTEST_SKIP() << "this file system folds letter case";
  const std::filesystem::path link = zvtest::MakeTempDir("links") / "home";
  std::filesystem::create_directory_symlink(home_, link);
  struct Case {
    std::string folder;
    bool home;
  } cases[] = {
      {otherCase.string(), false},
      {(home_.parent_path() / "missing").string(), false},
      {link.string(), true},
      {(link / "").string(), true},
      {(home_ / ".").string(), true},
      {home_.string() + "//", true},
  };
  for (const Case& c : cases) {
    SetFieldText(state_.CFG.StoreFolder, c.folder);
    EXPECT_EQ(state_.StoreFolderIsHome(), c.home) << c.folder;
  }

  SetFieldText(state_.CFG.StoreFolder, otherCase.string());
  state_.CFG.StoreAfterCompletion() = '1';
  At(2026, 7, 4, 23, 59, 50);
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike();
  ASSERT_TRUE(state_.SaveStrikes());
  At(2026, 7, 5, 0, 0, 2);
  EXPECT_TRUE(state_.HandleDayChange());
  EXPECT_FALSE(Logged("StoreArchive source and target are identical"));
  EXPECT_FALSE(std::filesystem::exists(Home("20260704.zrv")));
  EXPECT_EQ(Records(otherCase / "20260704.zrv").size(), 1u);
  EXPECT_EQ(Size(Home("20260705.zrv")), 532);
}

}  // namespace

namespace {

// The store folder on another filesystem: the file is copied, checked and only then removed.
TEST_F(DailyArchive, StoreAcrossFilesystemsCopiesThenDeletes) {
  std::error_code ec;
  const std::filesystem::path shm = "/dev/shm";
  if (!std::filesystem::is_directory(shm, ec)) GTEST_SKIP() << "no second filesystem here";
  const std::filesystem::path store = shm / ("zv-store-" + home_.filename().string());
  std::filesystem::remove_all(store, ec);
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike();
  ASSERT_TRUE(state_.SaveStrikes());
  const std::string bytes = Bytes("20260704.zrv");
  SetFieldText(state_.CFG.StoreFolder, store.string());
  EXPECT_TRUE(state_.StoreArchive("20260704.zrv"));
  EXPECT_EQ(zvtest::ReadFileBytes(store / "20260704.zrv"), bytes);
  EXPECT_FALSE(std::filesystem::exists(Home("20260704.zrv")));
  // A second file of the same name is never written over the stored one.
  ASSERT_TRUE(state_.PrepareArchive(true));
  EXPECT_FALSE(state_.StoreArchive("20260704.zrv"));
  EXPECT_EQ(zvtest::ReadFileBytes(store / "20260704.zrv"), bytes);
  EXPECT_EQ(Size(Home("20260704.zrv")), 532);
  std::filesystem::remove_all(store, ec);
}

}  // namespace

namespace {

// A relative store folder lies below the home folder, whatever folder the process runs in.
TEST_F(DailyArchive, RelativeStoreFolderResolvesAgainstTheHomeFolder) {
  const std::filesystem::path elsewhere = zvtest::MakeTempDir("cwd");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  ASSERT_TRUE(state_.PrepareArchive(true));
  SetFieldText(state_.CFG.StoreFolder, "stored");
  EXPECT_EQ(state_.StoreFolderPath(), home_ / "stored");
  EXPECT_TRUE(state_.StoreArchive("20260704.zrv"));
  std::filesystem::current_path(before);
  EXPECT_EQ(Size(home_ / "stored" / "20260704.zrv"), 532);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "stored"));
  SetFieldText(state_.CFG.StoreFolder, ".");
  ASSERT_TRUE(state_.PrepareArchive(true));
  EXPECT_FALSE(state_.StoreArchive("20260704.zrv")) << "\".\" is the home folder itself";
}

}  // namespace
