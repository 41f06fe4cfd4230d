/*
 * Checks Kx60StreamParser, which cuts a raw byte stream into bracketed capture frames and text
 * lines and hands each record to a Kx60StreamSink, along with UnpackKx60Frame and Kx60RecordRing.
 * The Collected sink keeps every record it is handed. FeedInChunks splits a stream at a fixed
 * size, so the same stream can be fed with different read boundaries and the results compared.
 * Frames come from MakeFrame and MakePayload and are checked with ExpectCapture, all keyed by a
 * seed.
 */
#include "drivers/usb/kx60_stream_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drivers/usb/kx60_record_ring.h"
#include "tests/drivers/kx60_test_support.h"

namespace {

using kx60test::ExpectCapture;
using kx60test::MakeFrame;
using kx60test::MakePayload;

struct Collected : Kx60StreamSink {
  std::vector<std::string> messages;  // all 50 bytes of each record
  std::vector<KX60_CaptureDataType> captures;
  // Keeps all sizeof(m.Text) bytes, zero padding included, so the tests can see whether the parser
  // terminated and padded a line or left it unterminated.
  void OnMessage(const KX60_MessageDataType& m) override { messages.emplace_back(m.Text, sizeof(m.Text)); }
  void OnCapture(const KX60_CaptureDataType& c) override { captures.push_back(c); }
};

// The form a short line is expected to take in a record: its text followed by zeros up to
// kKx60MessageBytes.
std::string Record(const std::string& text) {
  std::string record = text;
  record.resize(kKx60MessageBytes, '\0');
  return record;
}

// The last piece takes whatever remains: a 10-byte stream fed in chunks of 3 goes in as 3, 3, 3
// and 1.
void FeedInChunks(Kx60StreamParser& parser, const std::string& stream, size_t chunk) {
  for (size_t at = 0; at < stream.size(); at += chunk) {
    size_t n = std::min(chunk, stream.size() - at);
    parser.Feed(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
  }
}

// A stream with everything the cutter must tell apart, and what it must yield whatever the chunking.
TEST(Kx60StreamParser, YieldsTheSameRecordsForAnyChunking) {
  // "junk:A,2\n" yields ":A,2\n", because a line starts only at its "$" or ":". "$bad\x80line\n"
  // holds a byte above 0x7F and is the one dropped line. The "[" + payload that is followed by "$"
  // instead of "]" is the one dropped frame, and its "after\n" never becomes a message.
  std::string stream = "noise\x01\xff" + MakeFrame(1) + MakeFrame(2) + "$WIST,1\n" + "junk:A,2\n" +
                       "$bad\x80line\n" + "[" + MakePayload(3) + "$" + "after\n" + MakeFrame(4) + "$tail\n";
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{2047}, size_t{2216}, stream.size()}) {
    SCOPED_TRACE(chunk);
    Collected out;
    Kx60StreamParser parser(out);
    FeedInChunks(parser, stream, chunk);
    ASSERT_EQ(out.captures.size(), 3u);
    ExpectCapture(out.captures[0], 1);
    ExpectCapture(out.captures[1], 2);
    ExpectCapture(out.captures[2], 4);
    // The spoilt frame's "$" does not start a line, and neither does the bad line's rest.
    EXPECT_EQ(out.messages, (std::vector<std::string>{Record("$WIST,1\n"), Record(":A,2\n"), Record("$tail\n")}));
    // The same counts for every chunk size show that dropping a record does not depend on where a
    // read ends.
    EXPECT_EQ(parser.counts().droppedFrames, 1u);
    EXPECT_EQ(parser.counts().droppedLines, 1u);
  }
}

// The four bytes of a sample are split as MakePayload packs them. In byte 0, the high nibble holds
// channel 2's top bits and the low nibble holds channel 1's. Byte 1 is channel 1's low byte, byte
// 2 is channel 3, and byte 3 is channel 2's low byte. Here 0x5A, 0x34 gives channel 1 = 0xA34 =
// 2612, channel 2 = 0x512 = 1298 and channel 3 = 0x80 = 128.
TEST(Kx60StreamParser, UnpacksTheGroupBitsIntoThreeChannels) {
  std::string payload(kKx60FramePayloadBytes, '\0');
  const char group[] = {0x5A, 0x34, static_cast<char>(0x80), 0x12};
  // Sample 7 begins at byte 28, because each sample takes four bytes.
  std::memcpy(payload.data() + 4 * 7, group, 4);
  KX60_CaptureDataType capture;
  // The 0xEE fill shows that unpacking writes every sample and the padding, setting the zero ones
  // to 0 instead of leaving them alone.
  std::memset(&capture, 0xEE, sizeof(capture));
  UnpackKx60Frame(reinterpret_cast<const uint8_t*>(payload.data()), &capture);
  EXPECT_EQ(capture.Channel1[7], 2612);
  EXPECT_EQ(capture.Channel2[7], 1298);
  EXPECT_EQ(capture.Channel3[7], 128);
  EXPECT_EQ(capture.Channel1[6], 0);
  EXPECT_EQ(capture.Padding[0], 0);
  EXPECT_EQ(capture.Padding[1], 0);
}

