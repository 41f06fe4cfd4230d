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

constexpr size_t kRiffHeader = 12;  // "RIFF" or "RIFX", size, "WAVE"
constexpr size_t kChunkHeader = 8;  // id, size
constexpr uint32_t kMinFormatBytes = 16;

}  // namespace

WavImageVerdict CheckWavImage(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return WavImageVerdict::Empty;
  if (size > kMaxWavBytes) return WavImageVerdict::TooLarge;
  if (size < kRiffHeader || std::memcmp(data + 8, "WAVE", 4) != 0) return WavImageVerdict::NotRiffWave;
  const bool big = std::memcmp(data, "RIFX", 4) == 0;
  if (!big && std::memcmp(data, "RIFF", 4) != 0) return WavImageVerdict::NotRiffWave;
  bool format = false;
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
      format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return WavImageVerdict::NoFormat;
      if (bytes == 0) return WavImageVerdict::NoData;
      // A data chunk that claims more than the file holds was cut off.
      return body + bytes > size ? WavImageVerdict::Truncated : WavImageVerdict::Good;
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
