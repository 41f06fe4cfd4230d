#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

// Files as other software writes them, put together byte by byte from the published layouts, without
// any of our encoders: a test that reads them pins every offset, and a fault made the same way in our
// writer and our reader still shows.
namespace zvtest {

// Little-endian integers of 1, 2, 4 or 8 bytes, and IEEE doubles, at fixed offsets.
inline void PutBytes(std::string& b, size_t at, uint64_t v, int n) {
  if (b.size() < at + static_cast<size_t>(n)) b.resize(at + static_cast<size_t>(n), '\0');
  for (int i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
inline void PutDouble(std::string& b, size_t at, double v) { PutBytes(b, at, std::bit_cast<uint64_t>(v), 8); }
inline void PutText(std::string& b, size_t at, const char* text) {
  const size_t n = std::strlen(text);
  if (b.size() < at + n) b.resize(at + n, '\0');
  std::memcpy(b.data() + at, text, n);
}

// The strike record every day file holds, field by field, with every value different:
// bearings 245.5 / 246.25, 36001 s, 42 / 43 km, intracloud (1) positive (0), 36001234 ms, not saved,
// plot points 501..504, 4 July 2026 (month 7, day 4).
inline std::string ForeignStrikeRecord() {
  std::string r(64, '\0');
  PutDouble(r, 0, 245.5);
  PutDouble(r, 8, 246.25);
  PutBytes(r, 16, 36001, 4);
  PutBytes(r, 20, 42, 4);
  PutBytes(r, 24, 43, 4);
  PutBytes(r, 28, 1, 2);
  PutBytes(r, 30, 0, 2);
  PutBytes(r, 32, 36001234, 4);
  PutBytes(r, 40, 501, 4);
  PutBytes(r, 44, 502, 4);
  PutBytes(r, 48, 503, 4);
  PutBytes(r, 52, 504, 4);
  PutBytes(r, 56, 2026, 2);
  PutBytes(r, 58, 7, 2);
  PutBytes(r, 60, 4, 2);
  return r;
}

// A noise record at 36002 s on the same day.
inline std::string ForeignNoiseRecord() {
  std::string r(64, '\0');
  PutDouble(r, 0, -1.0);
  PutDouble(r, 8, -1.0);
  PutBytes(r, 16, 36002, 4);
  PutBytes(r, 20, static_cast<uint32_t>(-1), 4);
  PutBytes(r, 24, static_cast<uint32_t>(-1), 4);
  PutBytes(r, 28, 0xFFFF, 2);
  PutBytes(r, 30, 0xFFFF, 2);
  PutBytes(r, 32, 36002000, 4);
  PutBytes(r, 56, 2026, 2);
  PutBytes(r, 58, 7, 2);
  PutBytes(r, 60, 4, 2);
  return r;
}

// The day file's 532 bytes before the records: the version text, the code 12 at 480, then the counters
// strikes 11, noises 12, close 13, +IC 14, +CG 15, -IC 16, -CG 17 and a zero word.
inline std::string ForeignDayHeader() {
  std::string h(532, '\0');
  PutText(h, 0, "Zarvane Archive File Version 1.2");
  PutBytes(h, 480, 12, 4);
  for (uint32_t i = 0; i < 7; ++i) PutBytes(h, 500 + 4 * i, 11 + i, 4);
  return h;
}

}  // namespace zvtest
