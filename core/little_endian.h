/*
 * Stores a value of up to eight bytes at a buffer offset, lowest byte first, and reads it back.
 * The bits pass through a 64-bit integer by memcpy, so a double keeps its bit pattern rather than
 * being converted.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Explicit little-endian images of record fields, whatever the host order is.
template <typename T>
void PutLittleEndian(uint8_t* out, size_t offset, T value) {
  static_assert(sizeof(T) <= 8);
  uint64_t v = 0;
  std::memcpy(&v, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

template <typename T>
T GetLittleEndian(const uint8_t* in, size_t offset) {
  static_assert(sizeof(T) <= 8);
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(in[offset + i]) << (8 * i);
  T value;
  std::memcpy(&value, &v, sizeof(T));
  return value;
}
