// The storm-cell tracker fed an arbitrary strike sequence, as a replay of a damaged day file could feed
// it: no slot outside the table is ever touched and every cell keeps a finite position.
#include <cmath>
#include <cstring>
#include <string>

#include "core/storm_cell.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"

namespace {

class Host final : public StormCellHost {
 public:
  double NightFactor() const override { return 1.0; }
  double NightRangingBounds() const override { return 0.0; }
  int32_t TRACLifetime() const override { return 1800; }
  double CouplingAngle() const override { return 10.0; }
  double CouplingRange() const override { return 50.0; }
  double StrikeRate() const override { return 20.0; }
  uint32_t VirtualClock() const override { return 0; }
  std::string HomeDir() const override { return zvfuzz::WorkDir().string(); }
  void WriteLog(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  static Host host;
  TStormCell tracker(1, clock, host);
  uint32_t time = 36000;
  // Six bytes a strike: bearing, distance, time step and class.
  for (size_t at = 0; at + 6 <= size; at += 6) {
    const uint8_t* p = data + at;
    double bearing = (p[0] | (p[1] << 8)) * (400.0 / 65536.0) - 20.0;  // a little past both ends
    double distance = (p[2] | (p[3] << 8)) % 1400;
    time = (time + p[4] * 7u) % 86400u;
    int32_t strikeClass = static_cast<int32_t>(p[5] % 6) - 1;
    if (p[5] & 0x80) {
      tracker.NewCell(bearing, distance, time, 2026, 7, 4, strikeClass);
    } else {
      tracker.AssignStrike(bearing, distance, time, strikeClass);
    }
    if ((p[5] & 0x40) != 0) tracker.MergeCells();
    if (!std::isfinite(distance)) zvfuzz::Fail("corrected distance not finite");
  }
  tracker.AnyCellActive();
  tracker.CountConfirmedCells();
  for (int32_t slot = tracker.FirstIndex; slot <= tracker.LastIndex; ++slot) {
    if (!tracker.ValidSlot(slot)) continue;
    const StormCell& cell = tracker.Cells[static_cast<size_t>(slot)];
    if (!cell.Free && (!std::isfinite(cell.Bearing) || !std::isfinite(cell.Distance)))
      zvfuzz::Fail("cell position not finite");
    tracker.CellStrikeTotal(slot);
    if (tracker.IsCellExpired(slot, time)) tracker.ResetCell(slot);
  }
  return 0;
}
