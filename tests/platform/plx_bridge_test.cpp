/*
 * Tests the two PLX bridge implementations. SysfsPlxBridge is driven against a sysfs-like tree
 * built in a temporary folder: OpenFirst picks the device, and 16- and 32-bit reads and writes
 * become bytes of that device's resource files. The access test runs once for each of the two flag
 * words, which select the two access paths. SimulatedPlxBridge is checked against its capture
 * protocol, where a poll of CNTRL showing USER0 low means a capture is ready, and toggling USER2
 * around a local write re-arms the board.
 */
#include "platform/plx_bridge.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A device folder as sysfs shows it; resource files are plain files of the BAR's size.
fs::path AddDevice(const fs::path& root, const std::string& name, const char* vendor, const char* device,
                   const char* resourceFlags = "0x0000000000040200") {
  // Under root/bus/pci/devices, so OpenFirst of a root without this tree finds nothing.
  fs::path folder = root / "bus" / "pci" / "devices" / name;
  fs::create_directories(folder);
  zvtest::WriteFileBytes(folder / "vendor", std::string(vendor) + "\n");
  zvtest::WriteFileBytes(folder / "device", std::string(device) + "\n");
  std::string table;
  // Each of the six lines spans 0xf0000000 to 0xf00000ff, which is 256 bytes and matches the size
  // of the resource files written below.
  for (int bar = 0; bar < 6; ++bar)
    table += std::string("0x00000000f0000000 0x00000000f00000ff ") + resourceFlags + "\n";
  zvtest::WriteFileBytes(folder / "resource", table);
  // Only resource0 and resource2 exist, so every other space index has no file to reach.
  zvtest::WriteFileBytes(folder / "resource0", std::string(256, '\0'));
  zvtest::WriteFileBytes(folder / "resource2", std::string(256, '\0'));
  return folder;
}

TEST(SysfsPlxBridge, OpensTheFirstPlx9050Only) {
  fs::path root = zvtest::MakeTempDir("sysfs");
  EXPECT_EQ(SysfsPlxBridge::OpenFirst(root), nullptr);  // no bus folder at all
  AddDevice(root, "0000:00:1f.0", "0x8086", "0x9050");
  AddDevice(root, "0000:02:00.0", "0x10b5", "0x9054");
  // One device has a non-matching vendor with device 0x9050, the other vendor 0x10b5 with device
  // 0x9054; neither qualifies.
  EXPECT_EQ(SysfsPlxBridge::OpenFirst(root), nullptr);
  AddDevice(root, "0000:05:00.0", "0x10b5", "0x9050");
  AddDevice(root, "0000:03:00.0", "0x10b5", "0x9050");
  auto bridge = SysfsPlxBridge::OpenFirst(root);
  ASSERT_NE(bridge, nullptr);
  // The 03 device wins even though 05 was created first.
  EXPECT_EQ(bridge->DeviceName(), "0000:03:00.0");
}

// Memory spaces go through a mapping, I/O spaces through pread/pwrite: both must land at the same
// bytes of the resource file, little-endian, and stay inside it.
class SysfsPlxBridgeAccess : public testing::TestWithParam<const char*> {};

TEST_P(SysfsPlxBridgeAccess, ReadsAndWritesTheResourceFiles) {
  fs::path root = zvtest::MakeTempDir("sysfs");
  fs::path folder = AddDevice(root, "0000:03:00.0", "0x10b5", "0x9050", GetParam());
  std::string local(256, '\0');
  local[0] = '\xA7';
  local[1] = '\x01';
  zvtest::WriteFileBytes(folder / "resource2", local);
  {
    auto bridge = SysfsPlxBridge::OpenFirst(root);
    ASSERT_NE(bridge, nullptr);
    uint16_t word = 0;
    ASSERT_TRUE(bridge->Read16(PlxBridge::kLocalSpace, 0, word));
    // The bytes A7 01 at offset 0 read as 0x01A7, so access is little-endian.
    EXPECT_EQ(word, 0x01A7);
    ASSERT_TRUE(bridge->Write16(PlxBridge::kLocalSpace, 4, 0xBEEF));
    ASSERT_TRUE(bridge->Write32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, 0x12345678));
    uint32_t cntrl = 0;
    ASSERT_TRUE(bridge->Read32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl));
    EXPECT_EQ(cntrl, 0x12345678u);
    // Offset 255 plus 2 bytes runs past the 256-byte file.
    EXPECT_FALSE(bridge->Read16(PlxBridge::kLocalSpace, 255, word));  // past the end
    EXPECT_FALSE(bridge->Read16(PlxBridge::kLocalSpace, 3, word));    // unaligned
    // Space 1 has no resource1 file, and space 7 lies beyond the six lines of the resource table.
    EXPECT_FALSE(bridge->Read16(1, 0, word));                         // no resource1
    EXPECT_FALSE(bridge->Read16(7, 0, word));
  }
  // The bridge's scope has closed, so its writes must already be in the files.
  std::string regs = zvtest::ReadFileBytes(folder / "resource0");
  // CNTRL sits at 0x50 of resource0, and 0x12345678 is stored low byte first.
  EXPECT_EQ(regs.substr(0x50, 4), std::string("\x78\x56\x34\x12", 4));
  EXPECT_EQ(zvtest::ReadFileBytes(folder / "resource2").substr(4, 2), "\xEF\xBE");
}

