// Captures polled from the driver libraries into the analysis: PCI through the fixture libraries, USB
// through KX60_DLL.so over the fake D2XX library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/capture_copy.h"
#include "tests/core/waveform_captures.h"
#include "tests/drivers/acquisition_support.h"
#include "tests/drivers/kx60_test_support.h"

namespace {

using acqtest::FixtureControl;

// A narrow intracloud pulse as an 8-bit board capture: quiet at 125, the E-field changing at 120.
std::vector<uint8_t> BoardDataStrike() {
  auto shape = wavetest::SingleNarrowPulse();
  std::vector<uint8_t> record(4608, 0);
  for (int i = 0; i < kWaveformSamples; ++i) {
    StoreCaptureWord(&record[512 + 4 * i], 125 + shape[i] / 4);
    StoreCaptureWord(&record[2560 + 4 * i], 125);
    record[i] = i < 120 ? 1 : 0;
  }
  return record;
}

// The same capture in the older library's layout.
std::vector<uint8_t> CaptureDataStrike() {
  auto board = BoardDataStrike();
  std::vector<uint8_t> record(8192, 0);
  for (int i = 0; i < kWaveformSamples; ++i) {
    std::memcpy(&record[4096 + 4 * i], &board[512 + 4 * i], 4);
    std::memcpy(&record[2048 + 4 * i], &board[2560 + 4 * i], 4);
    StoreCaptureWord(&record[4 * i], board[i] ? -1 : 0);
  }
  return record;
}

TEST(DetectorPolling, PciCapturesOfEitherLibraryAreLocated) {
  struct Case {
    const char* folder;
    const char* file;
    std::vector<uint8_t> record;
    const char* rearm;
    int answerAfter;  // the older board's answer test polls StrikeReady
  };
  for (const Case& c : {Case{"brivex_new_0", "Brivex_DLL.dll", BoardDataStrike(), "Restart;SetSquelch 3;", 0},
                        Case{"brivex_old_0", "brivex.dll", CaptureDataStrike(), "Restart_Board 3;", 1}}) {
    SCOPED_TRACE(c.folder);
    zvtest::StateHarness h;
    FixtureControl fixture(c.folder, c.file);
    fixture.SetAnswerAfter(c.answerAfter);
    h.state->DriverFolder = FixtureControl::Folder(c.folder);
    h.state->CFG.DetectorType = 1;
    h.state->CFG.Squelch = 3;
    h.state->ConnectReceiver();
    ASSERT_TRUE(h.state->ReceiverEnabled);
    fixture.Calls();
    h.state->PollDetector();
    EXPECT_EQ(fixture.Calls(), "") << "nothing waiting: no read, no re-arm";
    fixture.QueueCapture(c.record.data(), static_cast<int>(c.record.size()));
    fixture.QueueCapture(c.record.data(), static_cast<int>(c.record.size()));
    h.state->HardwareErrorCount = 4;
    h.state->PollDetector();
    EXPECT_EQ(fixture.Calls(), c.rearm);
    EXPECT_EQ(h.state->HardwareErrorCount, 0);
    EXPECT_EQ(h.state->DayStrikeCount, 1u) << "one capture per poll";
    h.state->PollDetector();
    EXPECT_EQ(h.state->DayStrikeCount, 2u);
    EXPECT_EQ(h.state->DayNoiseCount, 0u);
    EXPECT_EQ(h.state->StrikeRingHead, 2);
    fixture.Calls();
    // While PCI polling is suspended the board is not read.
    fixture.QueueCapture(c.record.data(), static_cast<int>(c.record.size()));
    h.state->PciBusy = true;
    h.state->PollDetector();
    EXPECT_EQ(h.state->DayStrikeCount, 2u);
    // Without a capture buffer a waiting capture counts as a hardware error.
    h.state->PciBusy = false;
    h.state->FreeCaptureBuffer();
    h.state->PollDetector();
    h.state->PollDetector();
    EXPECT_EQ(h.state->HardwareErrorCount, 2);
    EXPECT_NE(h.LogText().find("Detector hardware error (PCI), EXCount=2"), std::string::npos);
    EXPECT_EQ(fixture.Calls(), "");
    h.state->FreePCILib();
  }
}

// A KX-60 frame of a capture at quiet level 2036 (500 after the offset): channel A on the wire's
// channel 2, channel B on its channel 1.
std::string UsbFrame(const WaveformBuffers& capture) {
  std::string payload;
  for (int i = 0; i < kWaveformSamples; ++i) {
    int c1 = capture.ChannelB[i] + 1536;
    int c2 = capture.ChannelA[i] + 1536;
    int c3 = capture.EField[i] ? 200 : 20;
    payload += static_cast<char>(((c2 >> 8) << 4) | (c1 >> 8));
    payload += static_cast<char>(c1 & 0xFF);
    payload += static_cast<char>(c3);
    payload += static_cast<char>(c2 & 0xFF);
  }
  payload += std::string(kKx60TrailerBytes, '\0');
  return "[" + payload + "]";
}

// The narrow pulse on channel 2.
std::string UsbStrikeFrame() { return UsbFrame(wavetest::RawCapture(wavetest::SingleNarrowPulse(), 120, 0)); }

// The USB detector selected and connected through its library over the scripted fake D2XX.
kx60test::Kx60Library& ConnectUsb(zvtest::StateHarness& h) {
  setenv("ZV_FTD2XX_PATH", ZV_FAKE_FTD2XX_DIR, 1);
  auto& lib = kx60test::Kx60Library::Get();
  EXPECT_NE(lib.FakeReset, nullptr);
  if (lib.FakeReset) lib.FakeReset();
  h.state->DriverFolder = ZV_TEST_BIN_DIR;
  h.state->CFG.DetectorType = 3;
  h.state->ConnectReceiver();
  EXPECT_TRUE(h.state->ReceiverEnabled) << testing::PrintToString(h.state->messages);
  return lib;
}

TEST(DetectorPolling, UsbDetectorThroughItsLibraryAndTheFakeD2xx) {
  zvtest::StateHarness h;
  auto& lib = ConnectUsb(h);
  ASSERT_TRUE(h.state->ReceiverEnabled);
  // The settings go out in this order (the trigger level as the library's squelch command).
  std::string written = lib.Written();
  for (const char* command : {"RAW 1", "SQ 30", "CAD 31", "CAT 5", "SAR 120", "SAT 5"}) {
    size_t at = written.find(command);
    EXPECT_NE(at, std::string::npos) << command << " in " << written;
    if (at != std::string::npos) written = written.substr(at + 1);
  }

  lib.Queue(UsbStrikeFrame() + UsbStrikeFrame());
  ASSERT_TRUE(kx60test::WaitUntil([&] { return lib.FakeDrained() == 1; }));
  ASSERT_TRUE(kx60test::WaitUntil([&] { return lib.CaptureReady(); }));
  h.state->PollDetector();
  EXPECT_EQ(h.state->DayStrikeCount, 1u);
  h.state->PollDetector();
  EXPECT_EQ(h.state->DayStrikeCount, 2u);
  h.state->PollDetector();
  EXPECT_EQ(h.state->DayStrikeCount, 2u);
  EXPECT_EQ(h.state->DayNoiseCount, 0u);

  h.state->ConnectReceiver();
  EXPECT_EQ(lib.FakeIsOpen(), 0);
  h.state->FreeKX60Lib();
}

TEST(DetectorPolling, UsbCapturesAreNeverSmoothed) {
  // A broad pulse on one channel and a one-sample spike on the other: smoothing sums four samples, so
  // it quadruples the pulse but not the spike, and the bearing turns.
  auto capture = wavetest::RawCapture(wavetest::SingleNarrowPulse(), 120, 0);
  capture.ChannelB[110] += 150;
  zvtest::StateHarness h;
  auto& lib = ConnectUsb(h);
  ASSERT_TRUE(h.state->ReceiverEnabled);
  lib.Queue(UsbFrame(capture) + UsbFrame(capture));
  ASSERT_TRUE(kx60test::WaitUntil([&] { return lib.FakeDrained() == 1; }));
  ASSERT_TRUE(kx60test::WaitUntil([&] { return lib.CaptureReady(); }));
  h.state->PollDetector();
  ASSERT_EQ(h.state->DayStrikeCount, 1u);
  const StrikeRecord polled = h.state->StrikeRing[h.state->LastStrikeIndex()];

  // The second copy of the capture, as the library hands it over, analysed both ways.
  ASSERT_TRUE(kx60test::WaitUntil([&] { return lib.CaptureReady(); }));
  KX60_CaptureDataType record{};
  lib.GetCaptureData(&record);
  WaveformBuffers copied;
  ASSERT_TRUE(CopyUsbCaptureRecord(reinterpret_cast<const uint8_t*>(&record), sizeof record, copied));
  double bearing[2] = {0, 0};
  for (bool smooth : {false, true}) {
    zvtest::StateHarness other;
    other.state->CFG.DetectorType = 3;
    other.state->Waveform = copied;
    other.state->DispatchCapture(other.state->AnalyseCapture(smooth));
    ASSERT_EQ(other.state->DayStrikeCount, 1u) << smooth;
    bearing[smooth] = other.state->StrikeRing[other.state->LastStrikeIndex()].BearingMeasured;
  }
  ASSERT_GT(std::fabs(bearing[0] - bearing[1]), 5.0) << "smoothing would show";
  EXPECT_EQ(polled.BearingMeasured, bearing[0]);
  h.state->ConnectReceiver();
  h.state->FreeKX60Lib();
}

}  // namespace
