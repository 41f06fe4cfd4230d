/*
 * Exercises the strike ring held by the fixture's state: a buffer of size plus one slots whose
 * head, tail and read cursor wrap, StoreStrike and StoreNoiseRecord filling a slot from the clock
 * and the analysis, and PurgeOldStrikes dropping records more than 10800 s old from the tail.
 * Allocation, purge timing, the usage gauge, the wrap flag, reserved bytes and size limits are
 * each checked. StrikeGridPoint, which maps distance and bearing onto grid coordinates from 1 to
 * 999, is checked too, as is the archive save made when the head wraps over unsaved records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/strike_record.h"
#include "core/strike_ring.h"
#include "tests/core/strike_fixture.h"

namespace {

using StrikeRingTest = StrikeFixture;

TEST_F(StrikeRingTest, FourSlotRingKeepsThreeRecordsAndWrapsHeadAndTail) {
  // A size of 3 gives four slots, 0 to 3. The fourth store fills slot 3, returns the head to 0 and
  // pushes the tail to 1, so the record in slot 0 leaves the readable range and three remain.
  state_.AllocStrikeBuffer(3);
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(state_.StoreStrike(100 * i, 90.0, 0, 1));
  EXPECT_EQ(state_.StrikeRingHead, 3);
  EXPECT_EQ(state_.StrikeRingTail, 0);
  EXPECT_EQ(state_.LastStrikeIndex(), 2);

  ASSERT_TRUE(state_.StoreStrike(400, 90.0, 0, 1));
  EXPECT_EQ(state_.StrikeRingHead, 0);
  EXPECT_EQ(state_.StrikeRingTail, 1);
  EXPECT_TRUE(state_.StrikeRingWrapped);
  EXPECT_EQ(state_.StrikeRingUsed, 4);
  // The newest record sits in the last slot once the head is back at 0.
  EXPECT_EQ(state_.LastStrikeIndex(), 3);
  EXPECT_EQ(state_.StrikeRing[3].DistanceMeasured, 400);

  std::vector<int32_t> walked;
  // Rewinding puts the read cursor on the tail, and the walk runs oldest first until no unread
  // strikes remain.
  state_.RewindReadIndex();
  EXPECT_EQ(state_.StrikeRingReadCursor, 1);
  for (int32_t i = state_.OldestStrikeIndex(); state_.HasUnreadStrikes(); i = state_.NextReadIndex()) {
    walked.push_back(state_.StrikeRing[static_cast<size_t>(i)].DistanceMeasured);
  }
  EXPECT_EQ(walked, (std::vector<int32_t>{200, 300, 400}));
}

TEST_F(StrikeRingTest, StoreStrikeFillsEveryFieldAndDistanceZeroStoresNothing) {
  state_.AllocStrikeBuffer(10);
  clock_.SetTime(13, 14, 15, 678);
  // A distance of 0 is refused before anything moves: the head stays at 0 and no unsaved flag is
  // raised.
  EXPECT_FALSE(state_.StoreStrike(0, 45.0, 1, 0));
  EXPECT_EQ(state_.StrikeRingHead, 0);
  EXPECT_FALSE(state_.UnsavedStrikes);

  // Without type and polarity arguments, StoreStrike takes them from Analysis.
  state_.Analysis.StrikeType = 1;
  state_.Analysis.Polarity = 0;
  ASSERT_TRUE(state_.StoreStrike(600, 225.0));
  const StrikeRecord& r = state_.StrikeRing[0];
  EXPECT_EQ(r.BearingMeasured, 225.0);
  EXPECT_EQ(r.BearingCorrected, 225.0);
  EXPECT_EQ(r.DistanceMeasured, 600);
  EXPECT_EQ(r.DistanceCorrected, 600);
  EXPECT_EQ(r.StrikeType, 1);
  EXPECT_EQ(r.Polarity, 0);
  // Tstamp is the second of the day, 13*3600+14*60+15 = 47655, and TstampMs is that times 1000
  // plus the 678 ms.
  EXPECT_EQ(r.Tstamp, 13u * 3600 + 14 * 60 + 15);
  EXPECT_EQ(r.TstampMs, r.Tstamp * 1000 + 678);
  EXPECT_EQ(r.Saved, 0);
  // 600 at bearing 225 lands south-west of the centre 499,499, the same point as the
  // StrikeGridPoint case below; measured and corrected coordinates agree because both start from
  // the same distance and bearing.
  EXPECT_EQ(r.PlotXMeasured, 323);
  EXPECT_EQ(r.PlotYMeasured, 676);
  EXPECT_EQ(r.PlotXCorrected, 323);
  EXPECT_EQ(r.PlotYCorrected, 676);
  EXPECT_EQ(r.Year, 2026);
  EXPECT_EQ(r.Month, 7);
  EXPECT_EQ(r.Day, 14);
  EXPECT_TRUE(state_.UnsavedStrikes);

  // A noise record carries -1 in the corrected bearing, both distances, type and polarity, zero
  // grid coordinates and no strike class.
  ASSERT_TRUE(state_.StoreNoiseRecord());
  const StrikeRecord& n = state_.StrikeRing[1];
  EXPECT_TRUE(IsNoiseRecord(n));
  EXPECT_EQ(n.BearingCorrected, -1.0);
  EXPECT_EQ(n.DistanceMeasured, -1);
  EXPECT_EQ(n.DistanceCorrected, -1);
  EXPECT_EQ(n.StrikeType, -1);
  EXPECT_EQ(n.Polarity, -1);
  EXPECT_EQ(n.PlotXMeasured | n.PlotYMeasured | n.PlotXCorrected | n.PlotYCorrected, 0);
  EXPECT_EQ(StrikeClassOf(n), -1);
}

TEST(StrikeGridPointTest, MapsBearingAndDistanceOntoTheGrid) {
  struct Case {
    int32_t distance;
    double bearing;
    double scale;
    int32_t x, y;
  } cases[] = {
      {1200, 30.0, 1.0, 749, 67},   {600, 225.0, 1.0, 323, 676}, {0, 123.0, 1.0, 499, 499},
      {5000, 90.0, 1.0, 999, 499},  {5000, 360.0, 1.0, 499, 1},  {-5000, 90.0, 1.0, 1, 500},
      {1200, 180.0, 2.0, 500, 999}, {600, 30.0, 2.0, 749, 67},
  };
  // North is the top (y 1), east the right (x 999), and y grows to the south. The centre is
  // 499,499, points past the edge are held at 1 or 999, a negative distance goes the opposite way,
  // and scale multiplies the distance, so 600 at scale 2 matches 1200 at scale 1.
  for (const Case& c : cases) {
    GridPoint p = StrikeGridPoint(c.distance, c.bearing, c.scale);
    EXPECT_EQ(p.x, c.x) << c.distance << " km at " << c.bearing;
    EXPECT_EQ(p.y, c.y) << c.distance << " km at " << c.bearing;
  }
}

TEST_F(StrikeRingTest, PurgeDropsRecordsOlderThanThreeHoursIncludingNoise) {
  state_.AllocStrikeBuffer(10);
  clock_.SetTime(8, 0, 0);
  state_.StoreNoiseRecord();  // 10801 s old at the purge
  clock_.SetTime(8, 0, 1);
  state_.StoreStrike(50, 10.0, 0, 1);  // exactly 10800 s old at the purge
  clock_.SetTime(9, 0, 0);
  state_.StoreStrike(60, 20.0, 0, 1);

  clock_.SetTime(11, 0, 1);
  // Only an age above the 10800 s retention is removed, so the purge stops at the strike exactly
  // 10800 s old and the tail moves to slot 1.
  EXPECT_EQ(state_.PurgeOldStrikes(), 1);
  EXPECT_EQ(state_.OldestStrikeIndex(), 1);
  EXPECT_EQ(state_.StrikeRingUsed, 2);
  EXPECT_FALSE(state_.StrikeRingWrapped);
  // NextPurgeTime is the purge moment plus 10800 s, modulo a day: 11:00:01 gives 14:00:01, and
  // later 23:00 gives 82800+10800-86400 = 7200.
  EXPECT_EQ(state_.LastPurgeTime, 11u * 3600 + 1);
  EXPECT_EQ(state_.NextPurgeTime, 14u * 3600 + 1);
  EXPECT_NE(LogText().find("-MAIN Purged 1 records"), std::string::npos);

  // A record of yesterday is aged by the calendar; the next purge time wraps at midnight.
  clock_.SetDate(2026, 7, 15);
  // On the next day both remaining records are over three hours old by date and time, which
  // empties the ring and zeroes the gauge.
  clock_.SetTime(23, 0, 0);
  EXPECT_EQ(state_.PurgeOldStrikes(), 2);
  EXPECT_TRUE(state_.IsStrikeRingEmpty());
  EXPECT_EQ(state_.StrikeRingUsed, 0);
  EXPECT_EQ(state_.NextPurgeTime, 7200u);
}

TEST_F(StrikeRingTest, PurgeClearsWrappedOnlyWhenItRemovedSomething) {
  // A size of 2 gives three slots, so three stores wrap the head. A purge that finds no old record
  // leaves the flag set, while one that removes the two readable records clears it and takes 2
  // from the gauge of 3.
  state_.AllocStrikeBuffer(2);
  for (int i = 0; i < 3; ++i) state_.StoreStrike(100, 90.0, 0, 1);
  ASSERT_TRUE(state_.StrikeRingWrapped);
  EXPECT_EQ(state_.PurgeOldStrikes(), 0);
  EXPECT_TRUE(state_.StrikeRingWrapped);
  clock_.AdvanceSeconds(10801);
  EXPECT_EQ(state_.PurgeOldStrikes(), 2);
  EXPECT_FALSE(state_.StrikeRingWrapped);
  EXPECT_EQ(state_.StrikeRingUsed, 1);  // the gauge stopped growing at the wrap; never negative
}

TEST_F(StrikeRingTest, ImpossibleAndFarFutureRecordsArePurgedAtOnce) {
  state_.AllocStrikeBuffer(10);
  clock_.SetTime(12, 0, 0);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(state_.StoreStrike(100, 90.0, 0, 1));
  auto at = [&](int slot) -> StrikeRecord& { return state_.StrikeRing[static_cast<size_t>(slot)]; };
  at(0).Month = 13;                  // no such month
  at(1).Day = 31, at(1).Month = 6;   // no 31 June
  at(2).Tstamp = 86400;              // no such second of the day
  at(3).Day = 16;                    // two days ahead
  at(4).Day = 15, at(4).Tstamp = 12 * 3600 + 1;  // a day and a second ahead
  // A stamp an hour ahead, as after the autumn clock change, is young and stops the purge.
  at(5).Tstamp = 13 * 3600;
  EXPECT_EQ(state_.StrikeAgeSeconds(at(5).Tstamp, at(5).Day, at(5).Month, at(5).Year), 0u);
  // The purge walks from the tail, removing slots 0 to 4 and logging them with their date and
  // second. It stops at slot 5, which is left as the oldest.
  EXPECT_EQ(state_.PurgeOldStrikes(), 5);
  EXPECT_EQ(state_.OldestStrikeIndex(), 5);
  EXPECT_NE(LogText().find("PurgeOldStrikes() record dated 2026-13-14 at 43200 s is impossible or in the future"),
            std::string::npos);
  EXPECT_NE(LogText().find("record dated 2026-7-16"), std::string::npos);
}

TEST_F(StrikeRingTest, StoresZeroTheReservedBytesOfTheSlot) {
  state_.AllocStrikeBuffer(4);
  // Slots as a day file with non-zero reserved bytes leaves them.
  for (StrikeRecord& r : state_.StrikeRing) {
    std::memset(r.reserved37, 0xAB, sizeof r.reserved37);
    std::memset(r.reserved62, 0xCD, sizeof r.reserved62);
  }
  ASSERT_TRUE(state_.StoreStrike(100, 90.0, 0, 1));
  ASSERT_TRUE(state_.StoreNoiseRecord());
  // Bytes 37 to 39 and 62 to 63 of the 64-byte encoding must come out zero from both store paths,
  // whatever the slot held before.
  for (int slot = 0; slot < 2; ++slot) {
    uint8_t bytes[64];
    EncodeStrikeRecord(state_.StrikeRing[static_cast<size_t>(slot)], bytes);
    EXPECT_EQ(bytes[37] | bytes[38] | bytes[39] | bytes[62] | bytes[63], 0) << slot;
  }
}

TEST_F(StrikeRingTest, NextPurgeTimeWrapsAtExactlyMidnight) {
  state_.AllocStrikeBuffer(4);
  clock_.SetTime(21, 0, 0);  // 75600 + 10800 = 86400: midnight, which is 0
  state_.PurgeOldStrikes();
  EXPECT_EQ(state_.NextPurgeTime, 0u);
  // One second earlier stays within the day, at its last second, 86399.
  clock_.SetTime(20, 59, 59);
  state_.PurgeOldStrikes();
  EXPECT_EQ(state_.NextPurgeTime, 86399u);
}

TEST_F(StrikeRingTest, BufferUsageAfterTheRingWraps) {
  state_.AllocStrikeBuffer(3);
  for (int i = 0; i < 8; ++i) state_.StoreStrike(100, 90.0, 0, 1);  // twice round: the head is back at 0
  // The gauge counts up to the wrap and no further, though the ring keeps overwriting.
  EXPECT_EQ(state_.StrikeRingUsed, 4);
  // The purge removes the three readable records, leaving the gauge at 4 - 3 = 1; two more stores
  // take it to 3.
  clock_.AdvanceSeconds(10801);
  EXPECT_EQ(state_.PurgeOldStrikes(), 3);
  EXPECT_EQ(state_.StrikeRingUsed, 1);
  // Growing again once the purge cleared the wrap.
  state_.StoreStrike(100, 90.0, 0, 1);
  state_.StoreStrike(100, 90.0, 0, 1);
  EXPECT_EQ(state_.StrikeRingUsed, 3);
}

TEST_F(StrikeRingTest, AllocationResetsCursorsAndMarksEverySlotCorrelated) {
  state_.AllocStrikeBuffer(4);
  state_.StoreStrike(100, 90.0, 0, 1);
  state_.StrikeCorrelated[0] = 0;
  state_.StrikeRingReadCursor = 3;
  // Reallocating to 6 discards the old contents: seven fresh slots, every correlation flag back to
  // 1, all cursors and the gauge at 0, and retention at 10800 s.
  state_.AllocStrikeBuffer(6);
  EXPECT_EQ(state_.StrikeRing.size(), 7u);
  EXPECT_EQ(state_.StrikeRingSlots, 7);
  EXPECT_EQ(state_.StrikeRingLastIndex, 6);
  EXPECT_EQ(state_.StrikeCorrelated, std::vector<uint8_t>(7, 1));
  EXPECT_EQ(state_.StrikeRingHead, 0);
  EXPECT_EQ(state_.StrikeRingTail, 0);
  EXPECT_EQ(state_.StrikeRingReadCursor, 0);
  EXPECT_EQ(state_.StrikeRingUsed, 0);
  EXPECT_EQ(state_.StrikeRingRetention, 10800u);
  EXPECT_EQ(state_.StrikeRing[0].DistanceMeasured, 0);
}

TEST_F(StrikeRingTest, AbsurdSizesAreHeldToTheRingLimits) {
  // A negative size is raised to kMinStrikeRingLastIndex, which still holds two stores with the
  // newest readable; INT32_MAX is cut to kMaxStrikeRingLastIndex and logged.
  state_.AllocStrikeBuffer(-5);
  EXPECT_EQ(state_.StrikeRingLastIndex, kMinStrikeRingLastIndex);
  EXPECT_TRUE(state_.StoreStrike(10, 90.0, 0, 0));
  EXPECT_TRUE(state_.StoreStrike(20, 90.0, 0, 0));
  EXPECT_EQ(state_.StrikeRing[static_cast<size_t>(state_.LastStrikeIndex())].DistanceMeasured, 20);
  state_.AllocStrikeBuffer(INT32_MAX);
  EXPECT_EQ(state_.StrikeRingLastIndex, kMaxStrikeRingLastIndex);
  EXPECT_NE(LogText().find("AllocStrikeBuffer() size 2147483647 out of range"), std::string::npos);

  // 13107 matches a tenth of 8 MiB in 64-byte records (838860.8 / 64 = 13107.2, rounded down). A
  // negative or NaN share gives the same as 0.1, huge memory is held at the maximum and zero
  // memory at the minimum.
  EXPECT_EQ(StrikeRingLastIndexFor(8ull * 1024 * 1024, 0.1), 13107);
  EXPECT_EQ(StrikeRingLastIndexFor(UINT64_MAX, 1.0), kMaxStrikeRingLastIndex);
  EXPECT_EQ(StrikeRingLastIndexFor(8ull * 1024 * 1024, -3.0), 13107);  // taken as the default share
  EXPECT_EQ(StrikeRingLastIndexFor(8ull * 1024 * 1024, std::nan("")), 13107);
  EXPECT_EQ(StrikeRingLastIndexFor(0, 0.1), kMinStrikeRingLastIndex);
}

TEST_F(StrikeRingTest, CursorsMovedOutOfTheRingDropTheStoreInsteadOfWritingPastIt) {
  state_.AllocStrikeBuffer(4);
  // A head of 9 lies outside the five slots, so both store paths refuse and the purge removes
  // nothing rather than index past the ring.
  state_.StrikeRingHead = 9;
  EXPECT_FALSE(state_.StoreStrike(100, 90.0, 0, 1));
  EXPECT_FALSE(state_.StoreNoiseRecord());
  EXPECT_EQ(state_.PurgeOldStrikes(), 0);
}

TEST_F(StrikeRingTest, WrapOverUnsavedRecordsIsLoggedWithTheirCount) {
  state_.AllocStrikeBuffer(3);
  for (int i = 0; i < 3; ++i) state_.StoreStrike(100, 90.0, 0, 1);
  state_.StrikeRing[0].Saved = 1;  // one record reached the archive, two did not
  state_.StoreNoiseRecord();       // writes slot 3 and wraps the head
  // The count covers slots 1 to 3: the two unsaved strikes and the noise record just written. The
  // wrap also makes the one save that brings saves to 1.
  EXPECT_NE(LogText().find("AdvanceStrikeHead() ring wraps over 3 records not saved to the archive"),
            std::string::npos);

  EXPECT_EQ(state_.saves, 1);

  // A working archive takes the records before the wrap: nothing to report.
  state_.archiveWorks = true;
  state_.AllocStrikeBuffer(2);
  std::string before = LogText();
  // Five stores in three slots wrap once, so one more save runs and, with the archive working, no
  // log text is added.
  for (int i = 0; i < 5; ++i) state_.StoreStrike(100, 90.0, 0, 1);
  EXPECT_EQ(state_.saves, 2);
  EXPECT_EQ(LogText(), before);
}

}  // namespace
