#pragma once
#include <cstddef>
#include <cstdint>

// The checks a WAV file passes before it may replace a sound slot. Pure over the bytes, so that a
// fuzzer can drive it; the decoder's own check comes after it.
enum class WavImageVerdict { Good, Empty, TooLarge, NotRiffWave, NoFormat, BadFormat, NoData, Truncated };

inline constexpr uint64_t kMaxWavBytes = 16u * 1024u * 1024u;

WavImageVerdict CheckWavImage(const uint8_t* data, size_t size);
const char* WavImageVerdictText(WavImageVerdict v);
