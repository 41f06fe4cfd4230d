// The sound slots loaded from files made here: what replaces a slot, what leaves it as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "alarms/wav_image.h"
#include "tests/alarms/sound_fixture.h"
#include "tests/support/log_lines.h"

using zvtest::SoundHarness;

namespace {

// Each case pairs a whole byte image with the verdict CheckWavImage must give it. The bad variants
// patch MakeWav's 44-byte layout in place: bytes 0 to 3 hold the "RIFF" or "RIFX" name, 16 to 19
// the format chunk's size, and 24 to 27 the sample rate.
TEST(WavImageCheck, VerdictsOverBytes) {
  std::string good = zvtest::MakeWav(10);
  // The first 36 bytes are the RIFF header and the whole format chunk, stopping just before the
  // "data" tag, so no data chunk is present.
  std::string noData = good.substr(0, 36);
  // MakeWav(10) holds 20 data bytes in a 64-byte file. Cutting 3 bytes leaves 61 bytes, so the
  // data chunk claims 20 bytes but holds only 17.
  std::string cutData = good.substr(0, good.size() - 3);
  std::string zeroRate = good;
  zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0;
  std::string hugeChunk = good;
  hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = '\xFF';  // fmt claims 4 GB
  const std::string rifx = zvtest::MakeWav(10, 8000, 2, 16, true);
  std::string rifxZeroRate = rifx;
  rifxZeroRate[24] = rifxZeroRate[25] = rifxZeroRate[26] = rifxZeroRate[27] = 0;
  std::string rifxLittleSizes = good;  // a RIFX name over little-endian numbers: the chunk sizes are absurd
  rifxLittleSizes[3] = 'X';
  std::string wrongName = good;
  // The name "RIFY" is neither of the two accepted headers.
  wrongName[3] = 'Y';
  // Eleven bytes end inside the "WAVE" tag and count as no header at all. Thirty bytes hold the
  // whole tag but stop inside the format chunk, so that image is Truncated instead.
  struct Case {
    std::string bytes;
    WavImageVerdict verdict;
  } cases[] = {
      {good, WavImageVerdict::Good},
      {"", WavImageVerdict::Empty},
      {"just some text, not a sound at all", WavImageVerdict::NotRiffWave},
      {good.substr(0, 11), WavImageVerdict::NotRiffWave},
      {noData, WavImageVerdict::NoData},
      {cutData, WavImageVerdict::Truncated},
      {good.substr(0, 30), WavImageVerdict::Truncated},
      {zeroRate, WavImageVerdict::BadFormat},
      {hugeChunk, WavImageVerdict::Truncated},
      {rifx, WavImageVerdict::Good},
      {rifx.substr(0, rifx.size() - 3), WavImageVerdict::Truncated},
      {rifxZeroRate, WavImageVerdict::BadFormat},
      {rifxLittleSizes, WavImageVerdict::Truncated},
      {wrongName, WavImageVerdict::NotRiffWave},
  };
  // The cases carry no name, so a failure prints the image's byte count to tell them apart.
  for (const Case& c : cases)
    EXPECT_EQ(CheckWavImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.verdict)
        << c.bytes.size() << " bytes";
  // The length passed is one past kMaxWavBytes while the buffer holds only good's 64 bytes. The
  // verdict must rest on the length alone, because reading any further would run off the string.
  EXPECT_EQ(CheckWavImage(reinterpret_cast<const uint8_t*>(good.data()), kMaxWavBytes + 1), WavImageVerdict::TooLarge);
}

// Writers to a pipe leave placeholders for the sizes; RF64 files keep theirs in "ds64". A placeholder
// beyond the 16 MB limit, or 0 in the file's last chunk, means "to the end of the file"; a size within the
// limit that runs past the end is a cut-off file, whatever the header's kind.
TEST(WavImageCheck, StreamedAndRf64Sizes) {
  using zvtest::WithSizes;
  // MakeWav(1000) is 2000 data bytes in a 2044-byte file, and the stereo file is 4000 data bytes
  // in 4044. The streamed cases below measure their placeholders against these sizes.
  const std::string mono = zvtest::MakeWav(1000);
  const std::string stereo = zvtest::MakeWav(1000, 8000, 2);
  // The limit as a 32-bit chunk size, for placeholders just above it and exactly at it.
  constexpr auto kLimit = static_cast<uint32_t>(kMaxWavBytes);
  const std::string rf64 = zvtest::MakeRf64Wav(1000);
  std::string rf64NoDs64 = rf64;
  // Twelve bytes in come the "ds64" tag, its size field and its 28-byte body, 36 bytes in all.
  // Removing them leaves RF64 with no place that gives the real sizes.
  rf64NoDs64.replace(12, 8 + 28, "");  // the data chunk's size still says "in ds64"
  std::string rf64ShortDs64 = rf64;
  // Byte 16 is the low byte of the ds64 size. A size of 20 is shorter than the 28 bytes that hold
  // the RIFF, data and frame counts plus the table count.
  rf64ShortDs64[16] = 20;
  std::string rf64Plain = zvtest::MakeWav(1000);  // RF64 whose data chunk states its size itself
  rf64Plain.replace(0, 4, "RF64");
  const std::string infoList("LIST\x0C\0\0\0INFOINAM\0\0\0\0", 20);  // a chunk list naming nothing
  std::string oddListFirst = mono;
  // The 22-byte list goes between the format chunk and the data chunk, so the reader must step
  // over its pad byte to reach "data".
  oddListFirst.insert(36, zvtest::OddInfoList());
  // Traced boundaries: 0x7FFFF000 and kLimit + 1 are beyond the limit and read as "to the end".
  // kLimit and 2002 are within it yet run past the 2000 bytes present, so they are Truncated.
  // stereo.substr(0, 47) leaves 3 data bytes, less than one 4-byte stereo frame, so it is NoData.
  struct Case {
    const char* name;
    std::string bytes;
    WavImageVerdict verdict;
  } cases[] = {
      {"all ones", WithSizes(mono, 0xFFFFFFFFu, 0xFFFFFFFFu), WavImageVerdict::Good},
      {"a speech writer's", WithSizes(mono, 0x7FFFF024u, 0x7FFFF000u), WavImageVerdict::Good},
      {"RIFF size right, data streamed", WithSizes(mono, static_cast<uint32_t>(mono.size() - 8), 0xFFFFFFFFu),
       WavImageVerdict::Good},
      {"a part frame at the end", WithSizes(stereo + "abc", 0xFFFFFFFFu, 0xFFFFFFFFu), WavImageVerdict::Good},
      {"less than a frame", WithSizes(stereo.substr(0, 47), 0xFFFFFFFFu, 0xFFFFFFFFu),
       WavImageVerdict::NoData},
      {"nothing after the header", WithSizes(mono.substr(0, 44), 0xFFFFFFFFu, 0xFFFFFFFFu),
       WavImageVerdict::NoData},
      {"one past the limit", WithSizes(mono, 0xFFFFFFFFu, kLimit + 1), WavImageVerdict::Good},
      {"at the limit, cut off", WithSizes(mono, 0xFFFFFFFFu, kLimit), WavImageVerdict::Truncated},
      {"RIFF streamed, data cut off", WithSizes(mono, 0xFFFFFFFFu, 2002), WavImageVerdict::Truncated},
      {"big-endian streamed", zvtest::MakeWav(1000, 8000, 1, 16, true).replace(40, 4, "\xFF\xFF\xFF\xFF"),
       WavImageVerdict::Good},
      {"RF64", rf64, WavImageVerdict::Good},
      {"RF64 stereo", zvtest::MakeRf64Wav(1000, 2), WavImageVerdict::Good},
      {"RF64, ds64 data cut off", zvtest::MakeRf64Wav(1000, 1, 2002), WavImageVerdict::Truncated},
      {"RF64, ds64 data streamed", zvtest::MakeRf64Wav(1000, 1, int64_t{1} << 40), WavImageVerdict::Good},
      {"RF64, ds64 data empty", zvtest::MakeRf64Wav(1000, 1, 0), WavImageVerdict::NoData},
      {"RF64 without ds64", rf64NoDs64, WavImageVerdict::NotRiffWave},
      {"RF64, ds64 too short", rf64ShortDs64, WavImageVerdict::NotRiffWave},
      {"RF64 cut in ds64", rf64.substr(0, 30), WavImageVerdict::Truncated},
      {"RF64, data size stated", rf64Plain, WavImageVerdict::Good},
      {"an odd chunk and its pad before the data", oddListFirst, WavImageVerdict::Good},
      // A writer to a pipe that leaves 0 for the size of the last chunk, or a ds64 never filled in.
      {"data size 0", WithSizes(mono, static_cast<uint32_t>(mono.size() - 8), 0), WavImageVerdict::Good},
      {"data size 0, a part frame at the end", WithSizes(stereo + "abc", 0xFFFFFFFFu, 0), WavImageVerdict::Good},
      {"data size 0, less than a frame", WithSizes(stereo.substr(0, 47), 0xFFFFFFFFu, 0), WavImageVerdict::NoData},
      {"data size 0, nothing after", WithSizes(mono.substr(0, 44), 36, 0), WavImageVerdict::NoData},
      {"data size 0, then a chunk", WithSizes(mono.substr(0, 44), 0xFFFFFFFFu, 0) + infoList, WavImageVerdict::NoData},
      {"data size 0, then an odd chunk and its pad", zvtest::EmptyWavThenOddList(), WavImageVerdict::NoData},
      {"big-endian data size 0", zvtest::MakeWav(1000, 8000, 1, 16, true).replace(40, 4, std::string(4, '\0')),
       WavImageVerdict::Good},
      {"RF64 from a pipe", zvtest::MakePipedRf64Wav(1000), WavImageVerdict::Good},
      {"RF64 from a pipe, no sound", zvtest::MakePipedRf64Wav(0), WavImageVerdict::NoData},
      {"RF64 from a pipe, then a chunk", zvtest::MakePipedRf64Wav(0) + infoList, WavImageVerdict::NoData},
  };
  // Unlike the first table, these cases carry names, which are printed on failure.
  for (const Case& c : cases)
    EXPECT_EQ(CheckWavImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.verdict)
        << c.name;
}

TEST(SoundSlots, GoodFileFillsTheSlotAndReloadReplacesIt) {
  SoundHarness h;
  std::string first = zvtest::MakeWav(100);
  ASSERT_TRUE(h.Load(0, h.WriteFile("a.wav", first)));
  // The slot holds a shared image, and keeping a copies the pointer, which keeps the first sound's
  // bytes alive across the reload.
  SoundImage a = h.state->Sound().WavSound[0];
  ASSERT_TRUE(a);
  EXPECT_EQ(std::string(a->begin(), a->end()), first);
  ASSERT_TRUE(h.Load(0, h.WriteFile("b.wav", zvtest::MakeWav(200))));
  SoundImage b = h.state->Sound().WavSound[0];
  // A reload installs a different image object instead of writing over the one already handed out.
  EXPECT_NE(a, b);
  EXPECT_EQ(std::string(a->begin(), a->end()), first);  // still whole for whoever holds it
  auto lines = h.LogLines();
  // Slot 0 appears in the log as the strike beep, followed by the path that was loaded.
  EXPECT_TRUE(zvtest::InOrder(lines, {"LoadWavToMem [strike beep]:" + (h.home / "b.wav").string()}));
  // The address line prints the new image's buffer in upper-case hex. Exactly one line must name
  // b's buffer, so the logged address is the one left in the slot.
  char address[64];
  std::snprintf(address, sizeof address, "LoadWavToMem memory address=0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(b->data())));
  EXPECT_EQ(zvtest::CountOf(lines, address), 1);
}

// Big-endian files and a file of exactly the 16 MB limit fill the slot whole; the decoder counts their
// frames.
TEST(SoundSlots, BigEndianAndLargestFilesFillTheSlot) {
  SoundHarness h;
  // These are 2-byte mono frames that fill the limit after the 44-byte header. With 16777216 bytes
  // that gives (16777216 - 44) / 2 = 8388586 frames, an even 16777172 data bytes and a file of
  // exactly the limit, as the next assertion checks.
  constexpr uint32_t kLimitFrames = static_cast<uint32_t>((kMaxWavBytes - 44) / 2);
  const struct {
    const char* name;
    std::string bytes;
    int64_t frames;
  } cases[] = {{"rifx.wav", zvtest::MakeWav(1000, 8000, 2, 16, true), 1000},
               {"limit.wav", zvtest::MakeWav(kLimitFrames), kLimitFrames}};
  ASSERT_EQ(cases[1].bytes.size(), kMaxWavBytes);
  for (const auto& c : cases) {
    EXPECT_EQ(CheckWavImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), WavImageVerdict::Good)
        << c.name;
    // Both files go to slot 3, so the second load replaces the first.
    ASSERT_TRUE(h.Load(3, h.WriteFile(c.name, c.bytes))) << c.name;
    SoundImage slot = h.state->Sound().WavSound[3];
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->size(), c.bytes.size()) << c.name;
    WavInfo info;
    // The frames are counted by decoding the slot's own bytes, not the file.
    ASSERT_TRUE(DecodeWavInfo(slot->data(), slot->size(), info)) << c.name;
    EXPECT_EQ(info.frames, c.frames) << c.name;
  }
}

