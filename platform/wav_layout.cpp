#include "platform/wav_layout.h"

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
constexpr size_t kDs64RiffSizeAt = 0;
constexpr size_t kDs64DataSizeAt = 8;
// In an RF64 file a chunk size of all ones says "the size is in ds64".
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFFu;

// True when the bytes from `at` to the end of the file are whole chunks, each named by four printable
// characters: then an empty data chunk is followed by other chunks, not by its own sound.
bool WholeChunksFollow(const uint8_t* data, size_t size, uint64_t at, bool big) {
  while (at + kChunkHeader <= size) {
    for (size_t i = 0; i < 4; ++i)
      if (data[at + i] < 0x20 || data[at + i] > 0x7E) return false;
    const uint64_t bytes = U32(data + at + 4, big);
    at += kChunkHeader + bytes + (bytes & 1);
  }
  return at == size;
}

}  // namespace

WavImageVerdict ReadWavLayout(const uint8_t* data, size_t size, WavSoundSpan& sound) {
  if (data == nullptr || size == 0) return WavImageVerdict::Empty;
  if (size < kRiffHeader || std::memcmp(data + 8, "WAVE", 4) != 0) return WavImageVerdict::NotRiffWave;
  const bool big = std::memcmp(data, "RIFX", 4) == 0;
  const bool rf64 = std::memcmp(data, "RF64", 4) == 0;
  if (!big && !rf64 && std::memcmp(data, "RIFF", 4) != 0) return WavImageVerdict::NotRiffWave;
  // The RIFF size is not looked at: a streaming writer leaves a placeholder there, and RF64 puts all ones.
  bool format = false;
  uint32_t blockAlign = 0;
  bool ds64 = false;
  uint64_t ds64RiffBytes = 0;
  uint64_t ds64DataBytes = 0;
  uint64_t ds64DataAt = 0;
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
      ds64RiffBytes = U64(data + body + kDs64RiffSizeAt);
      ds64DataAt = body + kDs64DataSizeAt;
      ds64DataBytes = U64(data + ds64DataAt);
      ds64 = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return WavImageVerdict::NoFormat;
      WavSoundSpan span;
      span.at = body;
      span.bigEndian = big;
      span.sizeFieldAt = at + 4;
      // A writer leaves a size of 0 in the data chunk itself, or in a "ds64" chunk it never came back to
      // (its RIFF size 0 as well); a ds64 that was filled in means what it says.
      bool zeroIsPlaceholder = true;
      if (rf64 && bytes == kSizeInDs64) {
        if (!ds64) return WavImageVerdict::NotRiffWave;
        bytes = ds64DataBytes;
        zeroIsPlaceholder = ds64RiffBytes == 0;
      }
      if (rf64 && ds64) {  // where the decoder takes the size from
        span.sizeFieldAt = ds64DataAt;
        span.sizeFieldBytes = 8;
      }
      const uint64_t rest = size - body;  // a ds64 size may be near 2^64: compared, never summed
      // A writer to a pipe cannot go back to fill in the size: it leaves 0 in the file's last chunk, or a
      // size beyond any sound accepted. The sound then runs to the end of the file, in whole frames.
      span.streamed = bytes == 0 ? zeroIsPlaceholder && !WholeChunksFollow(data, size, body, big)
                                 : bytes > rest && bytes > kMaxWavBytes;
      if (span.streamed) {
        const uint64_t frame = blockAlign == 0 ? 1 : blockAlign;
        span.bytes = rest / frame * frame;
      } else {
        // Within the limit, a data chunk that claims more than the file holds was cut off.
        if (bytes > rest) return WavImageVerdict::Truncated;
        span.bytes = bytes;
      }
      if (span.bytes == 0) return WavImageVerdict::NoData;
      sound = span;
      return WavImageVerdict::Good;
    }
    at = body + bytes + (bytes & 1);  // chunks are padded to an even length
  }
  if (at != size) return WavImageVerdict::Truncated;  // a chunk header or body cut off
  return format ? WavImageVerdict::NoData : WavImageVerdict::NoFormat;
}
