// Loading and binding of the driver libraries, through fixture libraries that each leave out one
// export, and the receiver connect toggle over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drivers/acquisition_support.h"

namespace {

using acqtest::FixtureControl;
using zvtest::StateHarness;
using Messages = std::vector<std::string>;

// Connects the USB detector of the harness through the complete fixture library "kx60_0".
void ConnectUsbFixture(StateHarness& h) {
  // Folder "kx60_0" is built with FIXTURE_OMIT 0, so every export is present. DetectorType 3
  // selects the KX60 USB path.
  h.state->DriverFolder = FixtureControl::Folder("kx60_0");
  h.state->CFG.DetectorType = 3;
  h.state->ConnectReceiver();
}

// Shown whenever a library cannot be loaded or one of its entries cannot be bound. It is always
// followed by the not-found message of the selected detector.
const std::string kMissing =
    "A dynamic link library required by Zarvane is missing or corrupt, please re-install the program.";
const std::string kUsbNotFound = "KX-60 not detected, check device is turned on.";
const std::string kPciNotFound = "Helvarix not found, check device driver installation.";

TEST(DetectorBinding, EveryMissingUsbEntryIsReportedByItsCodeAndNothingIsOpened) {
  // Each code is the FIXTURE_HAS position of the one export left out of that build, and the error
  // message must report that same code.
  for (int code = 1; code <= 12; ++code) {
    SCOPED_TRACE(code);
    StateHarness h;
    // Loading the same file through FixtureControl shares the program's handle, and the
    // constructor's Fixture_Reset empties the log, so Calls starts from nothing.
    FixtureControl fixture("kx60_" + std::to_string(code), "KX60_DLL.dll");
    h.state->DriverFolder = FixtureControl::Folder("kx60_" + std::to_string(code));
    h.state->CFG.DetectorType = 3;
    h.state->ConnectReceiver();
    EXPECT_EQ(h.state->messages,
              (Messages{"KX60 DLL process address not obtained, ERROR=" + std::to_string(code), kMissing, kUsbNotFound}));
    EXPECT_FALSE(h.state->ReceiverEnabled);
    EXPECT_FALSE(h.state->ReceiverPresent);
    EXPECT_TRUE(h.state->ReceiverConnectTried);
    EXPECT_FALSE(h.state->UsbDriverModule) << "released, so the next connect binds afresh";
    // Binding fails before any device call, so even the builds that still have KX60_Open never log
    // "Open;".
    EXPECT_EQ(fixture.Calls(), "");
    EXPECT_EQ(h.state->labels, (Messages{"Error/red"}));
    // Only the first message box's flags are checked: an OK button with the error icon.
    EXPECT_EQ(h.state->flagsSeen.front(), ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
  }
}

TEST(DetectorBinding, MissingUsbLibraryOrDetector) {
  StateHarness h;
  // With an empty folder the load itself fails, so no "ERROR=" line comes before the generic
  // message.
  h.state->DriverFolder = zvtest::MakeTempDir("no-libs");
  h.state->CFG.DetectorType = 3;
  h.state->ConnectReceiver();
  EXPECT_EQ(h.state->messages, (Messages{kMissing, kUsbNotFound}));

  StateHarness closed;
  FixtureControl fixture("kx60_0", "KX60_DLL.dll");
  // Open then returns 0 and leaves the fixture's open flag false, so only the not-found message
  // follows.
  fixture.SetOpenResult(0);
  closed.state->DriverFolder = FixtureControl::Folder("kx60_0");
  closed.state->CFG.DetectorType = 3;
  closed.state->ConnectReceiver();
  EXPECT_EQ(closed.state->messages, (Messages{kUsbNotFound}));
  EXPECT_EQ(fixture.Calls(), "Open;");
  EXPECT_FALSE(closed.state->ReceiverEnabled);
  EXPECT_NE(closed.LogText().find("LoadKX60Lib OpenKX60=false"), std::string::npos);
  // The fixture logs a Close even when not open ("Close while closed"), so an empty log proves
  // Close was never called.
  closed.state->FreeKX60Lib();
  EXPECT_EQ(fixture.Calls(), "") << "a device that never opened is never closed";
}

TEST(DetectorBinding, EveryMissingPciEntryOfEitherLibrary) {
  struct Case {
    std::string folder;
    int code;
    std::string suffix;
  };
  std::vector<Case> cases;
  // The newer library's builds drop positions 1 to 7 and the older library's 1 to 6. The suffix
  // names which library's binding is reported.
  for (int code = 1; code <= 7; ++code) cases.push_back({"brivex_new_" + std::to_string(code), code, " [V9]"});
  for (int code = 1; code <= 6; ++code) cases.push_back({"brivex_old_" + std::to_string(code), code, " [V3]"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    StateHarness h;
    h.state->DriverFolder = FixtureControl::Folder(c.folder);
    h.state->CFG.DetectorType = 1;
    h.state->ConnectReceiver();
    EXPECT_EQ(h.state->messages, (Messages{"Process address not obtained, ERROR=" + std::to_string(c.code), kMissing,
                                           kPciNotFound + c.suffix}));
    EXPECT_FALSE(h.state->ReceiverEnabled);
    EXPECT_FALSE(h.state->PciDriverModule);
    EXPECT_FALSE(h.state->PciBusy);
  }
  StateHarness none;
  none.state->DriverFolder = zvtest::MakeTempDir("no-libs");
  none.state->CFG.DetectorType = 1;
  none.state->ConnectReceiver();
  // With neither library loadable, the report carries the newer library's suffix.
  EXPECT_EQ(none.state->messages, (Messages{kMissing, kPciNotFound + " [V9]"}));
}

TEST(DetectorBinding, OlderPciLibraryOnlyWhenTheNewerCannotBeBound) {
  StateHarness h;
  FixtureControl fixture("fallback", "brivex.dll");
  h.state->DriverFolder = FixtureControl::Folder("fallback");
  h.state->CFG.DetectorType = 1;
  h.state->CFG.Squelch = 7;
  // Ready counts 3→2→1→0 with an empty queue: false, false, then true on the third poll. That
  // gives two 250-unit sleeps and the second Restart_Board after the answer.
  fixture.SetAnswerAfter(3);
  h.state->ConnectReceiver();
  EXPECT_EQ(h.state->messages, Messages{});
  EXPECT_TRUE(h.state->ReceiverEnabled);
  EXPECT_TRUE(h.state->ReceiverPresent);
  EXPECT_FALSE(h.state->PciNewDriver);
  // 512 records at the older library's 8192-byte record size.
  EXPECT_EQ(h.state->CaptureBuffer.size(), 512u * 8192u);
  EXPECT_EQ(h.state->slept, 2 * 250);
  EXPECT_EQ(fixture.Calls(), "Open;Restart_Board 7;Force_Trigger;Restart_Board 7;");
  std::string log = h.LogText();
  EXPECT_NE(log.find("LoadPCILib found new driver..."), std::string::npos);
  EXPECT_NE(log.find("LoadPCILib found old driver..."), std::string::npos);
  EXPECT_NE(log.find("LoadPCILib OpenPCI=true"), std::string::npos);
}

// answerAfter stays 0, so Ready never answers true. Ten polls of 250 each pass before the board is
// closed.
TEST(DetectorBinding, OlderBoardThatNeverAnswersIsClosedAfterTenPolls) {
  StateHarness h;
  FixtureControl fixture("brivex_old_0", "brivex.dll");
  h.state->DriverFolder = FixtureControl::Folder("brivex_old_0");
  h.state->CFG.DetectorType = 1;
  h.state->ConnectReceiver();
  EXPECT_EQ(h.state->slept, 10 * 250);
  EXPECT_EQ(h.state->messages, (Messages{kPciNotFound + " [V3]"}));
  EXPECT_EQ(h.state->labels, (Messages{"Error/red"}));
  EXPECT_FALSE(h.state->ReceiverEnabled);
  EXPECT_FALSE(h.state->ReceiverPresent);
  // Restart_Board 0 carries the default squelch, since CFG.Squelch is not set here.
  EXPECT_EQ(fixture.Calls(), "Open;Restart_Board 0;Force_Trigger;Close;");
  EXPECT_EQ(fixture.IsOpen(), 0);
  // The board was already closed after the failed answer test, so freeing the library calls
  // nothing on it.
  h.state->FreePCILib();
  EXPECT_EQ(fixture.Calls(), "");
}

TEST(DetectorBinding, PciConnectDisconnectAndReconnectWithoutRebinding) {
  StateHarness h;
  FixtureControl fixture("brivex_new_0", "Brivex_DLL.dll");
  h.state->DriverFolder = FixtureControl::Folder("brivex_new_0");
  h.state->CFG.DetectorType = 1;
  h.state->CFG.Squelch = 5;
  h.state->ConnectReceiver();
  ASSERT_TRUE(h.state->ReceiverEnabled);
  EXPECT_TRUE(h.state->PciNewDriver);
  EXPECT_FALSE(h.state->PciBusy);
  EXPECT_EQ(h.state->CaptureBuffer.size(), 512u * 4608u);
  // The expected log holds two Open calls, then Restart and the squelch of 5.
  EXPECT_EQ(fixture.Calls(), "Open;Open;Restart;SetSquelch 5;");
  // A second ConnectReceiver acts as a disconnect: it re-sends Restart and SetSquelch, closes the
  // board and sets PciBusy so polling stops.
  h.state->ConnectReceiver();
  EXPECT_FALSE(h.state->ReceiverEnabled);
  EXPECT_TRUE(h.state->ReceiverPresent) << "stays set after a disconnect";
  EXPECT_TRUE(h.state->PciBusy);
  EXPECT_EQ(fixture.Calls(), "Restart;SetSquelch 5;Close;");
  const uint8_t* block = h.state->CaptureBuffer.data();
  h.state->ConnectReceiver();
  EXPECT_TRUE(h.state->ReceiverEnabled);
  // The reconnect keeps the same capture buffer storage rather than allocating afresh.
  EXPECT_EQ(h.state->CaptureBuffer.data(), block);
  EXPECT_EQ(fixture.Calls(), "Open;Open;Restart;SetSquelch 5;");
  EXPECT_NE(h.LogText().find("LoadPCILib: Library is already allocated"), std::string::npos);
  EXPECT_NE(h.LogText().find("LoadPCILib: OpenPCI=true"), std::string::npos);
  h.state->FreePCILib();
  // The board was open after the reconnect, so freeing the library closes it.
  EXPECT_EQ(fixture.Calls(), "Close;");
  EXPECT_FALSE(h.state->PciDriverModule);
}

TEST(DetectorBinding, UsbConnectSendsTheSettingsAndReconnectReusesTheLibrary) {
  StateHarness h;
  FixtureControl fixture("kx60_0", "KX60_DLL.dll");
  ConnectUsbFixture(h);
  ASSERT_TRUE(h.state->ReceiverEnabled);
  // Squelch 0 maps to trigger level 30 (the first entry of the level table in UsbSettingsByCode),
  // followed by the alarm and RAW commands.
  EXPECT_EQ(fixture.Calls(),
            "Open;Command RAW 1;SetTriggerLevel 30;Command CAD 31;Command CAT 5;Command SAR 120;Command SAT 5;");
  EXPECT_EQ(h.state->CaptureBuffer.size(), 512u * 6312u);
  EXPECT_NE(h.LogText().find("Squelch=0 KX-60 sens.=30"), std::string::npos);
  h.state->ConnectReceiver();
  EXPECT_EQ(fixture.Calls(), "Close;");
  const uint8_t* block = h.state->CaptureBuffer.data();
  h.state->ConnectReceiver();
  EXPECT_EQ(h.state->CaptureBuffer.data(), block);
  // Only the leading Open is checked, since the settings commands follow it.
  EXPECT_EQ(fixture.Calls().substr(0, 5), "Open;");
  EXPECT_NE(h.LogText().find("LoadKX60Lib: Library is already allocated"), std::string::npos);
  h.state->KX60_KeepAlive();
  EXPECT_EQ(fixture.Calls(), "KeepAlive;");
}

TEST(DetectorBinding, UsbSettingsByCode) {
  StateHarness h;
  FixtureControl fixture("kx60_0", "KX60_DLL.dll");
  ConnectUsbFixture(h);
  // This read discards the connect's calls, so the next comparison holds only what the loop sends.
  fixture.Calls();
  // Trigger level sent for each squelch code 0–15 when TransferDetectorSettings is called with
  // setting 0.
  const int levels[16] = {30, 35, 40, 44, 49, 53, 58, 63, 67, 72, 76, 81, 86, 90, 95, 99};
  std::string expected;
  for (uint32_t squelch = 0; squelch <= 15; ++squelch) {
    h.state->TransferDetectorSettings(0, squelch);
    expected += "SetTriggerLevel " + std::to_string(levels[squelch]) + ";";
  }
  EXPECT_EQ(fixture.Calls(), expected);
  // With CloseAlarmRange 100, setting 4 with value 7 sends "CAD 63", setting 2 sends "CAT 5", and
  // setting 3 with value 9 sends "RAW 0".
  h.state->CFG.CloseAlarmRange = 100;
  h.state->TransferDetectorSettings(4, 7);
  h.state->TransferDetectorSettings(2, 0);
  h.state->TransferDetectorSettings(3, 9);
  EXPECT_EQ(fixture.Calls(), "Command CAD 63;Command CAT 5;Command RAW 0;");
  // Once the selected type is not the USB detector, no setting reaches the USB library.
  h.state->CFG.DetectorType = 2;
  h.state->TransferDetectorSettings(1, 0);
  EXPECT_EQ(fixture.Calls(), "");
}

TEST(DetectorBinding, StalePresenceAfterATypeChangeNeverCallsAnUnboundLibrary) {
  StateHarness h;
  FixtureControl fixture("kx60_0", "KX60_DLL.dll");
  ConnectUsbFixture(h);
  // The second connect disconnects: the library stays loaded and ReceiverPresent stays set, but
  // the device is closed.
  h.state->ConnectReceiver();
  fixture.Calls();
  // Disconnected, present, library loaded with its device closed: nothing reaches the device.
  h.state->KX60_KeepAlive();
  h.state->TransferDetectorSettings(0, 3);
  // Forced on so that PollDetector runs its read path against the closed device.
  h.state->ReceiverEnabled = true;
  h.state->PollDetector();
  EXPECT_EQ(fixture.Calls(), "");
  // Now as a PCI detector with no PCI library behind the stale flag.
  h.state->CFG.DetectorType = 1;
  // Cleared so that PCI polling is not suspended and the poll would try the unbound PCI library.
  h.state->PciBusy = false;
  h.state->PollDetector();
  h.state->ReceiverEnabled = true;
  h.state->ConnectReceiver();  // a disconnect of a PCI board that was never loaded
  h.state->PciRearm();
  EXPECT_FALSE(h.state->ReceiverEnabled);
  EXPECT_EQ(fixture.Calls(), "");
}

TEST(DetectorBinding, ShutdownClosesAnOpenDeviceWhateverPresenceSays) {
  StateHarness h;
  FixtureControl fixture("kx60_0", "KX60_DLL.dll");
  ConnectUsbFixture(h);
  fixture.Calls();
  // Cleared to show that shutdown decides by the device's own open state, not by presence.
  h.state->ReceiverPresent = false;
  h.state->FreeKX60Lib();
  EXPECT_EQ(fixture.Calls(), "Close;");
  EXPECT_FALSE(h.state->UsbDriverModule);
  EXPECT_FALSE(h.state->UsbDeviceOpen);
  // After freeing, the buffer holds no storage at all, so data() is null rather than pointing at
  // an empty allocation.
  h.state->FreeCaptureBuffer();
  EXPECT_TRUE(h.state->CaptureBuffer.empty());
  EXPECT_EQ(h.state->CaptureBuffer.data(), nullptr);
}

}  // namespace
