/*
 * Tests the start-up run through LifeCycleProbe and the free functions around the program entry.
 * Each test fixes the fake clock and a command line ending in -debug, so every stage is logged.
 * WriteConfig places a configuration file in the probe's home before StartUp; without one, the
 * defaults apply. The checks cover the order of the log lines, derived values such as the strike
 * ring size and the range indices, the map-load fallback, and how port access and screen mode
 * decide the warnings and re-arming. TearDown destroys any probe whose home folder was set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/config_file.h"
#include "core/program_entry.h"
#include "tests/core/life_cycle_probe.h"
#include "tests/support/log_lines.h"

using zvtest::InOrder;
using zvtest::LifeCycleProbe;

// The start-up's own lines of a normal start, in their order.
const std::vector<std::string> kStartUpLines = {
    "Init subsystem 1.0 OK...", "Main LOP timer set", "Init subsystem 1.1 OK...", "Init subsystem 2.0 OK...",
    "Init subsystem 3.0 OK...", "Init subsystem 3.1 OK...", "Init subsystem 3.2 OK...", "Init subsystem 3.3 OK...",
    "Init subsystem 3.4 OK...", "Init subsystem 3.5 OK...", "Init subsystem 4.0 - Process affinity CPU0",
    "Init subsystem 5.0 - Map Reload Interval set", "Init subsystem 6.0 - SRG initialization",
    "All subsystems ready to go"};

namespace {

using zvtest::LogTexts;

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed date and a command line ending in -debug keep the logs and dates repeatable.
    clock.Set(LocalTime{2026, 12, 14, 10, 0, 0, 0});
    p.CommandLine = "\"/opt/zv/ZarvaneVesk\" -debug";
  }
  // A configuration file in the probe's home folder, from the defaults with the test's changes.
  void WriteConfig(const std::function<void(ConfigRecord&)>& change) {
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, p.Home().string());
    cfg.ConfigStamp = kConfigStamp;
    change(cfg);
    // ASSERT_TRUE inside a void helper ends only the helper; the calling test carries on.
    ASSERT_TRUE(SaveConfigFile(cfg, p.Home() / kConfigFileName));
  }
  void TearDown() override {
    // The shutdown tests show that a second FormDestroy does nothing, so tests that destroy the
    // probe themselves still pass through here safely.
    if (!p.HOME_DIR.empty()) p.FormDestroy();  // joins the graph thread
  }

  // clock comes before p because p holds a reference to it.
  FakeClock clock;
  LifeCycleProbe p{clock};
};

TEST_F(StartUpTest, LogsEveryStageInOrderWithoutAConfigurationFile) {
  p.StartUp();
  auto log = LogTexts(p.Log());
  EXPECT_TRUE(InOrder(log, kStartUpLines)) << ::testing::PrintToString(log);
  EXPECT_EQ(log.back(), "All subsystems ready to go");
  // The ring before the archive, the archive before the purge, the purge before the stages and the timer.
  EXPECT_TRUE(InOrder(log, {"PrepareArchive() resetHeaders=false", "Purged 0 records", "Init subsystem 1.0 OK...",
                            "Main LOP timer set"}));
  // Defaults apply, no map is loaded, the toolkit timer runs, the first pass is posted.
  EXPECT_EQ(p.CFG.MainTimerMode(), '1');
  EXPECT_EQ(uint32_t{p.CFG.MapRange}, 1200u);
  // No load was attempted with an empty file name.
  EXPECT_FALSE(p.Called("Safe_LoadMap(" + std::string() + ")"));
  EXPECT_FALSE(p.Called("SetMapScale"));
  EXPECT_TRUE(p.Called("TimerOn15"));
  EXPECT_EQ(p.postedPasses, 1);
  EXPECT_EQ(p.KeepAliveLimit, 22);
  EXPECT_EQ(p.SubExecWakeCountdown, 100);
  EXPECT_EQ(p.ProgramVersionText, ZV_VERSION);
  // The expected value is the same expression, so an exact comparison of the doubles holds.
  EXPECT_EQ(p.RangeUnit, 0.09235 / 375.0);
  EXPECT_EQ(p.IndicatorDistanceText, "0km");
  EXPECT_EQ(p.StrikeRingLastIndex, 3125);  // 2 000 000 KiB x 0.1 / 64
  // The ring holds last index + 1 entries, 3126 here, and the correlation flags are the same size.
  EXPECT_EQ(p.StrikeRing.size(), 3126u);
  EXPECT_EQ(p.StrikeCorrelated.size(), 3126u);
}

TEST_F(StartUpTest, DebugCountsOnlyAsTheLastThingBehindTheQuotedPath) {
  struct Case {
    std::string line;
    bool on;
  };
  // Only a -debug that ends the line, optionally followed by whitespace, counts. A later switch,
  // an unquoted path, upper case or a quoted -debug all fail, while a line that is only -debug
  // passes.
  for (const Case& c : {Case{"\"/opt/zv/ZarvaneVesk\" -debug", true}, Case{"\"/opt/zv/ZarvaneVesk\"   -debug \t", true},
                        Case{"\"/opt/zv/ZarvaneVesk\" -debug -nosplash", false},
                        Case{"\"/opt/zv/ZarvaneVesk\" -nosplash -debug", false},
                        Case{"/opt/zv/ZarvaneVesk -debug", false}, Case{"\"/opt/zv/ZarvaneVesk\" -DEBUG", false},
                        Case{"\"a\" \"-debug\"", false}, Case{"-debug", true}})
    EXPECT_EQ(DebugSwitchOn(c.line), c.on) << c.line;
  // The first argument is always quoted; later ones are quoted only when empty or holding a space.
  EXPECT_EQ(RebuildCommandLine({"/opt/zv/ZarvaneVesk", "-debug"}), "\"/opt/zv/ZarvaneVesk\" -debug");
  EXPECT_EQ(RebuildCommandLine({"zv", "my map", ""}), "\"zv\" \"my map\" \"\"");
  // The quoted "x y" follows -debug, so the switch is no longer last.
  EXPECT_FALSE(DebugSwitchOn(RebuildCommandLine({"zv", "-debug", "x y"})));
}

TEST_F(StartUpTest, LoggingStaysOffWithoutTheSwitch) {
  p.CommandLine = "\"/opt/zv/ZarvaneVesk\" -debug -nosplash";
  p.StartUp();
  // Because -nosplash follows -debug, logging stays off and nothing is written.
  EXPECT_FALSE(p.LoggingEnabled);
  EXPECT_EQ(p.Log(), "");
}

TEST_F(StartUpTest, RingSizeIsClampedWhateverMemoryAndShareSay) {
  struct Case {
    uint64_t kb;
    double share;
    int32_t lastIndex;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int32_t min = ZarvaneState::kMinRingLastIndex;
  // Last index = kb x share / 64, truncated: 2000000 x 0.05 / 64 = 1562.5 gives 1562. Shares of
  // NaN, 0, below 0 or 5.0 fall back to the 0.1 result. Tiny memory clamps up to
  // kMinRingLastIndex, and huge memory, even UINT64_MAX, clamps down to kMaxStrikeRingLastIndex.
  for (const Case& c : {Case{2000000, 0.1, 3125}, Case{2000000, 0.2, 6250}, Case{2000000, 0.05, 1562},
                        Case{2000000, nan, 3125}, Case{2000000, 5.0, 3125}, Case{2000000, -1.0, 3125},
                        Case{2000000, 0.0, 3125}, Case{0, 0.1, min}, Case{1000, 0.2, min},
                        Case{2000000000000ull, 0.1, kMaxStrikeRingLastIndex},
                        Case{UINT64_MAX, 0.2, kMaxStrikeRingLastIndex}, Case{100000000, 0.2, 312500}})
    EXPECT_EQ(ZarvaneState::StrikeRingSize(c.kb, c.share), c.lastIndex) << c.kb << " " << c.share;
}

TEST_F(StartUpTest, MapRangeIsAnIndexOnlyWhenItIsARangeStep) {
  struct Case {
    uint32_t range;
    bool scaled;
    int32_t ring;
    int32_t step;
  };
  // Only 600, 100, 50 and 25 call SetMapScale and move the indices. Every other value, 1200
  // included, leaves ring 11 and step 13.
  for (const Case& c : {Case{1200, false, 11, 13}, Case{600, true, 5, 7}, Case{100, true, 0, 2}, Case{50, true, 0, 1},
                        Case{25, true, 0, 0}, Case{601, false, 11, 13}, Case{0, false, 11, 13},
                        Case{4000000000u, false, 11, 13}, Case{1300, false, 11, 13}}) {
    // Each case gets a fresh clock and probe, with its own home folder and configuration file.
    FakeClock clk;
    LifeCycleProbe q{clk};
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, q.Home().string());
    cfg.ConfigStamp = kConfigStamp;
    cfg.MapRange = c.range;
    ASSERT_TRUE(SaveConfigFile(cfg, q.Home() / kConfigFileName));
    q.StartUp();
    EXPECT_EQ(q.Called("SetMapScale"), c.scaled) << c.range;
    EXPECT_EQ(q.RangeRingIndex, c.ring) << c.range;
    EXPECT_EQ(q.RangeStepIndex, c.step) << c.range;
    EXPECT_EQ(uint32_t{q.CFG.MapRange}, c.range);  // the stored value stays as it was
    // Each probe is destroyed inside the loop, so its threads end before the next probe starts.
    q.FormDestroy();
  }
}

TEST_F(StartUpTest, FailedVectorMapClearsTheAssignmentAndFallsBackToTheBitmap) {
  WriteConfig([](ConfigRecord& c) {
    c.MapRange = 50;
    SetFieldText(c.VectorMapFile, "/maps/area.vec");
    SetFieldText(c.FullBaseMapFile, "/maps/base.bmp");
  });
  p.StartUp();
  // After the vector map fails, the range reads back as 100 rather than the 50 written.
  EXPECT_EQ(uint32_t{p.CFG.MapRange}, 100u);
  EXPECT_EQ(FieldText(p.CFG.VectorMapFile), "");
  EXPECT_EQ(p.boxes, (std::vector<std::string>{
                         "The assigned vector map file could not be loaded and the assignment has been removed."}));
  // The vector map is tried first, and the bitmap base map is then loaded in its place.
  EXPECT_TRUE(p.Called("LoadVectorMap(/maps/area.vec)"));
  EXPECT_TRUE(p.Called("Safe_LoadMap(/maps/base.bmp)"));
  EXPECT_TRUE(p.StartMapLoaded);
  auto log = LogTexts(p.Log());
  EXPECT_TRUE(InOrder(log, {"Init loading vector map:/maps/area.vec", "Init loading map after vector load failed...",
                            "Init subsystem 1.0 OK..."}))
      << ::testing::PrintToString(log);
}

TEST_F(StartUpTest, PortDriverDecidesTheIsaRearmAndTheWarnings) {
  WriteConfig([](ConfigRecord& c) { c.DetectorType = 0; });
  // With port access, detector type 0 is re-armed and no warning box appears.
  p.portDriver = true;
  p.StartUp();
  EXPECT_TRUE(p.Called("IsaRearm"));
  EXPECT_TRUE(p.boxes.empty());
  EXPECT_TRUE(p.PortIoAllowed);
  p.FormDestroy();

  // This probe starts without port access, so the same detector type gets the driver warning
  // instead.
  FakeClock clk;
  LifeCycleProbe isa{clk};
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, isa.Home().string());
  cfg.ConfigStamp = kConfigStamp;
  cfg.DetectorType = 0;
  ASSERT_TRUE(SaveConfigFile(cfg, isa.Home() / kConfigFileName));
  isa.StartUp();
  EXPECT_FALSE(isa.Called("IsaRearm"));
  EXPECT_EQ(isa.boxes, (std::vector<std::string>{
                           "I/O port driver not found, please install the driver before enabling ISA receiver"}));
  isa.FormDestroy();

  LifeCycleProbe speaker{clk};
  // The same record, now for detector type 3 with SoundMode 1, which warns about the speaker sound
  // instead.
  cfg.DetectorType = 3;
  cfg.SoundMode = 1;
  ASSERT_TRUE(SaveConfigFile(cfg, speaker.Home() / kConfigFileName));
  speaker.StartUp();
  EXPECT_EQ(speaker.boxes,
            (std::vector<std::string>{"I/O port driver not found, install driver before using PC-Speaker sound"}));
  speaker.FormDestroy();

  // Without a configuration file nothing is re-armed, whatever the port access.
  LifeCycleProbe none{clk};
  // No file is written for this probe, so its defaults apply.
  none.portDriver = true;
  none.StartUp();
  EXPECT_FALSE(none.Called("IsaRearm"));
  none.FormDestroy();
}

TEST_F(StartUpTest, RepairsTheTimerModeAndOptionByteAndHonoursAutoConnect) {
  WriteConfig([](ConfigRecord& c) {
    // A zero option byte and timer mode '0' are both repaired at start-up, to '0' and '1'.
    c.OptionChars[0] = 0;
    c.MainTimerMode() = '0';
    c.AutoConnect = 1;
    c.UploadState = 2;
    c.DistanceUnits = 2;
  });
  p.StartUp();
  EXPECT_EQ(p.CFG.OptionChars[0], '0');
  EXPECT_EQ(p.CFG.MainTimerMode(), '1');
  EXPECT_FALSE(p.Called("CreatePrecisionTimer"));
  EXPECT_TRUE(p.Called("ConnectReceiver"));
  EXPECT_EQ(p.UploadStateAtStart, 2u);
  // DistanceUnits 2 gives the nm suffix on the indicator distance.
  EXPECT_EQ(p.IndicatorDistanceText, "0nm");
}

TEST_F(StartUpTest, RefusedScreenResolutionStillCompletesTheStartUpThenQuits) {
  // A refused screen mode shows the box and requests a quit, yet the start-up still runs to its
  // last line.
  p.screenModeAfterAdapter = -1;
  p.StartUp();
  EXPECT_EQ(p.boxes, (std::vector<std::string>{"Can't run in this screen resolution!"}));
  EXPECT_TRUE(p.Called("RequestQuit"));
  auto hide = std::find(p.windowSteps.begin(), p.windowSteps.end(), ZarvaneState::WindowStep::HideWindow);
  auto show = std::find(p.windowSteps.begin(), p.windowSteps.end(), ZarvaneState::WindowStep::ShowWindow);
  // If HideWindow were never recorded, hide would equal end and this check would fail.
  EXPECT_LT(hide, show);  // hidden for the box, then shown as on every start
  EXPECT_EQ(zvtest::LogTexts(p.Log()).back(), "All subsystems ready to go");
}

TEST(StartOptionsTest, SplashDelayAndMinimisedStartFromArgumentsAndRegistry) {
  // The registry file sits in its own temporary folder, so values written here reach no other
  // test.
  auto dir = zvtest::MakeTempDir("entry");
  RegistryStore store(dir / "r.reg");
  StartOptions o = ReadStartOptions({"zv", "-nosplash"}, store);
  EXPECT_TRUE(o.noSplash);
  EXPECT_FALSE(o.startMinimized);
  EXPECT_EQ(o.delayStartSeconds, 0);
  // With -debug before it, or written in upper case, -nosplash is not taken.
  EXPECT_FALSE(ReadStartOptions({"zv", "-debug", "-nosplash"}, store).noSplash);
  EXPECT_FALSE(ReadStartOptions({"zv", "-NOSPLASH"}, store).noSplash);
  store.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "StartMinimized", 1);
  store.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "DelayStart", 10);
  o = ReadStartOptions({"zv"}, store);
  // With StartMinimized set to 1 in the registry, the start has no splash even without the switch.
  EXPECT_TRUE(o.noSplash);
  EXPECT_TRUE(o.startMinimized);
  EXPECT_EQ(StartDelayMs(o.delayStartSeconds), 10000u);
  // A wrong type reads as missing; negative and huge values never overflow the wait.
  store.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "StartMinimized", "1");
  // 0xFFFFFFFF stored as a DWORD yields a delay of 0 ms below.
  store.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "DelayStart", 0xFFFFFFFFu);
  o = ReadStartOptions({"zv"}, store);
  EXPECT_FALSE(o.startMinimized);
  EXPECT_EQ(StartDelayMs(o.delayStartSeconds), 0u);
  // The largest int32 count of seconds needs a 64-bit product: 2147483647 x 1000.
  EXPECT_EQ(StartDelayMs(std::numeric_limits<int32_t>::max()), 2147483647000ull);
}

}  // namespace
