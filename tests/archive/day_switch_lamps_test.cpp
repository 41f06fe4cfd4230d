#include "tests/archive/archive_fixture.h"

namespace {

using DaySwitch = ArchiveFixture;

// Midnight starts the new day file like any start of a day file: the lamps' times of the old day go
// and the night factor is worked out afresh.
TEST_F(DaySwitch, ResetsLampTimesAndNightFactorAtMidnight) {
  At(2026, 7, 4, 23, 59, 50);
  ASSERT_TRUE(state_.PrepareArchive(false));
  state_.StrikeLampTime = 86390000;
  state_.NoiseLampTime = 86395000;
  state_.NightRangingEnabled = false;
  state_.CurrentNightFactor = 0.5;
  At(2026, 7, 5, 0, 0, 1);
  ASSERT_TRUE(state_.HandleDayChange());
  EXPECT_EQ(state_.ArchiveName, "20260705.zrv");
  EXPECT_EQ(state_.StrikeLampTime, 0u);
  EXPECT_EQ(state_.NoiseLampTime, 0u);
  EXPECT_DOUBLE_EQ(state_.CurrentNightFactor, 1.0);
}

}  // namespace
