#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/strike_record.h"

// The replay's own ring: 1001 slots holding at most 1000 records. Head = tail means empty; when the
// head catches the tail after a write, the oldest record is dropped. Indices wrap from 1000 to 0 in
// both directions, so no index ever stands for "none".
class ReplayStrikeRing {
 public:
  static constexpr int32_t kLastIndex = 1000;
  static constexpr int32_t kSlots = kLastIndex + 1;

  // Takes the block (kept when already held) and empties the ring; every slot correlated.
  void Init();
  void Free() { slots_.reset(); }
  bool Allocated() const { return slots_ != nullptr; }
  void Clear();

  // Copies the record into the head slot and advances; false without a block.
  bool Add(const StrikeRecord& r);
  static int32_t Next(int32_t i) { return i >= kLastIndex ? 0 : i + 1; }
  static int32_t Prev(int32_t i) { return i <= 0 ? kLastIndex : i - 1; }
  static bool ValidIndex(int32_t i) { return i >= 0 && i <= kLastIndex; }

  bool IsEmpty() const { return head_ == tail_; }
  int32_t Head() const { return head_; }
  int32_t Tail() const { return tail_; }
  int32_t Last() const { return Prev(head_); }  // the newest record (meaningful when not empty)
  int32_t Count() const { return head_ >= tail_ ? head_ - tail_ : head_ + kSlots - tail_; }
  bool Wrapped() const { return wrapped_; }
  int32_t Used() const { return used_; }
  void ResetUsed() { used_ = 0; }

  // The drawing cursor and the first slot of an incremental redraw.
  void RewindDraw() { drawCursor_ = tail_; }
  void NextDraw() { drawCursor_ = Next(drawCursor_); }
  bool HasNewToDraw() const { return drawCursor_ != head_; }
  int32_t DrawCursor() const { return drawCursor_; }
  void SetDrawStart(int32_t slot) {
    if (ValidIndex(slot)) drawStart_ = slot;
  }
  int32_t DrawStart() const { return drawStart_; }

  // A slot's record, null without a block or outside the ring.
  StrikeRecord* At(int32_t slot);
  const StrikeRecord* At(int32_t slot) const;
  // A slot that holds a record now (between tail and head).
  bool Holds(int32_t slot) const;
  uint8_t& Correlated(int32_t slot) { return correlated_[static_cast<size_t>(ValidIndex(slot) ? slot : 0)]; }
  uint8_t CorrelatedAt(int32_t slot) const { return ValidIndex(slot) ? correlated_[static_cast<size_t>(slot)] : 1; }

 private:
  std::unique_ptr<std::array<StrikeRecord, kSlots>> slots_;
  std::array<uint8_t, kSlots> correlated_{};
  int32_t head_ = 0;
  int32_t tail_ = 0;
  int32_t drawCursor_ = 0;
  int32_t drawStart_ = 0;
  int32_t used_ = 0;
  bool wrapped_ = false;
};
