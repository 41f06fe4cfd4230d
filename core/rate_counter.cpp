#include "core/rate_counter.h"

#include <algorithm>

#include "core/rounding.h"
#include "core/time_helpers.h"

RateCounter::RateCounter(const Clock& clock) : clock_(&clock) { Init(1); }

void RateCounter::Init(uint32_t period) {
  Period = period == 0 ? 1 : period;
  BucketTicks = static_cast<uint32_t>(std::max(1, TruncToInt(Period * kTicksPerPeriod)));
  uint64_t now = TickCount57Wide(*clock_);
  Counts.fill(0);
  Stamps.fill(now);
  CurrentBucket = 0;
}

void RateCounter::RollToNow() {
  uint64_t now = TickCount57Wide(*clock_);
  uint64_t stamp = Stamps[CurrentBucket];
  if (now <= stamp) return;
  // New buckets are stamped with this moment, not with multiples of the width.
  uint64_t steps = std::min<uint64_t>((now - stamp) / BucketTicks, kBuckets);
  for (uint64_t i = 0; i < steps; ++i) {
    CurrentBucket = static_cast<uint8_t>((CurrentBucket + 1) % kBuckets);
    Counts[CurrentBucket] = 0;
    Stamps[CurrentBucket] = now;
  }
}

void RateCounter::Count() {
  RollToNow();
  ++Counts[CurrentBucket];
}

uint32_t RateCounter::Sum() {
  RollToNow();
  uint32_t sum = 0;
  for (uint32_t c : Counts) sum += c;
  return sum;
}

uint32_t RateCounter::Rate() { return Sum() / Period; }
