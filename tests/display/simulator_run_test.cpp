#include <gtest/gtest.h>

#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace {

// The simulator switched on in the started main window, with no detector connected: its captures go the
// whole road into the strike ring and the day counters.
TEST(SimulatorRun, SimulatedCapturesReachTheRingAndTheDayCounters) {
  auto home = zvtest::MakeTempDir("simrun");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  TForm1 form{clock, registry};
  form.StartUp();
  ASSERT_FALSE(form.ReceiverEnabled);
  form.Simul1Click();
  ASSERT_TRUE(form.SimulationOn);
  for (int tick = 0; tick < 2000; ++tick) {
    clock.AdvanceMs(15);
    form.MainTick();
  }
  EXPECT_GT(form.DayStrikeCount + form.DayNoiseCount, 0u);
  EXPECT_GT(form.DayStrikeCount, 0u);
  EXPECT_FALSE(form.IsStrikeRingEmpty());
}

}  // namespace