// A speech synthesiser's or a converter's output to a pipe, and an RF64 file, fill a slot as they are,
// and the player's decoder plays the whole frames they hold.
TEST(SoundSlots, StreamedAndRf64FilesFillTheSlotAndPlayEveryFrame) {
  SoundHarness h;
  // On the "null" device the player runs to the end without a sound card, so LastFramesPlayed
  // counts every frame the decoder found.
  AlsaSoundPlayer player("null");
  // zero.wav's RIFF size is 8856, its real size less 8, with data size 0. zero_stereo.wav is 6045
  // bytes: 6000 of sound, a 44-byte header and one stray byte, too few to make a frame, so 1500
  // frames remain.
  const struct {
    const char* name;
    std::string bytes;
    int64_t frames;
  } cases[] = {
      {"piped.wav", zvtest::WithSizes(zvtest::MakeWav(3000), 0xFFFFFFFFu, 0xFFFFFFFFu), 3000},
      {"speech.wav", zvtest::WithSizes(zvtest::MakeWav(2500, 8000, 2) + "xyz", 0x7FFFF024u, 0x7FFFF000u),
       2500},
      {"rf64.wav", zvtest::MakeRf64Wav(2000, 2), 2000},
      {"zero.wav", zvtest::WithSizes(zvtest::MakeWav(4410, 11025), 8856, 0), 4410},
      {"zero_stereo.wav", zvtest::WithSizes(zvtest::MakeWav(1500, 8000, 2) + "a", 6036, 0), 1500},
      // Its 65536 bytes of sound need the upper bytes of the big-endian size the decoder is handed.
      {"zero_rifx.wav", zvtest::MakeWav(32768, 8000, 1, 16, true).replace(40, 4, std::string(4, '\0')), 32768},
      {"piped_rf64.wav", zvtest::MakePipedRf64Wav(4410), 4410},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(h.Load(2, h.WriteFile(c.name, c.bytes)));
    SoundImage slot = h.state->Sound().WavSound[2];
    ASSERT_TRUE(slot);
    // The slot holds the file byte for byte, so loading does not rewrite placeholders or ds64
    // sizes.
    EXPECT_EQ(std::string(slot->begin(), slot->end()), c.bytes);
    WavInfo info;
    ASSERT_TRUE(DecodeWavInfo(slot->data(), slot->size(), info));
    EXPECT_EQ(info.frames, c.frames);
    std::atomic<bool> stop{false};
    std::string error;
    // stop stays false throughout, so each sound must play to its end.
    EXPECT_EQ(player.Play(slot, {}, stop, error), PlayResult::Played) << error;
    EXPECT_EQ(player.LastFramesPlayed(), c.frames);
  }
  // Slot 2 logs as the close alarm. Seven files went into that slot, but this path appears in
  // exactly one load line.
  EXPECT_EQ(h.Count("LoadWavToMem [close alarm]:" + (h.home / "rf64.wav").string()), 1);
}

