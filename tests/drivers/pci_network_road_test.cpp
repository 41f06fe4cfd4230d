// The main program connected to the PCI detector through the real Brivex_DLL.so in network mode, against
// a loopback source that sends one captured block: the block ends as a located strike.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/waveform_captures.h"
#include "tests/drivers/acquisition_support.h"
#include "tests/drivers/brivex_loader.h"
#include "tests/support/loopback_source.h"
#include "tests/support/thread_wait.h"

namespace {

// A narrow intracloud pulse as a network block: word i carries channel 1 and the E-field bit, word
// 512 + i channel 2, each sample in the low byte.
std::string StrikeBlock() {
  auto shape = wavetest::SingleNarrowPulse();
  std::string block(2048, '\0');
  for (int i = 0; i < 512; ++i) {
    block[2 * i] = static_cast<char>(125 + shape[i] / 4);
    block[2 * i + 1] = static_cast<char>(i < 120 ? 1 : 0);
    block[1024 + 2 * i] = static_cast<char>(125);
  }
  return block;
}

TEST(PciNetworkRoad, ABlockFromTheSourceBecomesALocatedStrike) {
  zvtest::LoopbackSource source;
  ASSERT_TRUE(source.Listening());
  brivextest::BrivexApi& api = brivextest::BrivexApi::Get();
  ASSERT_NE(api.handle, nullptr);
  api.SetAddress("127.0.0.1", source.Port());

  zvtest::StateHarness h;
  h.state->DriverFolder = ZV_TEST_BIN_DIR;
  h.state->CFG.DetectorType = 1;
  h.state->ConnectReceiver();
  ASSERT_TRUE(h.state->ReceiverEnabled);
  ASSERT_TRUE(source.Accept());
  ASSERT_TRUE(source.Send(StrikeBlock()));
  EXPECT_TRUE(zvtest::WaitUntil([&] {
    h.state->PollDetector();
    return h.state->DayStrikeCount > 0;
  }));
  ASSERT_EQ(h.state->DayStrikeCount, 1u);
  const StrikeRecord& r = h.state->StrikeRing[h.state->LastStrikeIndex()];
  EXPECT_GT(r.DistanceMeasured, 0);
  EXPECT_GT(r.BearingMeasured, 0.0);
  h.state->ConnectReceiver();  // disconnect, then free the library as shutdown does
  h.state->FreePCILib();
}

TEST(PciNetworkRoad, TheSimulatedBoardSettingReachesTheLibrary) {
  brivextest::BrivexApi& api = brivextest::BrivexApi::Get();
  ASSERT_NE(api.handle, nullptr);
  api.SetAddress("127.0.0.1", zvtest::UnusedLoopbackPort());  // no source: the library drives a board
  api.SetSysfsRoot(zvtest::MakeTempDir("nosysfs").c_str());   // and finds no real card
  for (int simulated : {0, 1}) {
    SCOPED_TRACE(simulated);
    zvtest::StateHarness h;
    h.registry.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "PciSimulatedBoard",
                          static_cast<uint32_t>(simulated));
    h.state->DriverFolder = ZV_TEST_BIN_DIR;
    h.state->CFG.DetectorType = 1;
    h.state->ConnectReceiver();
    EXPECT_EQ(h.state->ReceiverEnabled, simulated == 1);
    if (h.state->ReceiverEnabled) h.state->ConnectReceiver();
    h.state->FreePCILib();
  }
  api.SetSimulatedBoard(0);
}

TEST(PciNetworkRoad, TheLibrarysReportsReachTheLog) {
  brivextest::BrivexApi& api = brivextest::BrivexApi::Get();
  ASSERT_NE(api.handle, nullptr);
  api.SetAddress("127.0.0.1", zvtest::UnusedLoopbackPort());
  api.SetSysfsRoot(zvtest::MakeTempDir("nosysfs").c_str());
  zvtest::StateHarness h;
  h.registry.WriteDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "PciSimulatedBoard", 1);
  h.state->DriverFolder = ZV_TEST_BIN_DIR;
  h.state->CFG.DetectorType = 1;
  h.state->ConnectReceiver();
  ASSERT_TRUE(h.state->ReceiverEnabled);
  h.state->ConnectReceiver();  // the board is closed now
  ASSERT_NE(h.state->PciDriverEntries.StrikeReady, nullptr);
  EXPECT_FALSE(h.state->PciDriverEntries.StrikeReady());  // a board call without a board
  EXPECT_NE(h.LogText().find("Brivex_DLL Error: Illegal Helvarix Driver Call"), std::string::npos);
  h.state->FreePCILib();
  api.SetSimulatedBoard(0);
}

}  // namespace
