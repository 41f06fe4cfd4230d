#pragma once
#include <cstddef>
#include <cstdint>

// WAV files at the byte level, for the sound slots' checks and the player's decoder alike: where the sound
// lies, as the headers state it or as a writer that could not go back to fill in its sizes left it. Pure
// over bytes, so that a fuzzer can drive it.
enum class WavImageVerdict { Good, Empty, TooLarge, NotRiffWave, NoFormat, BadFormat, NoData, Truncated };

// The largest sound file the program takes; a stated size beyond it is a writer's placeholder.
inline constexpr uint64_t kMaxWavBytes = 16u * 1024u * 1024u;

struct WavSoundSpan {
  uint64_t at = 0;     // the first byte of the sound
  uint64_t bytes = 0;  // its length: as stated, or to the end of the file in whole frames
  // The stated size was a placeholder. The decoder is then handed `bytes` in place of the size it reads,
  // at `sizeFieldAt` (the data chunk's own size, or the RF64 "ds64" chunk's data size).
  bool streamed = false;
  uint64_t sizeFieldAt = 0;
  int sizeFieldBytes = 4;
  bool bigEndian = false;
};

// Walks the chunks of a "RIFF", "RIFX" or "RF64" file to its sound. Good and the span, or why not.
WavImageVerdict ReadWavLayout(const uint8_t* data, size_t size, WavSoundSpan& sound);
