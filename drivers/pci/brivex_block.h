#pragma once
#include <cstddef>
#include <cstdint>

#include "drivers/pci/brivex_records.h"

// A network block: 1024 little-endian words, channel 1 and the E-field in words 0..511, channel 2 in
// words 512..1023.
constexpr size_t kBrivexBlockSize = 2048;

// Unpacks one block into a capture record. false (record unchanged) when size is not one block.
bool UnpackBrivexBlock(const uint8_t* bytes, size_t size, Brivex_BoardData& out);
