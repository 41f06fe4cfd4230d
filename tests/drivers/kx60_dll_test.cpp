// KX60_DLL.so loaded with dlopen, as the main program loads it, over the scripted fake D2XX library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/drivers/kx60_test_support.h"
#include "tests/support/test_env.h"

namespace {

using kx60test::ExpectCapture;
using kx60test::Kx60Library;
using kx60test::MakeFrame;
using kx60test::MakePayload;
using kx60test::WaitUntil;

// Every test shares the one library instance from Get, so SetUp resets the fake's script and
// TearDown closes the detector. This keeps one test's device state from reaching the next.
class Kx60Dll : public testing::Test {
 protected:
  void SetUp() override {
    // Overwrites the variable before every test, which undoes any other path a test set.
    setenv("ZV_FTD2XX_PATH", ZV_FAKE_FTD2XX_DIR, 1);
    // Stops the test before calling through a null pointer when the fake's export was not bound.
    ASSERT_NE(lib.FakeReset, nullptr);
    lib.FakeReset();
  }
  void TearDown() override {
    // Restores a successful close, so a test that scripted a failing one still ends with the
    // detector closed.
    lib.FakeSetCloseResult(FT_OK);
    lib.Close();
  }

  // Queues the chunks, one read each at most, and waits until the reader has parsed them all.
  void Serve(std::initializer_list<std::string> chunks) {
    for (const auto& chunk : chunks) lib.Queue(chunk);
    // Waits for the fake to report that all queued chunks were read. A fatal failure here leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(WaitUntil([&] { return lib.FakeDrained() == 1; }));
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    // Empties the message ring. strnlen bounds each text at the record size, so a full 50-byte
    // line without a zero is still read safely.
    while (lib.MessageReady()) {
      KX60_MessageDataType m;
      lib.GetMessageData(&m);
      texts.emplace_back(m.Text, strnlen(m.Text, sizeof(m.Text)));
    }
    return texts;
  }

  Kx60Library& lib = Kx60Library::Get();
};

// The results of the four opens in turn are 0, 0, 1 and 0. No D2XX library and a converter with
// another description both fail. The right description succeeds, and a second open while open
// changes nothing.
TEST_F(Kx60Dll, OpenFailsWithoutTheD2xxLibraryOrTheDetector) {
  setenv("ZV_FTD2XX_PATH", zvtest::MakeTempDir("no-d2xx").c_str(), 1);
  EXPECT_EQ(lib.Open(), 0);
  setenv("ZV_FTD2XX_PATH", ZV_FAKE_FTD2XX_DIR, 1);
  lib.FakeSetDescription("Some Other Converter A");
  EXPECT_EQ(lib.Open(), 0);
  // No device open was attempted for the wrong description, so the description is checked first.
  EXPECT_EQ(lib.FakeOpens(), 0);
  lib.FakeSetDescription("KX-60 Lightning Detector A");
  EXPECT_EQ(lib.Open(), 1);
  EXPECT_EQ(lib.Open(), 0) << "a second open changes nothing";
  EXPECT_EQ(lib.FakeOpens(), 1);
}

TEST_F(Kx60Dll, CutsFramesAndLinesOutOfAnyReads) {
  ASSERT_EQ(lib.Open(), 1);
  std::string split = MakeFrame(10);
  std::string two = MakeFrame(11) + MakeFrame(12);
  // These reads split one frame at bytes 700 and 2200, carry two frames in one read, and spoil a
  // frame with "X" where its "]" belongs. The last read has three lines: the middle one holds byte
  // 0xA0 and is dropped, so only the first and last arrive as messages.
  Serve({"garbage;;" + split.substr(0, 700), split.substr(700, 1500), split.substr(2200), two,
         "[" + MakePayload(13) + "X", "$GPS,ok\n:P\xA0x\n:next\n"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"$GPS,ok\n", ":next\n"}));
  std::vector<int> seen;
  KX60_CaptureDataType capture;
  while (lib.CaptureReady()) {
    lib.GetCaptureData(&capture);
    // MakePayload puts the seed itself in channel 1's first sample: (0 * 8 + seed) & 0xFFF.
    seen.push_back(capture.Channel1[0]);  // the seed
    ExpectCapture(capture, seen.back());
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 11, 12}));
  // An empty ring leaves the caller's record alone.
  std::memset(&capture, 0x5C, sizeof(capture));
  lib.GetCaptureData(&capture);
  EXPECT_EQ(capture.Channel1[0], 0x5C5C5C5C);
}