// A 49-byte line gets a terminating zero, a line of exactly 50 bytes gets none, and a 61-byte line
// is still delivered with only its first 50 bytes. The 5-byte chunks cut lines in the middle.
TEST(Kx60StreamParser, KeepsFiftyBytesOfALineAndTerminatesOnlyWhatFits) {
  std::string fits = "$" + std::string(47, 'x') + "\n";        // 49 bytes with the line feed
  std::string fillsIt = ":" + std::string(48, 'y') + "\n";     // 50 bytes: no room for the zero
  std::string longer = "$" + std::string(59, 'z') + "\n";
  Collected out;
  Kx60StreamParser parser(out);
  FeedInChunks(parser, fits + fillsIt + longer, 5);
  ASSERT_EQ(out.messages.size(), 3u);
  EXPECT_EQ(out.messages[0], fits + std::string(1, '\0'));
  EXPECT_EQ(out.messages[1], fillsIt);
  EXPECT_EQ(out.messages[2], longer.substr(0, 50));
}

// `longest` has kMaxLineBytes bytes before its line feed and is delivered, cut to 50 bytes.
// `tooLong` has one byte more and is dropped. The parser must then go back to looking for a start,
// so the "$ok\n" after it is still found.
TEST(Kx60StreamParser, DropsALineLongerThanItsBufferAndGoesBackToIdle) {
  const size_t most = Kx60StreamParser::kMaxLineBytes;
  std::string longest = "$" + std::string(most - 1, 'a') + "\n";
  std::string tooLong = "$" + std::string(most, 'b') + "\n";
  Collected out;
  Kx60StreamParser parser(out);
  FeedInChunks(parser, longest + tooLong + "$ok\n", 700);
  ASSERT_EQ(out.messages.size(), 2u);
  EXPECT_EQ(out.messages[0], longest.substr(0, 50));
  EXPECT_EQ(out.messages[1], Record("$ok\n"));
  EXPECT_EQ(parser.counts().droppedLines, 1u);
}

TEST(Kx60StreamParser, ResetForgetsAHalfReadFrame) {
  Collected out;
  Kx60StreamParser parser(out);
  std::string frame = MakeFrame(5);
  // Only the first 1000 bytes of the frame go in before Reset. Exactly one capture afterwards
  // shows that none of those bytes joined the full frame fed next.
  FeedInChunks(parser, frame.substr(0, 1000), 1000);
  parser.Reset();
  FeedInChunks(parser, frame, 999);
  ASSERT_EQ(out.captures.size(), 1u);
  ExpectCapture(out.captures[0], 5);
}

// Random bytes with real frames and lines mixed in: any chunking gives what one whole read gives.
TEST(Kx60StreamParser, RandomStreamsDoNotDependOnChunking) {
  // The fixed seed makes the stream and the chunk sizes the same on every run. A part is a frame,
  // a "$" line with a decimal number, or (in two cases out of four) up to 2999 random bytes.
  std::mt19937 rng(60);
  std::string stream;
  for (int part = 0; part < 200; ++part) {
    switch (rng() % 4) {
      case 0: stream += MakeFrame(part); break;
      case 1: stream += "$" + std::to_string(rng()) + "\n"; break;
      default:
        for (int k = rng() % 3000; k > 0; --k) stream += static_cast<char>(rng());
    }
  }
  Collected whole;
  Kx60StreamParser wholeParser(whole);
  FeedInChunks(wholeParser, stream, stream.size());
  Collected pieces;
  Kx60StreamParser piecesParser(pieces);
  for (size_t at = 0; at < stream.size();) {
    // Random piece sizes from 1 to 5000 bytes, so a piece can end anywhere inside a frame or a
    // line.
    size_t n = std::min<size_t>(1 + rng() % 5000, stream.size() - at);
    piecesParser.Feed(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
    at += n;
  }
  // Ensures that several frames survived among the random bytes, so the comparisons below are not
  // made on empty results.
  EXPECT_GT(whole.captures.size(), 5u);
  EXPECT_EQ(pieces.messages, whole.messages);
  ASSERT_EQ(pieces.captures.size(), whole.captures.size());
  for (size_t i = 0; i < whole.captures.size(); ++i) {
    // A byte-wise comparison, so padding and trailer bytes have to match too.
    EXPECT_EQ(std::memcmp(&pieces.captures[i], &whole.captures[i], sizeof(KX60_CaptureDataType)), 0);
  }
}

// The ring holds 1000 records. The 1001st push drops "$0", so the first pop gives "$1" and the
// last gives "$1000". A pop from an empty ring returns false and leaves `m` as the last record
// popped.
TEST(Kx60RecordRing, DropsTheOldestWhenFullAndLeavesTheCallerRecordWhenEmpty) {
  Kx60RecordRing<KX60_MessageDataType> ring;
  KX60_MessageDataType m{};
  for (int i = 0; i < 1001; ++i) {
    std::snprintf(m.Text, sizeof(m.Text), "$%d\n", i);
    ring.Push(m);
  }
  EXPECT_EQ(ring.Size(), 1000u);
  ASSERT_TRUE(ring.Pop(&m));
  EXPECT_STREQ(m.Text, "$1\n");
  for (int i = 2; i <= 1000; ++i) ASSERT_TRUE(ring.Pop(&m));
  EXPECT_STREQ(m.Text, "$1000\n");
  EXPECT_TRUE(ring.Empty());
  EXPECT_FALSE(ring.Pop(&m));
  EXPECT_STREQ(m.Text, "$1000\n");
}

}  // namespace
