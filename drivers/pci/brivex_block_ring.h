#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "drivers/pci/brivex_block.h"

// The network blocks waiting for Brivex_GetBoardData: 1001 preallocated nodes in a circle, so at
// most 1000 blocks; a push onto a full ring drops the oldest. Every operation takes the ring's lock.
class BrivexBlockRing {
 public:
  static constexpr size_t kNodes = 1001;
  using Block = std::array<uint8_t, kBrivexBlockSize>;

  BrivexBlockRing() : nodes_(kNodes) {}

  void Push(const Block& block);
  // false on an empty ring, leaving out unchanged.
  bool Pop(Block& out);
  bool Empty() const;
  size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Block> nodes_;
  size_t read_ = 0;
  size_t write_ = 0;
};
