/*
 * Turns one 2048-byte network block into a capture record: each word's low byte is a sample and
 * bit 8 of the channel 1 words is the E-field flag.
 */
#include "drivers/pci/brivex_block.h"

bool UnpackBrivexBlock(const uint8_t* bytes, size_t size, Brivex_BoardData& out) {
  if (!bytes || size != kBrivexBlockSize) return false;
  for (int i = 0; i < 512; ++i) {
    const uint8_t* w1 = bytes + 2 * i;
    const uint8_t* w2 = bytes + 2 * (512 + i);
    out.Channel1[i] = w1[0];
    // The word is little-endian, so w1[0] is its low byte; the bytes 0x7F, 0x01 give sample 127
    // with flag 1.
    out.EField[i] = w1[1] & 0x01;  // bit 8 of the word
    out.Channel2[i] = w2[0];
  }
  return true;
}
