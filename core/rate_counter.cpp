/*
 * Counts events into a ring of 21 time buckets on the 64-bit tick and reads either the sum over
 * the ring or the rate per period. Every count or read first rolls the ring forward to now. A
 * counter in a group hands that roll to the group, which moves all members by the buckets its
 * first member has passed.
 */
#include "core/rate_counter.h"

#include <algorithm>

#include "core/rounding.h"
#include "core/time_helpers.h"

RateCounter::RateCounter(const Clock& clock) : clock_(&clock) { Init(1); }

void RateCounter::Init(uint32_t period) {
  Period = period == 0 ? 1 : period;
  // Period 1 gives buckets of 52 ticks and period 2 of 104; the max keeps the width at least one
  // tick.
  BucketTicks = static_cast<uint32_t>(std::max(1, TruncToInt(Period * kTicksPerPeriod)));
  uint64_t now = Now();
  Counts.fill(0);
  // Stamping every bucket now means no roll happens until a full width has passed.
  Stamps.fill(now);
  CurrentBucket = 0;
}

uint64_t RateCounter::Now() const { return TickCount57Wide(*clock_); }

uint64_t RateCounter::BucketsPassed(uint64_t now) const {
  const uint64_t stamp = Stamps[CurrentBucket];
  return now <= stamp ? 0 : (now - stamp) / BucketTicks;
}

void RateCounter::Advance(uint64_t buckets, uint64_t now) {
  // New buckets are stamped with this moment, not with multiples of the width.
  const uint64_t steps = std::min<uint64_t>(buckets, kBuckets);
  for (uint64_t i = 0; i < steps; ++i) {
    CurrentBucket = static_cast<uint8_t>((CurrentBucket + 1) % kBuckets);
    Counts[CurrentBucket] = 0;
    Stamps[CurrentBucket] = now;
  }
}

void RateCounter::RollToNow() {
  if (group_ != nullptr) {
    group_->RollToNow();
    return;
  }
  const uint64_t now = Now();
  Advance(BucketsPassed(now), now);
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

// Integer division: a sum of 45 over period 2 reads 22.
uint32_t RateCounter::Rate() { return Sum() / Period; }

RateCounterGroup::RateCounterGroup(std::initializer_list<RateCounter*> members) : members_(members) {
  for (RateCounter* m : members_) m->group_ = this;
}

RateCounterGroup::~RateCounterGroup() {
  for (RateCounter* m : members_) m->group_ = nullptr;
}

void RateCounterGroup::RollToNow() {
  if (members_.empty()) return;
  const RateCounter& pace = *members_.front();
  const uint64_t now = pace.Now();
  const uint64_t buckets = pace.BucketsPassed(now);
  if (buckets == 0) return;
  for (RateCounter* m : members_) m->Advance(buckets, now);
}
