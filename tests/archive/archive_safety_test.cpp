// The archive under failing disks: a ring that laps a failing save, appends whose cut back fails, a
// day file left empty by a crash, the quiet per-pass append, and the notice of a failing save.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/archive/archive_fixture.h"
#include "tests/support/fault_file_ops.h"

namespace {

using zvtest::Fault;
using zvtest::FaultFileOps;

class ArchiveSafety : public ArchiveFixture {
 protected:
  std::vector<int32_t> Distances() const {
    std::vector<int32_t> out;
    for (const StrikeRecord& r : Records(Home("20260704.zrv"))) out.push_back(r.DistanceMeasured);
    return out;
  }
};

TEST_F(ArchiveSafety, RingLappingAFailingSaveRestartsFromTheOldestUnsavedAndCountsTheLost) {
  state_.AllocStrikeBuffer(7);  // eight slots
  ASSERT_TRUE(state_.PrepareArchive(true));
  {
    FaultFileOps ops(Fault::FailWrite, ".zrv");
    ScopedFileOps use(ops);
    for (int i = 1; i <= 20; ++i) {
      Strike(i);
      clock_.AdvanceSeconds(1);
    }
    EXPECT_FALSE(state_.SaveStrikes());
  }
  EXPECT_EQ(state_.LostBeforeSave, 12);
  ASSERT_TRUE(state_.SaveStrikes());
  // Everything the ring still held, oldest first, once each.
  EXPECT_EQ(Distances(), (std::vector<int32_t>{13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_TRUE(Logged(" records were overwritten in the ring before they could be saved")) << Log();
  Strike(21);
  ASSERT_TRUE(state_.SaveStrikes());
  EXPECT_EQ(Distances().back(), 21);
  EXPECT_EQ(Distances().size(), 9u);
}

// Strikes the ring gave up and strikes still waiting are counted by the events but are not in the file:
// the counters written leave them out, and the exit tells how many never landed.
TEST_F(ArchiveSafety, CountersClaimOnlyTheRecordsThatLanded) {
  state_.AllocStrikeBuffer(7);  // eight slots
  state_.CFG.CloseAlarmRange = 50;
  ASSERT_TRUE(state_.PrepareArchive(true));
  {
    FaultFileOps ops(Fault::FailWrite, ".zrv");
    ScopedFileOps use(ops);
    for (int i = 1; i <= 20; ++i) {
      Strike(i % 2 ? 10 : 400, 90.0, 0, 1);  // -CG, every other one close
      clock_.AdvanceSeconds(1);
    }
    EXPECT_FALSE(state_.SaveStrikes());
  }
  Noise();
  state_.DayStrikeCount = 20, state_.DayCloseCount = 10, state_.DayClassCounts[3] = 20, state_.DayNoiseCount = 1;
  // Nothing has landed: the counters rewritten in place claim none of it.
  ASSERT_TRUE(state_.SaveStatData());
  EXPECT_EQ(Counters(Home("20260704.zrv")).CumStrikes, 0u);
  EXPECT_EQ(Counters(Home("20260704.zrv")).CumNoises, 0u);
  EXPECT_EQ(state_.DayStrikeCount, 20u);  // what the window shows stays what was seen
  ASSERT_TRUE(state_.SaveStrikes());  // the seven strikes and the noise record the ring still holds
  ASSERT_TRUE(state_.SaveStatData());
  const ArchiveCounters c = Counters(Home("20260704.zrv"));
  EXPECT_EQ(c.CumStrikes, 7u);
  EXPECT_EQ(c.CumCGN, 7u);
  EXPECT_EQ(c.CumClose, 3u);  // 15, 17, 19 of 14..20
  EXPECT_EQ(c.CumNoises, 1u);
  EXPECT_EQ(Distances().size(), 8u);
  state_.ReportUnsavedAtExit();
  EXPECT_TRUE(Logged("13 strikes could not be saved to " + Home("20260704.zrv").string())) << Log();
}

TEST_F(ArchiveSafety, FailedAppendWhoseCutBackFailsNeverWritesARecordTwice) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike(1);
  ASSERT_TRUE(state_.SaveStrikes());
  std::vector<int32_t> expected{1};
  int next = 2;
  for (Fault first : {Fault::PartialThenFail, Fault::FailFsync}) {
    SCOPED_TRACE(zvtest::FaultName(first));
    for (int k = 0; k < 3; ++k, ++next) {
      Strike(next);
      expected.push_back(next);
    }
    {
      FaultFileOps ops(first, ".zrv", Fault::FailTruncate);
      ScopedFileOps use(ops);
      EXPECT_FALSE(state_.SaveStrikes());
      EXPECT_GT(ops.hits, 1);
    }
    ASSERT_TRUE(state_.SaveStrikes());
    EXPECT_EQ(Distances(), expected);
  }
}

TEST_F(ArchiveSafety, DayFileShorterThanItsHeaderGetsAFreshHeader) {
  for (size_t size : {size_t{0}, size_t{300}}) {
    SCOPED_TRACE(size);
    zvtest::WriteFileBytes(Home("20260704.zrv"), std::string(size, '\0'));
    ArchiveState s(clock_, registry_);
    s.InitHomeDir();
    s.AllocStrikeBuffer(63);
    ASSERT_TRUE(s.PrepareArchive(false));
    ASSERT_TRUE(s.StoreStrike(20, 90.0, 0, 1));
    ASSERT_TRUE(s.SaveStrikes());
    ASSERT_TRUE(s.SaveStatData());
    std::string bytes = Bytes("20260704.zrv");
    ASSERT_EQ(bytes.size(), 532u + 64u);
    EXPECT_EQ(std::string(bytes.c_str()), "Zarvane Archive File Version 1.2");
    uint32_t code = 0;
    std::memcpy(&code, bytes.data() + 480, 4);
    EXPECT_EQ(code, 12u);
  }
}

TEST_F(ArchiveSafety, PassAppendWritesQuietlyWithoutSyncAndThePeriodicSaveStillSyncs) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  const std::string logBefore = Log();
  Strike(1);
  Noise();
  Strike(2);
  FaultFileOps ops(Fault::None, ".zrv");
  {
    ScopedFileOps use(ops);
    ASSERT_TRUE(state_.AppendPassStrikes());
    EXPECT_EQ(ops.syncCalls, 0);
    EXPECT_EQ(Records(Home("20260704.zrv")).size(), 3u);
    EXPECT_TRUE(state_.UnsavedStrikes);  // the periodic save still comes
    EXPECT_EQ(Log(), logBefore);         // and nothing was logged
    // A pass that stored nothing touches no file.
    int writes = ops.writeCalls;
    ASSERT_TRUE(state_.AppendPassStrikes());
    EXPECT_EQ(ops.writeCalls, writes);
    // The periodic save finds nothing left and still syncs the file.
    ASSERT_TRUE(state_.SaveStrikes());
    EXPECT_GE(ops.syncCalls, 1);
  }
  EXPECT_FALSE(state_.UnsavedStrikes);
  EXPECT_EQ(Records(Home("20260704.zrv")).size(), 3u);
  EXPECT_TRUE(Logged("SaveStrikes() saved "));
}

TEST_F(ArchiveSafety, FailingSavesAreToldOnceUntilASaveSucceedsAndNothingIsLost) {
  ASSERT_TRUE(state_.PrepareArchive(true));
  Strike(1);
  {
    FaultFileOps ops(Fault::NoSpace, ".zrv");
    ScopedFileOps use(ops);
    EXPECT_FALSE(state_.AppendPassStrikes());  // the quiet step fails like any save
    Strike(2);
    EXPECT_FALSE(state_.SaveStrikes());
    EXPECT_FALSE(state_.AppendPassStrikes());
  }
  ASSERT_EQ(state_.notices.size(), 1u);
  EXPECT_NE(state_.notices[0].find("could not be written (writing failed); strikes are kept in memory"), std::string::npos);
  EXPECT_EQ(UnsavedInRing(), 2);
  ASSERT_TRUE(state_.AppendPassStrikes());
  ASSERT_EQ(state_.notices.size(), 2u);
  EXPECT_EQ(state_.notices[1], "");  // cleared
  EXPECT_EQ(Distances(), (std::vector<int32_t>{1, 2}));
  {
    FaultFileOps ops(Fault::FailWrite, ".zrv");
    ScopedFileOps use(ops);
    Strike(3);
    EXPECT_FALSE(state_.SaveStrikes());
  }
  EXPECT_EQ(state_.notices.size(), 3u);  // told again after the success in between
}

}  // namespace
