// Every save of the program under injected file faults: a failing write, a short write, a full disk,
// a failing rename and a failing truncate. A short write is completed; any other fault that strikes is
// reported by the save; what was stored before is never lost, and the next save without the fault
// stores everything once.
#include <gtest/gtest.h>

#include <functional>

#include "core/config_file.h"
#include "core/ranging_kernel.h"
#include "core/storm_cell.h"
#include "core/zv24_graph.h"
#include "tests/archive/archive_fixture.h"
#include "tests/support/fault_file_ops.h"

namespace {

using zvtest::Fault;

// One save under test, with its setup and two checks: one for the data stored before the save, one
// for the save's own data.
struct SaveCase {
  const char* name;
  const char* pathPart;                    // the files the faults hit
  std::function<void()> prepare;           // stores the "before" state on disk
  std::function<bool()> save;              // the save under test
  std::function<bool()> beforeIntact;      // what was stored before is all there
  std::function<bool()> savedWhole;        // the save's data is all there, once
};

// Runs every save of the program against injected file faults, each in a fresh home folder.
class SaveFaults : public ArchiveFixture {
 protected:
  SaveFaults() {
    state_.SetConfigDefaults();
    // The tracker's parameter file goes into ctrparam, so these folders must exist before any case
    // saves.
    std::filesystem::create_directories(Home("ctrparam"));
    std::filesystem::create_directories(Home("graph"));
    state_.CreateTracker();
  }
  std::vector<int32_t> Distances(const std::string& name) const {
    std::vector<int32_t> out;
    for (const StrikeRecord& r : Records(Home(name))) out.push_back(r.DistanceMeasured);
    return out;
  }
  std::vector<SaveCase> Cases();

