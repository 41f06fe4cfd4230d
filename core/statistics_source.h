#pragma once
#include <array>
#include <cstdint>

// Where the side panel reads its figures from: the live counters, or a replay's own counters while a
// replay runs. The panel never asks which one it is.
struct DayTotals {
  uint32_t strikes = 0;
  uint32_t close = 0;
  uint32_t noise = 0;
};

class StatisticsSource {
 public:
  virtual ~StatisticsSource() = default;

  // Events per minute.
  virtual uint32_t StrikeRate() const = 0;
  virtual uint32_t CloseRate() const = 0;
  virtual uint32_t NoiseRate() const = 0;
  // The highest strike rate so far, and raising it to a rate that reached it.
  virtual uint32_t PeakRate() const = 0;
  virtual void RaisePeakRate(uint32_t rate) = 0;
  // Strikes per class in the order +CG, -CG, +IC, -IC, and the class of the newest strike (-1: none yet).
  virtual std::array<uint32_t, 4> ClassCounts() const = 0;
  virtual int32_t LastStrikeClass() const = 0;
  virtual DayTotals Totals() const = 0;
  // The time of day the figures belong to, in seconds (a replay's virtual clock).
  virtual uint32_t SecondsOfDay() const = 0;
};