// Each failing load is checked against a slot filled beforehand by a good file.
TEST(SoundSlots, FailedLoadsLeaveThePreviousSound) {
  SoundHarness h;
  std::string good = zvtest::MakeWav(100);
  std::filesystem::path tooLarge = h.home / "huge.wav";
  zvtest::WriteFileBytes(tooLarge, good);
  std::filesystem::resize_file(tooLarge, kMaxWavBytes + 1);  // sparse: nothing is written
  struct Case {
    std::string path;
    std::string line;
  } cases[] = {
      {"", "LoadWavToMem nothing to load"},
      {(h.home / "missing.wav").string(), "LoadWavToMem can't load WAVE file"},
      {h.home.string(), "LoadWavToMem can't load WAVE file"},
      {h.WriteFile("empty.wav", "").string(), "LoadWavToMem bad size"},
      {h.WriteFile("notes.wav", "these are notes, not a sound").string(),
       "LoadWavToMem not a valid WAVE file: no RIFF/WAVE header"},
      {h.WriteFile("cut.wav", good.substr(0, good.size() - 40)).string(), "LoadWavToMem not a valid WAVE file: truncated"},
      {tooLarge.string(), "LoadWavToMem file too large (16777217 bytes, the limit is 16 MB)"},
      {h.WriteFile("list.wav", zvtest::EmptyWavThenOddList()).string(), "LoadWavToMem not a valid WAVE file: no sound data"},
  };
  // good is MakeWav(100), 244 bytes, so cut.wav keeps 204 bytes and its data chunk holds 160 of
  // the 200 it claims.
  ASSERT_TRUE(h.Load(4, h.WriteFile("cell.wav", good)));
  SoundImage before = h.state->Sound().WavSound[4];
  for (const Case& c : cases) {
    uint32_t ms = 0;
    // The log grows across cases, so counts are taken before each attempt. Each failure must add
    // exactly one of its own line and none of the success lines.
    int seen = h.Count(c.line);
    const int completed = h.CountPrefix("LoadWavToMem complete, wSz=");
    const int lengths = h.CountPrefix("Sound length ");
    EXPECT_FALSE(h.state->LoadWavToMem(4, c.path, ms)) << c.path;
    // Pointer equality: the slot still holds the very image it had, not a copy.
    EXPECT_EQ(h.state->Sound().WavSound[4], before) << c.path;
    EXPECT_EQ(h.Count(c.line), seen + 1) << c.line;
    // The size and length lines follow a load that worked only.
    EXPECT_EQ(h.CountPrefix("LoadWavToMem complete, wSz="), completed) << c.path;
    EXPECT_EQ(h.CountPrefix("Sound length "), lengths) << c.path;
  }
}

TEST(SoundSlots, LengthEstimateAndOtherSlotNumbers) {
  // An estimate straight from a byte count: 176555 gives 4000 ms and 0 gives 0.
  EXPECT_EQ(EstimatedSoundLengthMs(176555), 4000u);
  EXPECT_EQ(EstimatedSoundLengthMs(0), 0u);
  SoundHarness h;
  // 176511 frames of 8-bit mono make an odd data chunk, so MakeWav adds one pad byte after it.
  std::string wav = zvtest::MakeWav(176555 - 44, 8000, 1, 8);
  ASSERT_EQ(wav.size(), 176556u);  // the odd data chunk is padded
  uint32_t ms = 0;
  // Slot 7 takes no image, yet the load still reports success, sets the length and logs it.
  EXPECT_TRUE(h.state->LoadWavToMem(7, h.WriteFile("x.wav", wav).string(), ms));  // read, but no slot 7
  EXPECT_EQ(ms, 4000u);
  EXPECT_EQ(h.Count("Sound length 4000 ms"), 1);
  // The out-of-range slot is left empty.
  EXPECT_EQ(h.state->Sound().WavSound[7], nullptr);
}

}  // namespace
