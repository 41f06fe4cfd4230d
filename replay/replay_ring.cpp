/*
 * Stores the replay's records in a heap-held ring. Add writes at the head and drops the oldest
 * once full, and At and Holds reach and test slots.
 */
#include "replay/replay_ring.h"

void ReplayStrikeRing::Init() {
  if (!slots_) slots_ = std::make_unique<std::array<StrikeRecord, kSlots>>();
  slots_->fill(StrikeRecord{});
  Clear();
  drawStart_ = 0;
  correlated_.fill(1);
}

void ReplayStrikeRing::Clear() {
  head_ = tail_ = drawCursor_ = 0;
  wrapped_ = false;
  used_ = 0;
}

bool ReplayStrikeRing::Add(const StrikeRecord& r) {
  if (!slots_) return false;
  (*slots_)[static_cast<size_t>(head_)] = r;
  correlated_[static_cast<size_t>(head_)] = 1;
  if (!wrapped_) ++used_;
  if (head_ == kLastIndex) wrapped_ = true;
  head_ = Next(head_);
  // A full ring keeps one slot free. With tail 5, writing slot 4 moves the head to 5, so the tail
  // steps on to 6.
  if (head_ == tail_) tail_ = Next(tail_);
  return true;
}

StrikeRecord* ReplayStrikeRing::At(int32_t slot) {
  if (!slots_ || !ValidIndex(slot)) return nullptr;
  return &(*slots_)[static_cast<size_t>(slot)];
}

const StrikeRecord* ReplayStrikeRing::At(int32_t slot) const {
  if (!slots_ || !ValidIndex(slot)) return nullptr;
  return &(*slots_)[static_cast<size_t>(slot)];
}

bool ReplayStrikeRing::Holds(int32_t slot) const {
  if (!ValidIndex(slot) || IsEmpty()) return false;
  if (head_ > tail_) return slot >= tail_ && slot < head_;
  return slot >= tail_ || slot < head_;
}
