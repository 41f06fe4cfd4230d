#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

class Clock;
class RateCounterGroup;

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
  // A copy would roll its group, not itself.
  RateCounter(const RateCounter&) = delete;
  RateCounter& operator=(const RateCounter&) = delete;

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
  friend class RateCounterGroup;
  uint64_t Now() const;
  // Whole buckets between the current bucket's start and the tick now.
  uint64_t BucketsPassed(uint64_t now) const;
  // Moves on by that many buckets (at most all of them), each new one emptied and stamped now.
  void Advance(uint64_t buckets, uint64_t now);
  void RollToNow();

  const Clock* clock_;
  RateCounterGroup* group_ = nullptr;
};

// Counters that roll their buckets together: a count or a read of any member moves every member on by
// the same buckets at the same moment, the first member setting the pace (the others share its bucket
// width). Counters of the parts of one stream (close strikes, each class) then drop an old bucket
// exactly when the counter of the whole does, so a part's rate never passes the whole's. A roll that
// finds no bucket ended costs one clock reading.
class RateCounterGroup {
 public:
  explicit RateCounterGroup(std::initializer_list<RateCounter*> members);
  ~RateCounterGroup();
  RateCounterGroup(const RateCounterGroup&) = delete;
  RateCounterGroup& operator=(const RateCounterGroup&) = delete;

 private:
  friend class RateCounter;
  void RollToNow();

  std::vector<RateCounter*> members_;
};
