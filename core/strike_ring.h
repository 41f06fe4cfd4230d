#pragma once
#include <cstdint>

// Ring-wide constants and the pure helpers behind the strike ring of ZarvaneState.

// Records older than this (seconds) are purged from the ring.
constexpr uint32_t kStrikeRingRetention = 10800;
// Smallest and largest highest slot index the ring accepts. The top keeps the ring at 256 MiB of
// records, far beyond a day of the busiest storm, whatever the free memory or MemoryShare claim.
constexpr int32_t kMinStrikeRingLastIndex = 1;
constexpr int32_t kMaxStrikeRingLastIndex = 4 * 1024 * 1024 - 1;

// Highest slot index for a share of the free memory: FreeMemoryKB x MemoryShare / 64, worked in 64 bits
// and held to the ring's limits. A share that is not a number, negative or above 1 is taken as the
// default 0.1.
int32_t StrikeRingLastIndexFor(uint64_t freeMemoryKB, double memoryShare);

// A point of the 999 x 999 plot grid: station at (499.5, 499.5), north up, x east, y south.
struct GridPoint {
  int32_t x = 499;
  int32_t y = 499;
};

// Grid point of a strike: the grid's half-width of 499.5 points stands for 1200 km at a plot scale of 1.
// Distance 0 is the station; every point is held to 1..999.
GridPoint StrikeGridPoint(int32_t distance, double bearing, double plotScale);