  std::string before_;
  ZV24Graph graph_{clock_, "T", home_.c_str(), 3600, false};
  std::filesystem::path store_ = zvtest::MakeTempDir("store");
};

// Cases are built on each call, so each pair of case and fault copies fresh lambdas. Their checks
// share before_, which the case's prepare step fills.
std::vector<SaveCase> SaveFaults::Cases() {
  auto cfgPath = Home("confdatavk.bin");
  auto day = Home("20260704.zrv");
  // same(p) checks that p still holds exactly the bytes kept in before_; keep(p) copies p's bytes
  // into before_.
  auto same = [this](std::filesystem::path p) { return [this, p] { return zvtest::ReadFileBytes(p) == before_; }; };
  auto keep = [this](std::filesystem::path p) { return [this, p] { before_ = zvtest::ReadFileBytes(p); }; };
  return {
      {"configuration", "confdatavk",
       [this, keep, cfgPath] {
         // The stored configuration has MapRange 100; only a completed save can turn it into 25 on
         // disk.
         state_.CFG.MapRange = 100;
         ASSERT_TRUE(state_.SaveConfigFile());
         keep(cfgPath)();
         state_.CFG.MapRange = 25;
       },
       [this] { return state_.SaveConfigFile(); }, same(cfgPath),
       [this, cfgPath] {
         ConfigRecord c{};
         return LoadConfigFile(c, cfgPath, [](const std::string&) {}) && c.MapRange == 25;
       }},
      {"archive append", ".zrv",
       [this] {
         ASSERT_TRUE(state_.PrepareArchive(true));
         Strike(1);
         ASSERT_TRUE(state_.SaveStrikes());
         // Record 1 is on disk and records 2 to 40 wait unsaved in the ring, so the append has 39
         // records to write.
         for (int i = 2; i <= 40; ++i) Strike(i);
       },
       [this] { return state_.SaveStrikes(); },
       [this] { auto d = Distances("20260704.zrv"); return !d.empty() && d[0] == 1; },
       [this] {
         std::vector<int32_t> want;
         for (int i = 1; i <= 40; ++i) want.push_back(i);
         return Distances("20260704.zrv") == want;
       }},
      {"counters", ".zrv",
       [this] {
         ASSERT_TRUE(state_.PrepareArchive(true));
         Strike(1);
         ASSERT_TRUE(state_.SaveStrikes());
         state_.DayStrikeCount = 5;
         ASSERT_TRUE(state_.SaveStatData());
         state_.DayStrikeCount = 6;
       },
       [this] { return state_.SaveStatData(); },
       [this] { return Distances("20260704.zrv") == std::vector<int32_t>{1} && Counters(Home("20260704.zrv")).CumStrikes >= 5; },
       [this] { return Counters(Home("20260704.zrv")).CumStrikes == 6; }},
      {"clip", ".zrv",
       [this] {
         ASSERT_TRUE(state_.PrepareArchive(true));
         for (int i = 1; i <= 5; ++i) Strike(i);
         ASSERT_TRUE(state_.SaveStrikes());
       },
       [this] { return state_.BackupArchiveFile(true); },
       [this] { return Distances("20260704.zrv").size() == 5 || Distances("20260704_1.zrv").size() == 5; },
       [this] { return Distances("20260704_1.zrv").size() == 5 && Distances("20260704.zrv").empty(); }},
      {"store move", "store",
       [this] {
         ASSERT_TRUE(state_.PrepareArchive(true));
         Strike(1);
         ASSERT_TRUE(state_.SaveStrikes());
         SetFieldText(state_.CFG.StoreFolder, store_.string());
       },
       [this] { return state_.StoreArchive("20260704.zrv"); },
       [this] { return Distances("20260704.zrv").size() == 1 || Records(store_ / "20260704.zrv").size() == 1; },
       [this] { return Records(store_ / "20260704.zrv").size() == 1 && !std::filesystem::exists(Home("20260704.zrv")); }},
      {"graph data", "gdata",
       [this, keep] {
         graph_.SetChannelValue(ZV24Graph::kCodeAll, 3, -1);
         ASSERT_TRUE(graph_.SaveData());
         keep(graph_.DataFilePath())();
         graph_.SetChannelValue(ZV24Graph::kCodeAll, 9, -1);
       },
       [this] { return graph_.SaveData(); }, [this, same] { return same(graph_.DataFilePath())(); },
       [this] {
         ZV24Graph back(clock_, "T", home_.c_str(), 3600, false);
         return back.LoadData() && zvtest::ReadFileBytes(graph_.DataFilePath()) != before_;
       }},
      {"kernel", ".krn",
       [this, keep] {
         RangingKernelFile k{};
         k.kernel[0][0] = 1.0;
         ASSERT_EQ(WriteKernelFile(Home("a.krn"), k), KernelFileResult::Ok);
         keep(Home("a.krn"))();
       },
       [this] {
         RangingKernelFile k{};
         k.kernel[0][0] = 2.0;
         return WriteKernelFile(Home("a.krn"), k) == KernelFileResult::Ok;
       },
       [this, same] { return same(Home("a.krn"))(); },
       [this] {
         RangingKernelFile k{};
         return ReadKernelFile(Home("a.krn"), k) == KernelFileResult::Ok && k.kernel[0][0] == 2.0;
       }},
      {"tracker parameters", "cpd.1",
       [this, keep] {
         ASSERT_TRUE(state_.Tracker->SaveControlParameters());
         keep(Home("ctrparam/cpd.1"))();
         // Raising a rate level makes the next saved file differ from the kept one.
         state_.Tracker->ControlParameters.RateLevels[0] += 7;
       },
       [this] { return state_.Tracker->SaveControlParameters(); },
       [this, same] { return same(Home("ctrparam/cpd.1"))(); },
       [this] { return zvtest::ReadFileBytes(Home("ctrparam/cpd.1")) != before_; }},
  };
}

TEST_F(SaveFaults, EveryFaultIsCompletedOrReportedAndNothingStoredBeforeIsLost) {
  const Fault faults[] = {Fault::FailWrite, Fault::ShortWrite, Fault::NoSpace, Fault::FailRename, Fault::FailTruncate};
  for (size_t c = 0; c < Cases().size(); ++c) {
    for (Fault f : faults) {
      // A fresh home for every pair.
      std::filesystem::remove_all(home_);
      std::filesystem::create_directories(home_ / "ctrparam");
      std::filesystem::create_directories(home_ / "graph");
      std::filesystem::remove_all(store_);
      std::filesystem::create_directories(store_);
      state_.AllocStrikeBuffer(63);
      state_.ArchiveName.clear();
      state_.SaveCursor = 0;
      SaveCase sc = Cases()[c];
      SCOPED_TRACE(std::string(sc.name) + " / " + zvtest::FaultName(f));
      sc.prepare();
      // An ASSERT inside prepare only leaves that lambda, so the test must stop here itself.
      if (HasFatalFailure()) return;
      bool ok;
      int hits;
      {
        // The fault hits only files whose path contains the case's path part, and only while this
        // block runs; hits is read before the fault is removed.
        zvtest::FaultFileOps ops(f, sc.pathPart);
        ScopedFileOps use(ops);
        ok = sc.save();
        hits = ops.hits;
      }
      // Every save but the move writes bytes: a write fault must reach it (or the test proves nothing).
      if ((f == Fault::FailWrite || f == Fault::ShortWrite) && std::string(sc.name) != "store move") {
        EXPECT_GT(hits, 0);
      }
      // The move writes no bytes, so only a failing rename proves that the fault reached it.
      if (f == Fault::FailRename && std::string(sc.name) == "store move") { EXPECT_GT(hits, 0); }
      // A short write must be completed by the save itself, so it needs no retry.
      if (f == Fault::ShortWrite) {
        EXPECT_TRUE(ok) << "a short write is completed";
        EXPECT_TRUE(sc.savedWhole());
        continue;
      }
      // Once the fault has struck, the save must report failure. If the fault never struck, any
      // result is allowed, but the checks below still hold.
      if (hits > 0) { EXPECT_FALSE(ok) << "the fault struck and the save said nothing"; }
      EXPECT_TRUE(ok ? sc.savedWhole() : sc.beforeIntact());
      // Without the fault the save goes through.
      if (!ok) { EXPECT_TRUE(sc.save()); }
      EXPECT_TRUE(sc.savedWhole());
    }
  }
}

}  // namespace
