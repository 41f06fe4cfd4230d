#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drivers/pci/brivex_library.h"
#include "tests/drivers/brivex_loader.h"
#include "tests/support/loopback_source.h"

namespace {

using brivextest::BrivexLibraryTest;
using brivextest::ThreadCount;
using brivextest::WaitUntil;

// A block whose every word carries its own index, so a shifted or mixed-up block shows.
std::string IndexedBlock(int seed) {
  std::string block(2048, '\0');
  for (int w = 0; w < 1024; ++w) {
    int low = (w + seed) & 0xFF;
    int high = w < 512 ? ((w + seed) % 3 == 0 ? 0x01 : 0x00) | 0xFE : 0x5A;  // unused bits set on purpose
    block[2 * w] = static_cast<char>(low);
    block[2 * w + 1] = static_cast<char>(high);
  }
  return block;
}

void ExpectIndexedCapture(const Brivex_BoardData& d, int seed) {
  for (int i = 0; i < 512; ++i) {
    ASSERT_EQ(d.Channel1[i], (i + seed) & 0xFF) << i;
    ASSERT_EQ(d.EField[i], (i + seed) % 3 == 0 ? 1 : 0) << i;
    ASSERT_EQ(d.Channel2[i], (512 + i + seed) & 0xFF) << i;
  }
}

class BrivexNetworkMode : public BrivexLibraryTest {
 protected:
  // Opens against the source and accepts the receive thread's connection.
  void OpenConnected() {
    ASSERT_TRUE(source.Listening());
    api.SetAddress("127.0.0.1", source.Port());
    ASSERT_EQ(api.Open(), 1);
    ASSERT_TRUE(source.Accept());
  }
  Brivex_BoardData Fetch() {
    Brivex_BoardData d{};
    EXPECT_TRUE(WaitUntil([&] { return api.StrikeReady(); }));
    api.GetBoardData(&d);
    return d;
  }