TEST_F(Kx60Dll, ReadsNoMoreThanItsBufferFromALongQueue) {
  ASSERT_EQ(lib.Open(), 1);
  std::string frames = MakeFrame(20) + MakeFrame(21) + MakeFrame(22);
  Serve({frames});
  // The fake records the largest read size asked for. The reader must ask for no more than 2048
  // bytes even when more is queued, and still return all three captures in order.
  EXPECT_LE(lib.FakeLargestRead(), 2048u);
  int count = 0;
  while (lib.CaptureReady()) {
    KX60_CaptureDataType capture;
    lib.GetCaptureData(&capture);
    ExpectCapture(capture, 20 + count++);
  }
  EXPECT_EQ(count, 3);
}

TEST_F(Kx60Dll, WritesEachCommandInOneWriteByteForByte) {
  // Before Open nothing may be written, and the call returns 0.
  EXPECT_EQ(lib.KeepAlive(), 0) << "closed: nothing is written";
  ASSERT_EQ(lib.Open(), 1);
  char cad[] = "CAD 12";
  EXPECT_EQ(lib.SetTriggerLevel(0), 1);
  EXPECT_EQ(lib.SetTriggerLevel(255), 1);
  EXPECT_EQ(lib.ForceTrigger(), 1);
  EXPECT_EQ(lib.KeepAlive(), 1);
  EXPECT_EQ(lib.RawDataOn(), 1);
  EXPECT_EQ(lib.RawDataOff(), 1);
  EXPECT_EQ(lib.Command(cad), 1);
  // Seven calls gave seven writes, each a complete command line. The trigger level appears in
  // decimal at both ends of the unsigned char range.
  EXPECT_EQ(lib.Written(), "SQ 0\nSQ 255\nFT\nKA\nRAW 1\nRAW 0\nCAD 12\n");
  EXPECT_EQ(lib.FakeWriteCalls(), 7);
}

TEST_F(Kx60Dll, CommandFailsOnAFailedOrShortWriteAndOnTextItCannotHold) {
  ASSERT_EQ(lib.Open(), 1);
  std::string longest(255, 'c');
  std::string tooLong(256, 'c');
  // 255 characters plus the line feed still fit; 256 and a null pointer are refused without any
  // write.
  EXPECT_EQ(lib.Command(longest.data()), 1);
  EXPECT_EQ(lib.Written(), longest + "\n");
  EXPECT_EQ(lib.Command(tooLong.data()), 0);
  EXPECT_EQ(lib.Command(nullptr), 0);
  EXPECT_EQ(lib.FakeWriteCalls(), 1);
  // The status says OK but only one of the three bytes of "KA\n" was written, which counts as a
  // failure.
  lib.FakeSetWriteResult(FT_OK, 1);
  EXPECT_EQ(lib.KeepAlive(), 0);
  lib.FakeSetWriteResult(FT_IO_ERROR, 0);
  EXPECT_EQ(lib.KeepAlive(), 0);
}

TEST_F(Kx60Dll, OpensAndClosesTwiceWithoutAStrayThread) {
  const int threadsBefore = kx60test::ThreadCount();
  EXPECT_EQ(lib.Close(), 0) << "not open";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(lib.Open(), 1);
    EXPECT_EQ(kx60test::ThreadCount(), threadsBefore + 1);
    // A frame and a line are left in the rings at close, so the checks below show that closing
    // empties them.
    Serve({MakeFrame(30 + round), "$queued\n"});
    EXPECT_EQ(lib.Close(), 1);
    EXPECT_EQ(lib.Close(), 0) << "a second close returns 0 at once";
    // The reader thread that Open started is gone once Close returns.
    EXPECT_EQ(kx60test::ThreadCount(), threadsBefore);
    EXPECT_EQ(lib.FakeIsOpen(), 0);
    EXPECT_FALSE(lib.CaptureReady()) << "records are discarded with the rings";
    EXPECT_FALSE(lib.MessageReady());
    EXPECT_EQ(lib.KeepAlive(), 0);
  }
  // Over both rounds, no D2XX call reached the fake while the device was closed.
  EXPECT_EQ(lib.FakeCallsWhileClosed(), 0) << "nothing touched the device after a close";
}

TEST_F(Kx60Dll, AFailedDeviceCloseStillEndsTheReaderAndCountsAsClosed) {
  const int threadsBefore = kx60test::ThreadCount();
  ASSERT_EQ(lib.Open(), 1);
  Serve({"$kept\n"});
  lib.FakeSetCloseResult(FT_IO_ERROR);
  // The failing device close makes Close return 0, yet the reader thread is still stopped.
  EXPECT_EQ(lib.Close(), 0);
  EXPECT_EQ(kx60test::ThreadCount(), threadsBefore);
  EXPECT_EQ(lib.Close(), 0);
  EXPECT_EQ(lib.KeepAlive(), 0);
  // A failed close keeps what was read before it, unlike a successful close.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"$kept\n"})) << "the rings stay until the next open";
}

}  // namespace
