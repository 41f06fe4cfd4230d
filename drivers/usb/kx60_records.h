#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Records that cross the KX60_DLL boundary. The main program includes this header too, so the
// layouts are fixed here once: little-endian, packed, sizes and offsets checked.

constexpr int kKx60SamplesPerChannel = 512;
constexpr int kKx60TrailerBytes = 166;
constexpr int kKx60MessageBytes = 50;
// A capture frame on the wire: "[" + 512 groups of 4 bytes + the trailer + "]".
constexpr int kKx60FramePayloadBytes = kKx60SamplesPerChannel * 4 + kKx60TrailerBytes;  // 2214
constexpr uint8_t kKx60FrameOpen = '[';
constexpr uint8_t kKx60FrameClose = ']';

#pragma pack(push, 1)

// One unpacked capture frame. 6312 bytes.
struct KX60_CaptureDataType {
  int32_t Channel1[kKx60SamplesPerChannel];  // 12-bit, 0..4095
  int32_t Channel2[kKx60SamplesPerChannel];  // 12-bit, 0..4095
  int32_t Channel3[kKx60SamplesPerChannel];  // electric field, 8-bit, 0..255
  uint8_t TimeStamp[kKx60TrailerBytes];      // frame payload bytes 2048..2213 as received
  uint8_t Padding[2];
};

// One text line from the detector, "$..." or ":...", with its line feed and a zero byte when it
// fits; a longer line is cut to 50 bytes without terminator.
struct KX60_MessageDataType {
  char Text[kKx60MessageBytes];
};

// One receiver channel of the GPS time stamp.
struct KX60_ChannelInfo {
  uint8_t SatelliteId;
  uint8_t TrackMode;
  uint8_t SignalStrength;
  uint8_t Padding;
  uint16_t Status;
};

// The decoded GPS time-stamp trailer of a capture. 120 bytes. T[j] below is trailer byte j.
struct KX60_tTIMESTAMPINFO {
  uint8_t HeaderChecksumOk;  // 1 when T[0..8] sum to T[9] modulo 256
  uint8_t Padding1[3];
  uint32_t HeaderLong2;      // T[5..8], little-endian
  uint32_t HeaderLong1;      // T[1..4], little-endian
  uint8_t HeaderByte0;       // T[0]
  uint8_t DataChecksumOk;    // 1 when T[12..160] xor to T[161]
  uint8_t Month;             // T[14]
  uint8_t Day;               // T[15]
  uint16_t Year;             // T[16..17], big-endian on the wire
  uint8_t Hours;             // T[18]
  uint8_t Minutes;           // T[19]
  uint8_t Seconds;           // T[20]
  uint8_t Padding2[3];
  uint32_t Latitude;         // magnitude of the signed T[25..28]
  uint32_t Longitude;        // magnitude of the signed T[29..32]
  char LatitudeHemisphere;   // 'N' or 'S'
  char LongitudeHemisphere;  // 'E' or 'W'
  uint8_t Padding3[2];
  int32_t Height;            // T[33..36], big-endian on the wire
  uint16_t ReceiverWord;     // T[63..64], big-endian on the wire
  uint8_t VisibleSatellites; // T[65]
  uint8_t TrackedSatellites; // T[66]
  KX60_ChannelInfo Channels[12];  // channel k from T[67 + 6k ..]
  uint16_t ReceiverStatus;   // T[139..140], big-endian on the wire
  uint16_t TrailerWord;      // T[164..165], big-endian on the wire
};

#pragma pack(pop)

static_assert(sizeof(KX60_CaptureDataType) == 6312);
static_assert(std::is_trivially_copyable_v<KX60_CaptureDataType>);
static_assert(offsetof(KX60_CaptureDataType, Channel1) == 0);
static_assert(offsetof(KX60_CaptureDataType, Channel2) == 2048);
static_assert(offsetof(KX60_CaptureDataType, Channel3) == 4096);
static_assert(offsetof(KX60_CaptureDataType, TimeStamp) == 6144);
static_assert(offsetof(KX60_CaptureDataType, Padding) == 6310);

static_assert(sizeof(KX60_MessageDataType) == 50);
static_assert(std::is_trivially_copyable_v<KX60_MessageDataType>);
static_assert(offsetof(KX60_MessageDataType, Text) == 0);

static_assert(sizeof(KX60_ChannelInfo) == 6);
static_assert(offsetof(KX60_ChannelInfo, SatelliteId) == 0);
static_assert(offsetof(KX60_ChannelInfo, TrackMode) == 1);
static_assert(offsetof(KX60_ChannelInfo, SignalStrength) == 2);
static_assert(offsetof(KX60_ChannelInfo, Padding) == 3);
static_assert(offsetof(KX60_ChannelInfo, Status) == 4);

static_assert(sizeof(KX60_tTIMESTAMPINFO) == 120);
static_assert(std::is_trivially_copyable_v<KX60_tTIMESTAMPINFO>);
static_assert(offsetof(KX60_tTIMESTAMPINFO, HeaderChecksumOk) == 0);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Padding1) == 1);
static_assert(offsetof(KX60_tTIMESTAMPINFO, HeaderLong2) == 4);
static_assert(offsetof(KX60_tTIMESTAMPINFO, HeaderLong1) == 8);
static_assert(offsetof(KX60_tTIMESTAMPINFO, HeaderByte0) == 12);
static_assert(offsetof(KX60_tTIMESTAMPINFO, DataChecksumOk) == 13);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Month) == 14);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Day) == 15);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Year) == 16);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Hours) == 18);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Minutes) == 19);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Seconds) == 20);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Padding2) == 21);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Latitude) == 24);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Longitude) == 28);
static_assert(offsetof(KX60_tTIMESTAMPINFO, LatitudeHemisphere) == 32);
static_assert(offsetof(KX60_tTIMESTAMPINFO, LongitudeHemisphere) == 33);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Padding3) == 34);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Height) == 36);
static_assert(offsetof(KX60_tTIMESTAMPINFO, ReceiverWord) == 40);
static_assert(offsetof(KX60_tTIMESTAMPINFO, VisibleSatellites) == 42);
static_assert(offsetof(KX60_tTIMESTAMPINFO, TrackedSatellites) == 43);
static_assert(offsetof(KX60_tTIMESTAMPINFO, Channels) == 44);
static_assert(offsetof(KX60_tTIMESTAMPINFO, ReceiverStatus) == 116);
static_assert(offsetof(KX60_tTIMESTAMPINFO, TrailerWord) == 118);