  zvtest::LoopbackSource source;
};

TEST_F(BrivexNetworkMode, BlocksWholeInPiecesAndInBurstsUnpackInOrder) {
  OpenConnected();
  EXPECT_FALSE(api.StrikeReady());

  ASSERT_TRUE(source.Send(IndexedBlock(1)));
  ExpectIndexedCapture(Fetch(), 1);

  // One block in three pieces with pauses: put together, no short-block report.
  std::string block = IndexedBlock(2);
  ASSERT_TRUE(source.Send(block.substr(0, 1)));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(source.Send(block.substr(1, 1500)));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(source.Send(block.substr(1501)));
  ExpectIndexedCapture(Fetch(), 2);

  // A burst, and a block boundary in the middle of one send.
  std::string burst = IndexedBlock(3) + IndexedBlock(4) + IndexedBlock(5);
  ASSERT_TRUE(source.Send(burst.substr(0, 3000)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(source.Send(burst.substr(3000)));
  for (int seed = 3; seed <= 5; ++seed) ExpectIndexedCapture(Fetch(), seed);
  EXPECT_FALSE(api.StrikeReady());
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(BrivexNetworkMode, EmptyRingLeavesTheRecordAlone) {
  OpenConnected();
  Brivex_BoardData d;
  std::memset(&d, 0xEE, sizeof d);
  api.GetBoardData(&d);
  for (size_t i = 0; i < sizeof d; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&d)[i], 0xEE) << i;
  api.RestartBoard();  // nothing in network mode, and no report
  EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(BrivexNetworkMode, SettingsGoToTheSourceAsCommands) {
  api.SetAddress("127.0.0.1", source.Port());
  ASSERT_EQ(api.Open(), 1);
  // Queued before the thread has connected: sent after the connect.
  api.SetSquelch(5);
  api.ForceTrigger();
  ASSERT_TRUE(source.Accept());
  EXPECT_EQ(source.ReceiveUntil("FT\n"), "SQ 5\nFT\n");
  api.SetSquelch(-3);
  EXPECT_EQ(source.ReceiveUntil("SQ -3\n"), "SQ 5\nFT\nSQ -3\n");
}

TEST_F(BrivexNetworkMode, ShortBlockIsReportedAndTheThreadReconnects) {
  OpenConnected();
  ASSERT_TRUE(source.Send(IndexedBlock(7)));
  ASSERT_TRUE(source.Send(IndexedBlock(8).substr(0, 1000)));
  source.DropPeer();  // the source dies in the middle of a block

  ASSERT_TRUE(WaitUntil([&] { return !reports.Reports().empty(); }));
  auto r = reports.Reports();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].caption, "Lightning Display Data Error");
  EXPECT_EQ(r[0].text, "Display received data too short: 0 error.");

  // The whole block before the cut stays; the next connection starts on a block boundary.
  ASSERT_TRUE(source.Accept());
  ASSERT_TRUE(source.Send(IndexedBlock(9)));
  ExpectIndexedCapture(Fetch(), 7);
  ExpectIndexedCapture(Fetch(), 9);

  // A source that closes between blocks is lost, not short: no report.
  source.DropPeer();
  ASSERT_TRUE(source.Accept());
  EXPECT_EQ(reports.Reports().size(), 1u);
}

TEST_F(BrivexNetworkMode, CapturesResumeWhenTheSourceRestarts) {
  OpenConnected();
  ASSERT_TRUE(source.Send(IndexedBlock(1)));
  ExpectIndexedCapture(Fetch(), 1);
  uint16_t port = source.Port();
  source.Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // several failed reconnects

  api.SetSquelch(12);  // queued while the source is away
  zvtest::LoopbackSource restarted(port);
  ASSERT_TRUE(restarted.Listening());
  ASSERT_TRUE(restarted.Accept());
  ASSERT_TRUE(restarted.Send(IndexedBlock(2)));
  ExpectIndexedCapture(Fetch(), 2);
  EXPECT_EQ(restarted.ReceiveUntil("\n"), "SQ 12\n");
}

TEST_F(BrivexNetworkMode, SecondOpenKeepsOneThreadAndCloseEndsIt) {
  int before = ThreadCount();
  OpenConnected();
  EXPECT_EQ(ThreadCount(), before + 1);

  EXPECT_EQ(api.Open(), 1);  // already open: no probe, no second thread
  EXPECT_FALSE(source.ConnectionPending(200));
  EXPECT_EQ(ThreadCount(), before + 1);

  // Open also while the source is away: network mode is still active.
  source.DropPeer();
  EXPECT_EQ(api.Open(), 1);
  EXPECT_EQ(ThreadCount(), before + 1);

  api.Close();
  EXPECT_EQ(ThreadCount(), before);
  EXPECT_FALSE(api.StrikeReady());  // closed again: a board call without a board
}

TEST_F(BrivexNetworkMode, OverlongHostNameIsRefused) {
  std::string longHost(80, 'h');
  api.SetAddress("127.0.0.1", source.Port());
  api.SetAddress(longHost, source.Port() + 1);  // refused: the source address stays
  api.SetLdnDetectorAddress(nullptr, 1);
  ASSERT_EQ(api.Open(), 1);
  EXPECT_TRUE(source.Accept());
}

// ----- the receive side's parts, tested in place

TEST(BrivexNetwork, HostNameBufferHoldsAtMost79Characters) {
  BrivexReporter reporter;
  BrivexNetwork net(reporter);
  EXPECT_EQ(net.Host(), "127.0.0.1");
  EXPECT_EQ(net.Port(), 9736);
  std::string host79(79, 'a');
  EXPECT_TRUE(net.SetAddress(host79.c_str(), 1234));
  EXPECT_EQ(net.Host(), host79);
  EXPECT_EQ(net.Port(), 1234);
  std::string host80(80, 'b');
  EXPECT_FALSE(net.SetAddress(host80.c_str(), 99));
  EXPECT_FALSE(net.SetAddress("localhost", 0));
  EXPECT_FALSE(net.SetAddress("localhost", 65536));
  EXPECT_EQ(net.Host(), host79);
  EXPECT_EQ(net.Port(), 1234);
}

TEST(BrivexNetwork, OpenUndoesNetworkModeWhenTheThreadCannotStart) {
  zvtest::LoopbackSource source;
  BrivexLibrary library;
  library.SetLdnDetectorAddress("127.0.0.1", source.Port());
  library.Network().SetThreadStarterForTest([](std::thread&, std::function<void()>, int& error) {
    error = 11;
    return false;
  });
  EXPECT_EQ(library.Open(), 0);
  EXPECT_EQ(library.CurrentMode(), BrivexLibrary::Mode::Closed);
  EXPECT_FALSE(library.Network().Active());
  EXPECT_FALSE(library.StrikeReady());

  library.Network().SetThreadStarterForTest([](std::thread& t, std::function<void()> body, int&) {
    t = std::thread(std::move(body));
    return true;
  });
  EXPECT_EQ(library.Open(), 1);
  EXPECT_EQ(library.CurrentMode(), BrivexLibrary::Mode::Network);
  library.Close();
  EXPECT_EQ(library.CurrentMode(), BrivexLibrary::Mode::Closed);
}

}  // namespace
