#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wav_layout.h"

// The checks a WAV file passes before it may replace a sound slot. Pure over the bytes, so that a
// fuzzer can drive it; the decoder's own check comes after it.
WavImageVerdict CheckWavImage(const uint8_t* data, size_t size);
const char* WavImageVerdictText(WavImageVerdict v);
