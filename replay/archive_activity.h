#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "archive/archive_file.h"

// A whole day file binned for the activity graph: strikes per 100 s over the day, the first and last
// event, and the day's counters from the file. Pure over the bytes.
struct ArchiveActivity {
  static constexpr int kBins = 864;
  std::array<int32_t, kBins> bins{};
  int32_t maximum = 0;
  uint32_t firstEvent = 0;  // seconds of day; 0 = none
  uint32_t lastEvent = 0;
  int64_t records = 0;      // usable records read
  ArchiveCounters counters{};
};

// Where the graph draws bin i across a picture `width` pixels wide: 866 steps over the width less 24
// from x = 6, bin i at step i + 1. The hour marks stand on the same scale, hour h where its first bin
// (36 h) is drawn, so that every bin lies between the marks of its hour.
int ActivityBinX(int bin, int width);

// False when the bytes are not a day file (too short for the header and counters). Every record is
// checked before use; a damaged one is passed over and a torn last one ignored.
bool BinArchiveActivity(const uint8_t* data, size_t size, ArchiveActivity& out);

// Reads a day file whole; false when it cannot be opened or read, or is absurdly large.
bool ReadArchiveBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);
