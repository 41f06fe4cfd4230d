#pragma once
#include <cstdint>
#include <string>

struct StrikeRecord;
class TStormCell;
class ZV24Graph;

// What the main window reads of a running replay: its ring for the map, its clock text, its tracker and
// its graph. The replay engine implements it; the state holds it while Replaying is set.
class ReplayView {
 public:
  virtual ~ReplayView() = default;
  // A slot of the replay ring, or null for a slot outside it.
  virtual const StrikeRecord* RecordAt(int32_t slot) const = 0;
  virtual const StrikeRecord* NewestRecord() const = 0;
  // The correlation flag of a slot (1 when the slot is outside the ring).
  virtual uint8_t CorrelatedAt(int32_t slot) const = 0;
  // Slots from the oldest record to the newest, in order; false when the ring is empty.
  virtual bool FirstSlot(int32_t& slot) const = 0;
  virtual bool NextSlot(int32_t& slot) const = 0;
  // A redraw draws only the records from DrawStartSlot on when incremental, else the whole ring over a
  // fresh background; RedrawDone makes the next one incremental.
  virtual bool RedrawIncremental() const = 0;
  virtual int32_t DrawStartSlot() const = 0;
  virtual void RedrawDone() = 0;
  // The replay's date and time of day, joined; " R" appended with mark.
  virtual std::string ClockText(bool mark) const = 0;
  virtual uint32_t SecondsOfDay() const = 0;
  virtual TStormCell* Tracker() = 0;
  virtual ZV24Graph* Graph() = 0;
};