TEST(SysfsPlxBridge, MemoryWindowThatDoesNotStartOnAPageIsReachedAtItsOffset) {
  fs::path root = zvtest::MakeTempDir("sysfs");
  // The resource table is rewritten below so the window starts at an offset within a page.
  fs::path folder = AddDevice(root, "0000:03:00.0", "0x10b5", "0x9050");
  // The registers are 128 bytes at 0xf0000480: a mapping of the file shows the page that holds them.
  std::string table;
  // Base 0xf0000480 to end 0xf00004ff gives a 0x80-byte window starting 0x480 into its page.
  for (int bar = 0; bar < 6; ++bar) table += "0x00000000f0000480 0x00000000f00004ff 0x0000000000040200\n";
  zvtest::WriteFileBytes(folder / "resource", table);
  std::string page(4096, '\0');
  // CNTRL is placed at 0x480 plus its offset, so the read only succeeds if the bridge adds the
  // window's offset within the page.
  page.replace(0x480 + PlxBridge::kCntrl, 4, std::string("\x44\x33\x22\x11", 4));
  zvtest::WriteFileBytes(folder / "resource0", page);
  zvtest::WriteFileBytes(folder / "resource2", page);
  {
    auto bridge = SysfsPlxBridge::OpenFirst(root);
    ASSERT_NE(bridge, nullptr);
    uint32_t cntrl = 0;
    ASSERT_TRUE(bridge->Read32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl));
    EXPECT_EQ(cntrl, 0x11223344u);
    ASSERT_TRUE(bridge->Write16(PlxBridge::kLocalSpace, 4, 0xBEEF));
    uint16_t word = 0;
    EXPECT_FALSE(bridge->Read16(PlxBridge::kLocalSpace, 0x80, word));  // the window is 128 bytes
  }
  // The write to local offset 4 lands at file byte 0x484, which is 0x480 + 4.
  EXPECT_EQ(zvtest::ReadFileBytes(folder / "resource2").substr(0x484, 2), "\xEF\xBE");
}

// Each flag word runs the access test once.
INSTANTIATE_TEST_SUITE_P(Kinds, SysfsPlxBridgeAccess,
                         testing::Values("0x0000000000040200", "0x0000000000040101"));

TEST(SimulatedPlxBridge, CapturesOnTriggerOrPollsAndRearmsWithTheStrobe) {
  SimulatedPlxBridge board;
  // After initialisation, the third poll of CNTRL reports a capture.
  board.SetAutoTriggerPolls(3);
  auto ready = [&] {
    uint32_t cntrl = 0;
    EXPECT_TRUE(board.Read32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl));
    return (cntrl & PlxBridge::kUser0Data) == 0;
  };
  EXPECT_FALSE(ready());  // not initialised: never captures
  board.Write16(PlxBridge::kLocalSpace, HelvarixLocal::kInit, 0);
  EXPECT_FALSE(ready());
  EXPECT_FALSE(ready());
  EXPECT_TRUE(ready());  // third poll
  EXPECT_EQ(board.Captures(), 1);

  uint16_t w = 0;
  // Successive reads of channel 1 step through the capture's 512 words.
  for (int i = 0; i < 512; ++i) {
    board.Read16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel1, w);
    ASSERT_EQ(w, SimulatedPlxBridge::CaptureWord(1, 1, i)) << i;
  }
  board.Read16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel2, w);
  EXPECT_EQ(w, SimulatedPlxBridge::CaptureWord(1, 2, 0));

  // A write to local address 0 with USER2 high is not a re-arm.
  board.Write16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel1, 7);
  // The capture is still reported, since that write came while USER2 was high.
  EXPECT_TRUE(ready());
  uint32_t cntrl = 0;
  board.Read32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl);
  board.Write32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl & ~PlxBridge::kUser2Data);
  board.Write16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel1, 9);
  // Dropping USER2, writing 9 and raising USER2 again counts as one re-arm, with 9 recorded as the
  // squelch.
  board.Write32(PlxBridge::kRegisterSpace, PlxBridge::kCntrl, cntrl | PlxBridge::kUser2Data);
  EXPECT_EQ(board.Rearms(), 1);
  EXPECT_EQ(board.LastSquelch(), 9);
  // Zero turns off the automatic trigger, so only the forced trigger below can capture.
  board.SetAutoTriggerPolls(0);
  EXPECT_FALSE(ready());
  board.Write16(PlxBridge::kLocalSpace, HelvarixLocal::kChannel2, 0);  // force trigger
  EXPECT_TRUE(ready());
  EXPECT_EQ(board.Captures(), 2);
}

TEST(SimulatedPlxBridge, CaptureWordsAreSamplesWithTheEFieldInBit8) {
  bool sawEField = false, sawSwing = false;
  for (int capture = 1; capture <= 4; ++capture)
    for (int i = 0; i < 512; ++i) {
      uint16_t w1 = SimulatedPlxBridge::CaptureWord(capture, 1, i);
      uint16_t w2 = SimulatedPlxBridge::CaptureWord(capture, 2, i);
      // Channel 1 words use only bits 0 to 8 and channel 2 words only the low byte.
      ASSERT_EQ(w1 & 0xFE00, 0);
      ASSERT_EQ(w2 & 0xFF00, 0);
      sawEField |= (w1 & 0x100) != 0;
      // Across captures 1 to 4, at least one word must set bit 8 and at least one sample must
      // exceed 200.
      sawSwing |= (w1 & 0xFF) > 200 || (w2 & 0xFF) > 200;
    }
  EXPECT_TRUE(sawEField);
  EXPECT_TRUE(sawSwing);
}

}  // namespace
