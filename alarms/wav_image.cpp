#include "alarms/wav_image.h"

#include <cstring>

namespace {

// A "RIFX" file holds the same chunks as a "RIFF" file with every number big-endian.
uint32_t U32(const uint8_t* p, bool big) {
  return big ? static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                   static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3])
             : static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p, bool big) {
  return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint64_t U64(const uint8_t* p) {
  return U32(p, false) | uint64_t{U32(p + 4, false)} << 32;
}

constexpr size_t kRiffHeader = 12;  // "RIFF", "RIFX" or "RF64", size, "WAVE"
constexpr size_t kChunkHeader = 8;  // id, size
constexpr uint32_t kMinFormatBytes = 16;
constexpr size_t kBlockAlignAt = 12;  // in the format chunk: bytes per frame
// An RF64 file's "ds64" chunk holds the 64-bit sizes: RIFF size, data size, sample count, table length.
constexpr uint32_t kDs64Bytes = 28;
constexpr size_t kDs64DataSizeAt = 8;
// In an RF64 file a chunk size of all ones says "the size is in ds64".
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFFu;

}  // namespace

WavImageVerdict CheckWavImage(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return WavImageVerdict::Empty;
  if (size > kMaxWavBytes) return WavImageVerdict::TooLarge;
  if (size < kRiffHeader || std::memcmp(data + 8, "WAVE", 4) != 0) return WavImageVerdict::NotRiffWave;
  const bool big = std::memcmp(data, "RIFX", 4) == 0;
  const bool rf64 = std::memcmp(data, "RF64", 4) == 0;
  if (!big && !rf64 && std::memcmp(data, "RIFF", 4) != 0) return WavImageVerdict::NotRiffWave;
  // The RIFF size is not looked at: a streaming writer leaves a placeholder there, and RF64 puts all ones.
  bool format = false;
  uint32_t blockAlign = 0;
  bool ds64 = false;
  uint64_t ds64DataBytes = 0;
  uint64_t at = kRiffHeader;
  while (at + kChunkHeader <= size) {
    const uint8_t* chunk = data + at;
    uint64_t bytes = U32(chunk + 4, big);
    uint64_t body = at + kChunkHeader;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (bytes < kMinFormatBytes) return WavImageVerdict::BadFormat;
      if (body + kMinFormatBytes > size) return WavImageVerdict::Truncated;
      uint16_t channels = U16(data + body + 2, big);
      uint32_t rate = U32(data + body + 4, big);
      // The bits per sample may be 0 for compressed formats; the decoder judges those.
      if (channels == 0 || rate == 0) return WavImageVerdict::BadFormat;
      blockAlign = U16(data + body + kBlockAlignAt, big);
      format = true;
    } else if (rf64 && std::memcmp(chunk, "ds64", 4) == 0) {
      if (bytes < kDs64Bytes) return WavImageVerdict::NotRiffWave;
      if (body + kDs64Bytes > size) return WavImageVerdict::Truncated;
      ds64DataBytes = U64(data + body + kDs64DataSizeAt);
      ds64 = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return WavImageVerdict::NoFormat;
      if (rf64 && bytes == kSizeInDs64) {
        if (!ds64) return WavImageVerdict::NotRiffWave;
        bytes = ds64DataBytes;
      }
      if (bytes == 0) return WavImageVerdict::NoData;
      if (bytes <= size - body) return WavImageVerdict::Good;  // a ds64 size may be near 2^64: no sum
      // A writer to a pipe cannot go back to fill in the size and leaves a placeholder beyond any sound
      // accepted: the sound runs to the end of the file, in whole frames.
      if (bytes > kMaxWavBytes)
        return (size - body) / (blockAlign == 0 ? 1 : blockAlign) > 0 ? WavImageVerdict::Good
                                                                      : WavImageVerdict::NoData;
      // Within the limit, a data chunk that claims more than the file holds was cut off.
      return WavImageVerdict::Truncated;
    }
    at = body + bytes + (bytes & 1);  // chunks are padded to an even length
  }
  if (at != size) return WavImageVerdict::Truncated;  // a chunk header or body cut off
  return format ? WavImageVerdict::NoData : WavImageVerdict::NoFormat;
}

const char* WavImageVerdictText(WavImageVerdict v) {
  switch (v) {
    case WavImageVerdict::Good: return "good";
    case WavImageVerdict::Empty: return "empty";
    case WavImageVerdict::TooLarge: return "larger than 16 MB";
    case WavImageVerdict::NotRiffWave: return "no RIFF/WAVE header";
    case WavImageVerdict::NoFormat: return "no format chunk";
    case WavImageVerdict::BadFormat: return "bad format chunk";
    case WavImageVerdict::NoData: return "no sound data";
    case WavImageVerdict::Truncated: return "truncated";
  }
  return "";
}
