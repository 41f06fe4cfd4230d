// The time-stamp decoder, called through the library's export on capture records.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/drivers/kx60_test_support.h"

namespace {

using kx60test::Kx60Library;

// A trailer with distinct values in every decoded field and both checksums right.
struct Trailer {
  // Raw trailer bytes as they appear in a capture's TimeStamp.
  uint8_t t[kKx60TrailerBytes] = {};

  Trailer() {
    // Each byte starts out different (j * 3 + 1), so a field decoded from the wrong offset shows
    // up.
    for (int j = 0; j < kKx60TrailerBytes; ++j) t[j] = static_cast<uint8_t>(j * 3 + 1);
    // The year is stored big-endian: 0x07, 0xD9 is 0x07D9 = 2009.
    const uint8_t date[] = {12, 31, 0x07, 0xD9, 23, 59, 58};  // month, day, year, h, m, s
    std::memcpy(t + 14, date, sizeof(date));
    Seal();
  }
  // The header checksum t[9] is the byte sum of t[0..8] modulo 256. The data checksum t[161] is
  // the XOR of t[12..160]. Seal must be called again after any covered byte changes, or the
  // decoder reports a broken checksum.
  void Seal() {
    uint8_t sum = 0;
    for (int j = 0; j <= 8; ++j) sum = static_cast<uint8_t>(sum + t[j]);
    t[9] = sum;
    uint8_t x = 0;
    for (int j = 12; j <= 160; ++j) x ^= t[j];
    t[161] = x;
  }
  // Writes v big-endian at t[at..at+3]. For example, 0x7FFFFFFF at 25 gives 7F FF FF FF.
  void Put32(int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) t[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  }
  // Copies the trailer into an otherwise zeroed capture and decodes it through the library's
  // export.
  KX60_tTIMESTAMPINFO Decode() const {
    KX60_CaptureDataType capture{};
    std::memcpy(capture.TimeStamp, t, sizeof(t));
    return Kx60Library::Get().ExtractGZ48Data(&capture);
  }
};

// Latitude (at 25) is the largest positive value. Longitude (at 29) is -123456, which decodes as
// magnitude 123456 with hemisphere 'W'. Height (at 33) stays a signed -250. The Put32 calls change
// covered bytes, so Seal runs again afterwards.
TEST(Kx60TimeStamp, DecodesEveryFieldOfAValidTrailer) {
  Trailer tr;
  tr.Put32(25, 0x7FFFFFFF);
  tr.Put32(29, static_cast<uint32_t>(-123456));
  tr.Put32(33, static_cast<uint32_t>(-250));
  tr.Seal();
  const uint8_t* t = tr.t;
  KX60_tTIMESTAMPINFO info = tr.Decode();
  EXPECT_EQ(info.HeaderChecksumOk, 1);
  EXPECT_EQ(info.DataChecksumOk, 1);
  EXPECT_EQ(info.HeaderByte0, t[0]);
  // The header longs are little-endian, unlike the big-endian coordinates.
  EXPECT_EQ(info.HeaderLong1, t[1] | t[2] << 8 | t[3] << 16 | uint32_t{t[4]} << 24);
  EXPECT_EQ(info.HeaderLong2, t[5] | t[6] << 8 | t[7] << 16 | uint32_t{t[8]} << 24);
  EXPECT_EQ(info.Month, 12);
  EXPECT_EQ(info.Day, 31);
  EXPECT_EQ(info.Year, 2009);
  EXPECT_EQ(info.Hours, 23);
  EXPECT_EQ(info.Minutes, 59);
  EXPECT_EQ(info.Seconds, 58);
  EXPECT_EQ(info.Latitude, 0x7FFFFFFFu);
  EXPECT_EQ(info.LatitudeHemisphere, 'N');
  EXPECT_EQ(info.Longitude, 123456u);
  EXPECT_EQ(info.LongitudeHemisphere, 'W');
  EXPECT_EQ(info.Height, -250);
  EXPECT_EQ(info.ReceiverWord, t[63] << 8 | t[64]);
  EXPECT_EQ(info.VisibleSatellites, t[65]);
  EXPECT_EQ(info.TrackedSatellites, t[66]);
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const KX60_ChannelInfo& c = info.Channels[k];
    EXPECT_EQ(c.SatelliteId, t[67 + 6 * k]);
    EXPECT_EQ(c.TrackMode, t[68 + 6 * k]);
    EXPECT_EQ(c.SignalStrength, t[69 + 6 * k]);
    EXPECT_EQ(c.Padding, 0);
    EXPECT_EQ(c.Status, t[71 + 6 * k] << 8 | t[72 + 6 * k]);
  }
  EXPECT_EQ(info.ReceiverStatus, t[139] << 8 | t[140]);
  EXPECT_EQ(info.TrailerWord, t[164] << 8 | t[165]);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&info);
  // Offsets of padding bytes in the decoded struct. The decoder must leave them zero.
  for (int pad : {1, 2, 3, 21, 22, 23, 34, 35}) EXPECT_EQ(raw[pad], 0) << pad;
}

