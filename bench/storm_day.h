#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/archive_bytes.h"

// A day file of 200,000 records: storms of `centres` cells at fixed bearings and distances, strikes
// jittered around them, spread over eighteen hours, with one noise record in twenty.
inline std::string StormDay(int centres) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, centres - 1);
  std::normal_distribution<double> jitter(0.0, 1.0);
  std::vector<StrikeRecord> records;
  records.reserve(200000);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t t = 3 * 3600 + static_cast<uint32_t>(static_cast<uint64_t>(i) * 18 * 3600 / 200000);
    if (i % 20 == 0) {
      records.push_back(zvtest::ArchiveRecord(t, 0, 0, -1));
      continue;
    }
    const int c = pick(random);
    double bearing = std::fmod(c * 360.0 / centres + 7.0 + jitter(random) * 1.5 + 360.0, 360.0);
    if (bearing <= 0) bearing += 1.0;
    const int32_t km = std::max(5, static_cast<int32_t>(40 + (c * 37) % 500 + jitter(random) * 6.0));
    records.push_back(zvtest::ArchiveRecord(t, km, bearing, static_cast<int16_t>(i % 3 == 0), static_cast<int16_t>(i % 5 == 0)));
  }
  return zvtest::ArchiveBytes(records);
}
