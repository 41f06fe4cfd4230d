#pragma once
#include <array>
#include <cstdint>

class Clock;

// Sliding one-minute counter behind every "per minute" figure: 21 buckets of 52 ticks of 57 ms
// (2.964 s each), the current, partly filled bucket and the 20 before it.
//
// The tick is the 64-bit monotonic tick, so a counter never sees a wrap, and a roll never runs more than
// the 21 buckets it has, however long the counter stood idle.
class RateCounter {
 public:
  static constexpr int kBuckets = 21;
  static constexpr double kTicksPerPeriod = 52.0;

  explicit RateCounter(const Clock& clock);

  // A period of 0 would make the bucket width 0; it is taken as 1.
  void Init(uint32_t period);
  // Rolls to now first, so that an event after a long pause lands in a fresh bucket and stays counted.
  void Count();
  // Rolls the buckets forward to now; the sum of all 21 counts.
  uint32_t Sum();
  // Events per period: Sum / Period.
  uint32_t Rate();

  uint32_t Period = 1;
  uint32_t BucketTicks = 52;
  std::array<uint32_t, kBuckets> Counts{};
  std::array<uint64_t, kBuckets> Stamps{};
  uint8_t CurrentBucket = 0;

 private:
  void RollToNow();
  const Clock* clock_;
};
