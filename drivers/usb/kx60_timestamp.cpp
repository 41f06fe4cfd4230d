/*
 * Decodes the 166-byte trailer at fixed offsets. The two checksums come first. The header words
 * are then read little-endian and the GPS fields big-endian through the helpers below.
 */
#include "drivers/usb/kx60_timestamp.h"

#include <cstdlib>

namespace {

// Bytes 01 02 give 258.
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Magnitude of a signed coordinate, taken in 64 bits so that INT32_MIN has one.
uint32_t Magnitude(int32_t value) { return static_cast<uint32_t>(std::llabs(int64_t{value})); }

}  // namespace

KX60_tTIMESTAMPINFO DecodeKx60TimeStamp(const uint8_t* t) {
  KX60_tTIMESTAMPINFO info{};

  uint8_t headerSum = 0;
  // The uint8_t wraps the sum, so nine bytes of 0x80 total 0x80 and match a T[9] of 0x80.
  for (int j = 0; j <= 8; ++j) headerSum = static_cast<uint8_t>(headerSum + t[j]);
  info.HeaderChecksumOk = headerSum == t[9] ? 1 : 0;
  uint8_t dataXor = 0;
  // XOR over the 149 bytes from T[12] to T[160].
  for (int j = 12; j <= 160; ++j) dataXor ^= t[j];
  info.DataChecksumOk = dataXor == t[161] ? 1 : 0;

  info.HeaderLong2 = LittleEndian32(t + 5);
  info.HeaderLong1 = LittleEndian32(t + 1);
  info.HeaderByte0 = t[0];
  info.Month = t[14];
  info.Day = t[15];
  info.Year = BigEndian16(t + 16);
  info.Hours = t[18];
  info.Minutes = t[19];
  info.Seconds = t[20];

  // Coordinates are signed on the wire: bytes FF FF FF FE read as -2, which gives a magnitude of 2
  // and the hemisphere 'S' or 'W'.
  int32_t latitude = static_cast<int32_t>(BigEndian32(t + 25));
  int32_t longitude = static_cast<int32_t>(BigEndian32(t + 29));
  info.Latitude = Magnitude(latitude);
  info.Longitude = Magnitude(longitude);
  info.LatitudeHemisphere = latitude < 0 ? 'S' : 'N';
  info.LongitudeHemisphere = longitude < 0 ? 'W' : 'E';

  info.Height = static_cast<int32_t>(BigEndian32(t + 33));
  info.ReceiverWord = BigEndian16(t + 63);
  info.VisibleSatellites = t[65];
  info.TrackedSatellites = t[66];
  for (int k = 0; k < 12; ++k) {
    // Each channel takes six bytes, so channel 11 starts at T[133] and the last one ends at
    // T[138], just before ReceiverStatus.
    const uint8_t* c = t + 67 + 6 * k;
    info.Channels[k].SatelliteId = c[0];
    info.Channels[k].TrackMode = c[1];
    info.Channels[k].SignalStrength = c[2];
    info.Channels[k].Status = BigEndian16(c + 4);  // c[3] is not used
  }
  info.ReceiverStatus = BigEndian16(t + 139);
  info.TrailerWord = BigEndian16(t + 164);
  return info;
}
