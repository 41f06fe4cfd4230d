#pragma once
#include <cstdint>

// Random integers 0..32767, the range the simulator's arithmetic is written for (the C library's
// rand() here reaches 2^31 - 1). Injected so that tests choose the numbers.
class RandomSource {
 public:
  static constexpr int kMax = 32767;
  virtual ~RandomSource() = default;
  virtual int Next() = 0;
};

// The classic 15-bit linear congruential generator.
class Lcg15Random final : public RandomSource {
 public:
  explicit Lcg15Random(uint32_t seed = 1) : state_(seed) {}
  int Next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};
