#pragma once
#include <cstddef>
#include <memory>
#include <mutex>

// A ring of preallocated records shared by the reader thread (Push) and the caller (Pop, Empty).
// One slot always stays free, so it holds at most kSlots - 1 records; a push into a full ring
// drops the oldest record. Push, Pop and Empty take the ring's own lock, because a push into a
// full ring also moves the read position.
template <typename Record>
class Kx60RecordRing {
 public:
  static constexpr size_t kSlots = 1001;
  static constexpr size_t kCapacity = kSlots - 1;

  // Allocates every slot up front so that no record costs an allocation; may throw bad_alloc.
  Kx60RecordRing() : slots_(std::make_unique<Record[]>(kSlots)) {}
  Kx60RecordRing(const Kx60RecordRing&) = delete;
  Kx60RecordRing& operator=(const Kx60RecordRing&) = delete;

  void Push(const Record& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[write_] = record;
    size_t next = Next(write_);
    if (next == read_) read_ = Next(read_);
    write_ = next;
  }

  // Copies the oldest record out; on an empty ring leaves *record as it was and returns false.
  bool Pop(Record* record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_ == write_) return false;
    *record = slots_[read_];
    read_ = Next(read_);
    return true;
  }

  bool Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_ == write_;
  }

  size_t Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return (write_ + kSlots - read_) % kSlots;
  }

 private:
  static size_t Next(size_t i) { return i + 1 == kSlots ? 0 : i + 1; }

  mutable std::mutex mutex_;
  std::unique_ptr<Record[]> slots_;
  size_t read_ = 0;
  size_t write_ = 0;
};
