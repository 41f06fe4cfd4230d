/*
 * Checks the Brivex PCI driver library in board mode through its exported calls, then tests the
 * block unpacker, block ring, board and speaker classes directly. BrivexBoardMode points the
 * detector address at an unused loopback port, so Open goes to the simulated bridge or to a sysfs
 * card. BrivexSysfsCard builds that card from plain files, with registers in resource0 and the
 * local bus in resource2, and reads them back to see what the library wrote. The class-level tests
 * drive a SimulatedPlxBridge or a FakePortIo and compare the exact register or port accesses with
 * the expected sequence.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "drivers/pci/brivex_block.h"
#include "drivers/pci/brivex_block_ring.h"
#include "drivers/pci/brivex_board.h"
#include "drivers/pci/brivex_speaker.h"
#include "platform/plx_bridge.h"
#include "platform/port_io.h"
#include "tests/drivers/brivex_loader.h"
#include "tests/support/loopback_source.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

namespace fs = std::filesystem;
using brivextest::BrivexLibraryTest;

// ----- board mode through the loaded library

class BrivexBoardMode : public BrivexLibraryTest {
 protected:
  void SetUp() override {
    BrivexLibraryTest::SetUp();
    // Runs after the base SetUp has closed the library, so every test in this fixture starts
    // closed with no reachable source.
    api.SetAddress("127.0.0.1", zvtest::UnusedLoopbackPort());  // no network source
  }
};

TEST_F(BrivexBoardMode, SimulatedBoardCapturesAndRearms) {
  // Any nonzero value selects the simulated bridge, so Open succeeds without a sysfs device.
  api.SetSimulatedBoard(1);
  ASSERT_EQ(api.Open(), 1);
  EXPECT_FALSE(api.StrikeReady());
  // Before this call StrikeReady is false, so the ready state comes only from the forced trigger.
  api.ForceTrigger();
  ASSERT_TRUE(api.StrikeReady());
  Brivex_BoardData d{};
  api.GetBoardData(&d);
  // For each of the 512 samples, Channel1 is the low byte of the channel-1 capture word and EField
  // is its bit 8. For example, word 0x01A7 gives Channel1 0xA7 and EField 1.
  for (int i = 0; i < 512; ++i) {
    uint16_t w1 = SimulatedPlxBridge::CaptureWord(1, 1, i);
    ASSERT_EQ(d.Channel1[i], w1 & 0xFF) << i;
    ASSERT_EQ(d.EField[i], (w1 >> 8) & 1) << i;
    ASSERT_EQ(d.Channel2[i], SimulatedPlxBridge::CaptureWord(1, 2, i)) << i;
  }
  // Rearming clears the waiting capture, so StrikeReady goes back to false.
  api.RestartBoard();
  EXPECT_FALSE(api.StrikeReady());
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(BrivexBoardMode, CallsWithoutABoardAreReportedAndChangeNothing) {
  // The sysfs root is an empty temporary folder, so the card probe finds no device and Open has
  // nothing to fall back on.
  api.SetSysfsRoot(zvtest::MakeTempDir("nosysfs").c_str());
  EXPECT_EQ(api.Open(), 0);  // no source, no card
  Brivex_BoardData d;
  // The 0x5C fill lets the last loop prove that GetBoardData wrote no byte of the record while
  // closed.
  std::memset(&d, 0x5C, sizeof d);
  EXPECT_FALSE(api.StrikeReady());
  api.GetBoardData(&d);
  api.RestartBoard();
  api.ForceTrigger();
  api.SetSquelch(4);  // stores only: not a board call
  api.Close();
  auto r = reports.Reports();
  // SetSquelch is made but not reported, so only four of the six calls after Open add an entry,
  // each with the same caption and text.
  ASSERT_EQ(r.size(), 4u);
  for (const auto& report : r) {
    EXPECT_EQ(report.caption, "Error");
    EXPECT_EQ(report.text, "Illegal Helvarix Driver Call");
  }
  for (size_t i = 0; i < sizeof d; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&d)[i], 0x5C);
}

// A card in a sysfs tree of plain files: its registers and local bus are bytes of resource0/2.
class BrivexSysfsCard : public BrivexBoardMode {
 protected:
  void SetUp() override {
    BrivexBoardMode::SetUp();
    root = zvtest::MakeTempDir("sysfs");
    device = root / "bus" / "pci" / "devices" / "0000:04:00.0";
    fs::create_directories(device);
    zvtest::WriteFileBytes(device / "vendor", "0x10b5\n");
    zvtest::WriteFileBytes(device / "device", "0x9050\n");
    std::string ioBars;
    // Writes six identical I/O range lines into the resource file.
    for (int i = 0; i < 6; ++i) ioBars += "0x000000000000e000 0x000000000000e0ff 0x0000000000040101\n";
    zvtest::WriteFileBytes(device / "resource", ioBars);
    // Stands for the 256-byte register block. CNTRL sits at offset 0x50, where Cntrl reads it.
    std::string regs(256, '\0');
    regs[0x50] = '\x04';  // USER0 high: nothing captured
    zvtest::WriteFileBytes(device / "resource0", regs);
    // Stands for the local bus, holding little-endian 16-bit words. Byte 4 is preset to 0x77 so
    // that the zero Open writes there shows.
    std::string local(256, '\0');
    local[0] = '\xA7';  // channel 1 word 0x01A7
    local[1] = '\x01';
    local[2] = '\x99';  // channel 2 word 0x3399
    local[3] = '\x33';
    local[4] = '\x77';
    zvtest::WriteFileBytes(device / "resource2", local);
    api.SetSysfsRoot(root.c_str());
  }
  // Reads CNTRL back from the file as a 32-bit value in host byte order.
  uint32_t Cntrl() {
    std::string regs = zvtest::ReadFileBytes(device / "resource0");
    uint32_t v = 0;
    std::memcpy(&v, regs.data() + 0x50, 4);
    return v;
  }
  // Builds the 16-bit little-endian local-bus word that starts at offset from two bytes. For
  // example, bytes 0xA7 and 0x01 give 0x01A7.
  uint16_t LocalWord(int offset) {
    std::string local = zvtest::ReadFileBytes(device / "resource2");
    return static_cast<uint16_t>(static_cast<uint8_t>(local[offset]) | static_cast<uint8_t>(local[offset + 1]) << 8);
  }

  fs::path root, device;
};

TEST_F(BrivexSysfsCard, OpenReadyReadAndRearmOnTheRegisters) {
  ASSERT_EQ(api.Open(), 1);
  EXPECT_EQ(LocalWord(4), 0);  // initialised
  EXPECT_FALSE(api.StrikeReady());

  std::string regs = zvtest::ReadFileBytes(device / "resource0");
  regs[0x50] = '\x00';  // USER0 low: a capture waits
  zvtest::WriteFileBytes(device / "resource0", regs);
  EXPECT_TRUE(api.StrikeReady());

  Brivex_BoardData d{};
  // The file offsets do not move between reads, so all 512 samples come from the same two words.
  // That is why entries 0 and 511 match.
  api.GetBoardData(&d);
  EXPECT_EQ(d.Channel1[0], 0xA7);
  EXPECT_EQ(d.EField[0], 1);
  EXPECT_EQ(d.Channel1[511], 0xA7);
  // Only the low byte of the channel-2 word 0x3399 is kept.
  EXPECT_EQ(d.Channel2[0], 0x99);
  EXPECT_EQ(d.Channel2[511], 0x99);

  api.SetSquelch(9);
  api.RestartBoard();
  // RestartBoard writes the stored squelch to local word 0.
  EXPECT_EQ(LocalWord(0), 9);
  EXPECT_EQ(Cntrl() & PlxBridge::kUser2Data, PlxBridge::kUser2Data);  // strobe ends high
  // The char -56 is byte 0xC8, which is stored zero-extended as 200.
  api.SetSquelch(static_cast<char>(-56));
  api.RestartBoard();
  EXPECT_EQ(LocalWord(0), 200);  // zero-extended byte
  api.ForceTrigger();
  // ForceTrigger writes 0 to local word 2.
  EXPECT_EQ(LocalWord(2), 0);

  // A new open starts with squelch 0.
  api.Close();
  ASSERT_EQ(api.Open(), 1);
  api.RestartBoard();
  EXPECT_EQ(LocalWord(0), 0);
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(BrivexSysfsCard, SecondOpenKeepsTheBoardItHolds) {
  ASSERT_EQ(api.Open(), 1);
  // After the rename the device path no longer resolves, so the second Open can succeed only
  // through the board it already holds.
  fs::rename(root / "bus", root / "gone");  // the device cannot be found again
  EXPECT_EQ(api.Open(), 1);
  api.SetSquelch(3);
  api.RestartBoard();
  // The squelch write reached the renamed file, so the library still uses the files it opened
  // before the rename.
  std::string local = zvtest::ReadFileBytes(root / "gone" / "pci" / "devices" / "0000:04:00.0" / "resource2");
  EXPECT_EQ(local[0], 3);
  api.Close();
  // After Close the held board is gone and the probe fails, so Open returns 0.
  EXPECT_EQ(api.Open(), 0);
}

// ----- the parts behind the exports

TEST(BrivexBlock, UnpacksWordsIntoTheRecord) {
  // Words 0-511 carry channel 1 plus the E-field bit, and words 512-1023 carry channel 2. Word 517
  // is therefore Channel2[5].
  uint8_t block[kBrivexBlockSize] = {};
  auto put = [&](int word, uint16_t v) {
    block[2 * word] = v & 0xFF;
    block[2 * word + 1] = v >> 8;
  };
  put(5, 0x0142);
  put(517, 0x3399);
  put(6, 0xFE42);   // unused bits 9-15 set, E-field clear
  put(0, 0x01FF);
  // Word 1023 becomes Channel2[511], the last sample.
  put(1023, 0xFFFF);
  Brivex_BoardData d;
  std::memset(&d, 0xAB, sizeof d);
  ASSERT_TRUE(UnpackBrivexBlock(block, sizeof block, d));
  EXPECT_EQ(d.Channel1[5], 0x42);
  EXPECT_EQ(d.EField[5], 1);
  EXPECT_EQ(d.Channel2[5], 0x99);
  EXPECT_EQ(d.Channel1[6], 0x42);
  EXPECT_EQ(d.EField[6], 0);
  EXPECT_EQ(d.Channel1[0], 0xFF);
  EXPECT_EQ(d.EField[0], 1);
  EXPECT_EQ(d.Channel2[511], 0xFF);
  EXPECT_EQ(d.Channel2[0], 0);

  Brivex_BoardData before = d;
  // A block one byte short, or a null block, makes the unpack return false. The memcmp then shows
  // the record was left as it was.
  EXPECT_FALSE(UnpackBrivexBlock(block, sizeof block - 1, d));
  EXPECT_FALSE(UnpackBrivexBlock(nullptr, sizeof block, d));
  EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0);
}

TEST(BrivexBlockRing, HoldsAThousandBlocksAndDropsTheOldest) {
  BrivexBlockRing ring;
  BrivexBlockRing::Block out;
  // The 0x77 fill shows that a failed Pop leaves the output block untouched.
  out.fill(0x77);
  EXPECT_TRUE(ring.Empty());
  EXPECT_FALSE(ring.Pop(out));
  EXPECT_EQ(out[0], 0x77);  // untouched

  // Stores n little-endian in the first two bytes, so each popped block can be matched to its push
  // order.
  auto numbered = [](int n) {
    BrivexBlockRing::Block b{};
    b[0] = n & 0xFF;
    b[1] = (n >> 8) & 0xFF;
    return b;
  };
  for (int n = 0; n < 1000; ++n) ring.Push(numbered(n));
  EXPECT_EQ(ring.Count(), 1000u);
  ring.Push(numbered(1000));  // the 1001st: block 0 goes
  EXPECT_EQ(ring.Count(), 1000u);
  // After the drop, pops run from 1 to 1000 in push order.
  for (int n = 1; n <= 1000; ++n) {
    ASSERT_TRUE(ring.Pop(out));
    ASSERT_EQ(out[0] | out[1] << 8, n);
  }
  EXPECT_TRUE(ring.Empty());
}

TEST(BrivexBoard, RestartStrobesUser2AroundTheSquelchWrite) {
  auto owned = std::make_unique<SimulatedPlxBridge>();
  SimulatedPlxBridge& sim = *owned;
  BrivexBoard board(std::move(owned));
  sim.SetRecording(true);
  ASSERT_TRUE(board.Init());
  ASSERT_TRUE(board.Restart(9));
  using A = SimulatedPlxBridge::Access;
  // The simulated CNTRL starts with both USER2 and USER0 data bits high. Each Access reads as
  // write flag, width, bar, offset, value.
  const uint32_t high = PlxBridge::kUser2Data | PlxBridge::kUser0Data;
  std::vector<A> want = {
      {true, 16, 2, 4, 0},                                // initialise
      {false, 32, 0, 0x50, high},                         // USER2 low: read CNTRL ...
      {true, 32, 0, 0x50, high & ~PlxBridge::kUser2Data},  // ... clear bit 8, write back
      {true, 16, 2, 0, 9},                                // squelch to local address 0
      {false, 32, 0, 0x50, PlxBridge::kUser0Data},        // USER2 high
      {true, 32, 0, 0x50, high},
  };
  EXPECT_EQ(sim.Accesses(), want);
  EXPECT_EQ(sim.Rearms(), 1);
  EXPECT_EQ(sim.LastSquelch(), 9);
}

TEST(BrivexSpeaker, ToneProgramsTimerTwoAndGatesTheSpeaker) {
  // The argument 0 is the tone length, so ToneOn returns at once and every write it makes can be
  // checked.
  BrivexSpeaker speaker(0);  // tones end at once
  speaker.ToneOn(1000);  // not open: nothing
  EXPECT_FALSE(speaker.Open(nullptr));
  auto owned = std::make_unique<FakePortIo>();
  FakePortIo& ports = *owned;
  ports.Preset(0x61, 0x30);
  ASSERT_TRUE(speaker.Open(std::move(owned)));

  speaker.ToneOff();
  // Frequency 0 only clears the speaker gate: 0x30 with the low two bits cleared is still 0x30,
  // and timer 2 is not programmed.
  speaker.ToneOn(0);
  using W = std::vector<std::pair<uint16_t, uint8_t>>;
  EXPECT_EQ(ports.Writes(), (W{{0x61, 0x30}}));  // gate only, no timer

  speaker.ToneOn(1000);  // 1190000 / 1000 = 1190 = 0x04A6
  // The divisor goes to port 0x42 low byte first, then high byte. The gate rises to 0x33 (0x30
  // with bits 0 and 1 set) and falls back to 0x30 when the zero-length tone ends.
  EXPECT_EQ(ports.Writes(), (W{{0x61, 0x30}, {0x43, 0xB6}, {0x42, 0xA6}, {0x42, 0x04}, {0x61, 0x33}, {0x61, 0x30}}));
  EXPECT_FALSE(speaker.Sounding());

  // 1190000 / 10 = 119000, which is more than a 16-bit counter holds, so the divisor is held at
  // 0xFFFF.
  speaker.ToneOn(10);  // below the counter's range: held at the lowest pitch
  // Writes 0 to 5 came from the earlier calls and write 6 is the control byte, so 7 and 8 are the
  // clamped divisor bytes.
  EXPECT_EQ(ports.Writes()[7], (std::pair<uint16_t, uint8_t>{0x42, 0xFF}));
  EXPECT_EQ(ports.Writes()[8], (std::pair<uint16_t, uint8_t>{0x42, 0xFF}));
}

TEST(BrivexSpeaker, ToneOffSilencesARunningTone) {
  BrivexSpeaker speaker;  // a full 15 s tone
  auto owned = std::make_unique<FakePortIo>();
  FakePortIo& ports = *owned;
  ports.Preset(0x61, 0x30);
  ASSERT_TRUE(speaker.Open(std::move(owned)));
  std::atomic<bool> returned{false};
  // ToneOn blocks its caller while the tone sounds, so it runs on its own thread while this thread
  // waits for Sounding.
  std::thread tone([&] {
    speaker.ToneOn(1000);
    returned = true;
  });
  ASSERT_TRUE(zvtest::WaitUntil([&] { return speaker.Sounding(); }));
  speaker.ToneOff();
  EXPECT_TRUE(zvtest::WaitUntil([&] { return returned.load(); })) << "the caller of ToneOn is let go";
  tone.join();
  using W = std::vector<std::pair<uint16_t, uint8_t>>;
  // Only one gate-off write appears, so ToneOff and the end of ToneOn together clear the gate
  // once.
  EXPECT_EQ(ports.Writes(), (W{{0x43, 0xB6}, {0x42, 0xA6}, {0x42, 0x04}, {0x61, 0x33}, {0x61, 0x30}}));
}

}  // namespace
