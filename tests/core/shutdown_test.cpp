/*
 * Runs LifeCycleProbe through its close and destroy steps, then checks the logged lines, the order
 * of the recorded calls and what remains afterwards. The fixture starts the probe with -debug so
 * logging is on. It then empties the call list and deletes the start-up's error.log, so the checks
 * see only shutdown entries. FormClose disconnects the receiver and leaves later ticks without
 * effect. FormDestroy stops the workers, saves strikes, statistics and configuration, and frees
 * what was loaded. ConfigSaved proves the configuration save by loading the file back.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/config_file.h"
#include "tests/core/life_cycle_probe.h"
#include "tests/support/log_lines.h"

using zvtest::LifeCycleProbe;

namespace {

using zvtest::InOrder;
using zvtest::LogTexts;

class ShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The quoted path followed only by -debug is the form that turns logging on.
    p.CommandLine = "\"zv\" -debug";
    p.StartUp();
    p.calls.clear();
    std::filesystem::remove(p.Home() / "error.log");
  }
  // True only when the configuration file in the home folder loads; load messages are discarded.
  bool ConfigSaved() {
    ConfigRecord cfg{};
    return LoadConfigFile(cfg, p.Home() / kConfigFileName, [](const std::string&) {});
  }
  // Declared before p, which is built with a reference to it, because members are initialised in
  // declaration order.
  FakeClock clock;
  LifeCycleProbe p{clock};
};

TEST_F(ShutdownTest, UsbDetectorShutdownLogsInOrderAndClosesBeforeFreeing) {
  p.CFG.DetectorType = 3;
  p.ReceiverPresent = true;
  p.ReceiverEnabled = true;
  p.UsbDriverModule = std::make_unique<DynamicLibrary>();
  p.UnsavedStrikes = true;
  p.FormClose();
  EXPECT_FALSE(p.ReceiverEnabled);
  // A tick after FormClose must record no call at all.
  p.MainTick();  // a tick after close does nothing
  EXPECT_TRUE(p.calls.empty());
  p.FormDestroy();
  auto log = LogTexts(p.Log());
  EXPECT_TRUE(InOrder(log, {"OnClose event detected", "Passed OnClose", "Destroy event detected",
                            "Main LOP Timer released", "Hardware speaker disabled", "Save on exit complete",
                            "All in-memory images destroyed", "SunCalc class released", "Storm objects released",
                            "Counters deallocated", "In memory sounds deallocated", "SRG-memory released",
                            "Internal buffer released", "KX-60 released", "Shutdown routine complete, terminating."}))
      << ::testing::PrintToString(log);
  EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
  // Timer and workers stop first; statistics, strikes, then configuration; sounds freed after their threads.
  EXPECT_EQ(p.calls, (std::vector<std::string>{"TimerOff", "StopSoundThreads", "SpeakerOff", "SaveStrikes",
                                                "FreeWavSounds", "StopSRGPaintLoop",
                                                "FreeKX60Lib"}));
  EXPECT_EQ(p.StrikeRing.size(), 2u);  // the records are gone; an empty ring stays for late readers
  EXPECT_EQ(p.StrikeRingUsed, 0);
  EXPECT_TRUE(ConfigSaved());
  EXPECT_EQ(p.SubExecThread, nullptr);
  EXPECT_EQ(p.SrgThreadHandle, nullptr);
}

TEST_F(ShutdownTest, AFailingSaveNeverSkipsTheOthers) {
  // The statistics save refuses, the strike save throws: the configuration is still written.
  p.ArchiveLockedByReplay = true;
  p.UnsavedStrikes = true;
  // The probe calls onCall with each step's name, and throwing here makes that step fail.
  p.onCall = [](const std::string& step) {
    if (step == "SaveStrikes") throw std::runtime_error("disk gone");
  };
  p.FormDestroy();
  EXPECT_TRUE(ConfigSaved());
  auto log = LogTexts(p.Log());
  // The records go before the counters, so a kill between the two never counts unwritten records.
  EXPECT_TRUE(InOrder(log, {"Exception in SaveStrikes", "SaveStatData() Archive locked by replay, cannot continue...",
                            "Save on exit complete", "Internal buffer released",
                            "Shutdown routine complete, terminating."}))
      << ::testing::PrintToString(log);
}

TEST_F(ShutdownTest, SerialDetectorIsDisconnectedOnCloseAndItsPortClosed) {
  p.CFG.DetectorType = 2;
  p.SerialContact = p.ReceiverEnabled = p.ReceiverPresent = true;
  p.ComPortOpen = true;
  p.FormClose();
  // Closing a serial detector records ConnectReceiver as its only call.
  EXPECT_EQ(p.calls, (std::vector<std::string>{"ConnectReceiver"}));
  p.FormDestroy();
  EXPECT_TRUE(p.Called("CloseRS232"));
  // No driver library was loaded, so none is freed.
  EXPECT_FALSE(p.Called("FreeKX60Lib"));
  EXPECT_FALSE(p.Called("FreePCILib"));
  auto log = LogTexts(p.Log());
  EXPECT_NE(std::find(log.begin(), log.end(), "RS232 port t/o reset and closed"), log.end());
}

TEST_F(ShutdownTest, ALoadedLibraryIsFreedWhateverTheDetectorTypeAndTheCaptureBufferGoes) {
  // The detector type was changed and the receiver lost after the libraries were bound.
  p.CFG.DetectorType = 2;
  p.ReceiverPresent = false;
  p.PciDriverModule = std::make_unique<DynamicLibrary>();
  p.UsbDriverModule = std::make_unique<DynamicLibrary>();
  p.AllocCaptureBuffer(8192);
  p.FormDestroy();
  // Libraries are freed by whether their modules were loaded, not by the detector type or the
  // receiver state.
  EXPECT_TRUE(p.Called("FreePCILib"));
  EXPECT_TRUE(p.Called("FreeKX60Lib"));
  EXPECT_TRUE(p.CaptureBuffer.empty());
  auto log = LogTexts(p.Log());
  EXPECT_TRUE(InOrder(log, {"Internal buffer released", "PCI released", "KX-60 released"}))
      << ::testing::PrintToString(log);
}

TEST_F(ShutdownTest, NoDetectorEverConnectedFreesNoLibraryAndAQueuedPassFindsNothingToDo) {
  // Resume leaves a pass pending; after FormDestroy that pass must find nothing to update.
  p.SubExecThread->Resume();  // a pass queued before the shutdown
  p.FormDestroy();
  p.RunSubExecPass();
  EXPECT_FALSE(p.Called("UpdateRateLabels"));
  for (const char* step : {"FreeKX60Lib", "FreePCILib", "CloseRS232", "TrayIcon_Delete"})
    EXPECT_FALSE(p.Called(step)) << step;
  p.FormDestroy();  // a second call does nothing
  // Counting the destroy banner shows that the second call returned before logging anything.
  EXPECT_EQ(zvtest::CountOf(LogTexts(p.Log()), "Destroy event detected"), 1);
}

}  // namespace