// With t[0..8] all 1, the header sum is 9. Setting t[9] to 8 breaks only the header flag, and
// flipping bit 0x40 of t[161] breaks only the data flag. In both cases the fields still decode
// exactly as from the good trailer.
TEST(Kx60TimeStamp, FlagsEachBrokenChecksumAndDecodesAllTheSame) {
  Trailer tr;
  for (int j = 0; j <= 8; ++j) tr.t[j] = 1;
  tr.Seal();
  EXPECT_EQ(tr.t[9], 9);
  KX60_tTIMESTAMPINFO good = tr.Decode();
  EXPECT_EQ(good.HeaderChecksumOk, 1);
  tr.t[9] = 8;
  KX60_tTIMESTAMPINFO badHeader = tr.Decode();
  EXPECT_EQ(badHeader.HeaderChecksumOk, 0);
  EXPECT_EQ(badHeader.DataChecksumOk, 1);
  tr.t[9] = 9;
  tr.t[161] ^= 0x40;
  KX60_tTIMESTAMPINFO badData = tr.Decode();
  EXPECT_EQ(badData.HeaderChecksumOk, 1);
  EXPECT_EQ(badData.DataChecksumOk, 0);
  EXPECT_EQ(badData.Year, good.Year);
  // Compares the 96 bytes from Latitude onward in one go.
  EXPECT_EQ(std::memcmp(&badData.Latitude, &good.Latitude, 120 - 24), 0);
}

// The wire value is read as a two's-complement number: the magnitude is its absolute value and the
// sign picks the hemisphere. 0xFFFFFFFE is -2, so magnitude 2 with 'S' and 'W'. Zero counts as
// positive. 0x80000000 keeps magnitude 0x80000000, the one magnitude a signed 32-bit value cannot
// hold.
TEST(Kx60TimeStamp, CoordinateMagnitudesCoverTheWholeSignedRange) {
  struct Case {
    uint32_t wire;
    uint32_t magnitude;
    bool negative;
  };
  for (Case c : {Case{0xFFFFFFFE, 2, true}, Case{0x00000002, 2, false}, Case{0x00000000, 0, false},
                 Case{0x80000000, 0x80000000u, true}, Case{0x7FFFFFFF, 0x7FFFFFFFu, false}}) {
    SCOPED_TRACE(c.wire);
    Trailer tr;
    tr.Put32(25, c.wire);
    tr.Put32(29, c.wire);
    KX60_tTIMESTAMPINFO info = tr.Decode();
    EXPECT_EQ(info.Latitude, c.magnitude);
    EXPECT_EQ(info.Longitude, c.magnitude);
    EXPECT_EQ(info.LatitudeHemisphere, c.negative ? 'S' : 'N');
    EXPECT_EQ(info.LongitudeHemisphere, c.negative ? 'W' : 'E');
  }
}

// Bytes 10, 11, 162 and 163 lie outside both checksums and belong to no field, so changing them
// changes nothing. Each byte in dataOnly is covered by the data checksum but belongs to no field,
// so changing it may only clear DataChecksumOk.
TEST(Kx60TimeStamp, UnusedBytesChangeNothingAndCoveredOnesOnlyTheDataFlag) {
  Trailer tr;
  const KX60_tTIMESTAMPINFO base = tr.Decode();
  auto differs = [&](int j) {
    Trailer changed = tr;
    changed.t[j] ^= 0x5A;
    KX60_tTIMESTAMPINFO info = changed.Decode();
    KX60_tTIMESTAMPINFO expected = base;
    return std::memcmp(&info, &expected, sizeof(info)) != 0;
  };
  for (int j : {10, 11, 162, 163}) EXPECT_FALSE(differs(j)) << j;
  std::vector<int> dataOnly = {12, 13};
  for (int j = 21; j <= 24; ++j) dataOnly.push_back(j);
  for (int j = 37; j <= 62; ++j) dataOnly.push_back(j);
  // In each channel's six bytes, this is the byte between SignalStrength and the two Status bytes.
  for (int k = 0; k < 12; ++k) dataOnly.push_back(70 + 6 * k);
  for (int j = 141; j <= 160; ++j) dataOnly.push_back(j);
  for (int j : dataOnly) {
    Trailer changed = tr;
    changed.t[j] ^= 0x5A;
    KX60_tTIMESTAMPINFO info = changed.Decode();
    EXPECT_EQ(info.DataChecksumOk, 0) << j;
    // Sets the flag back so that the rest of the struct can be compared whole.
    info.DataChecksumOk = 1;
    EXPECT_EQ(std::memcmp(&info, &base, sizeof(info)), 0) << j;
  }
}

}  // namespace
