/*
 * A fixed circle of nodes in which read_ == write_ means empty, so one node always stays unused
 * and the ring holds at most kNodes - 1 blocks.
 */
#include "drivers/pci/brivex_block_ring.h"

void BrivexBlockRing::Push(const Block& block) {
  std::lock_guard lock(mutex_);
  nodes_[write_] = block;
  size_t next = (write_ + 1) % kNodes;
  if (next == read_) read_ = (read_ + 1) % kNodes;  // full: the oldest block goes
  write_ = next;
}

bool BrivexBlockRing::Pop(Block& out) {
  std::lock_guard lock(mutex_);
  if (read_ == write_) return false;
  out = nodes_[read_];
  read_ = (read_ + 1) % kNodes;
  return true;
}

bool BrivexBlockRing::Empty() const {
  std::lock_guard lock(mutex_);
  return read_ == write_;
}

size_t BrivexBlockRing::Count() const {
  std::lock_guard lock(mutex_);
  // Adding kNodes keeps the unsigned difference from wrapping: write_ 2 and read_ 1000 give (2 +
  // 1001 - 1000) % 1001 = 3, the blocks in nodes 1000, 0 and 1.
  return (write_ + kNodes - read_) % kNodes;
}
