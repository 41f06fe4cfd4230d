/*
 * Copies a capture record from one of three driver layouts into the analysis buffers, sample by
 * sample. Each copy first checks for a null record and a size below its layout's minimum, and
 * returns false before writing anything. Samples are read as little-endian 32-bit words through
 * Word, and StoreCaptureWord writes the same form back.
 */
#include "core/capture_copy.h"

#include <algorithm>

#include "core/detector_drivers.h"

namespace {

// Built byte by byte, so the result does not depend on host byte order or alignment: bytes 01 02
// 00 00 give 513.
int32_t Word(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

// The USB detector's 12-bit samples sit at mid-scale 2048; less 0x600 they centre on 512.
constexpr int32_t kUsbSampleOffset = 1536;
// Strictly above: a word of exactly 127 leaves the E-field clear.
constexpr int32_t kUsbEFieldThreshold = 127;

}  // namespace

// The inverse of Word: a stored negative value reads back unchanged.
void StoreCaptureWord(uint8_t* at, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}

bool CopyBoardDataRecord(const uint8_t* record, size_t size, WaveformBuffers& out) {
  if (record == nullptr || size < kBoardDataBytes) return false;
  for (int i = 0; i < kWaveformSamples; ++i) {
    out.ChannelA[i] = Word(record + 512 + 4 * i);
    out.ChannelB[i] = Word(record + 2560 + 4 * i);
    // The E-field byte is copied as it stands, not reduced to 0 or 1 as in the other two layouts.
    out.EField[i] = record[i];
  }
  return true;
}

bool CopyCaptureDataRecord(const uint8_t* record, size_t size, WaveformBuffers& out) {
  if (record == nullptr || size < kCaptureDataBytes) return false;
  for (int i = 0; i < kWaveformSamples; ++i) {
    out.ChannelA[i] = Word(record + 4096 + 4 * i);
    out.ChannelB[i] = Word(record + 2048 + 4 * i);
    out.EField[i] = Word(record + 4 * i) != 0 ? 1 : 0;
  }
  return true;
}

bool CopyUsbCaptureRecord(const uint8_t* record, size_t size, WaveformBuffers& out) {
  if (record == nullptr || size < kUsbCaptureBytes) return false;
  for (int i = 0; i < kWaveformSamples; ++i) {
    // In 64-bit: a corrupt word near INT32_MIN must not wrap when the offset is taken off.
    out.ChannelA[i] = static_cast<int32_t>(std::max<int64_t>(int64_t{Word(record + 2048 + 4 * i)} - kUsbSampleOffset, 0));
    out.ChannelB[i] = static_cast<int32_t>(std::max<int64_t>(int64_t{Word(record + 4 * i)} - kUsbSampleOffset, 0));
    out.EField[i] = Word(record + 4096 + 4 * i) > kUsbEFieldThreshold ? 1 : 0;
  }
  return true;
}
