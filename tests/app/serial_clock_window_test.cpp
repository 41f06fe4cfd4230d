// The started main window on a serial detector in a moving vehicle while the wall clock is set back an
// hour and later forward an hour (by hand, or by the time service): the sentences never stop, so the
// link is never reopened, and the trip meter counts only the time that passed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>

#include "core/config_file.h"
#include "core/config_key.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/app/program_runner.h"
#include "tests/support/log_lines.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/test_env.h"

namespace {

using zvtest::program::SerialDetectorConfig;

TEST(SerialClockWindow, WallClockStepsWhileSentencesArriveNeitherReopenTheLinkNorAddTravel) {
  const auto home = zvtest::MakeTempDir("home");
  zvtest::PseudoTerminal detector;
  RegistryStore registry(zvtest::MakeTempDir("cfg") / "zv.reg");
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM1", detector.Path());
  ConfigRecord cfg = SerialDetectorConfig(home);
  ASSERT_TRUE(SaveConfigFile(cfg, home / kConfigFileName));
  FakeClock clock(LocalTime{2026, 7, 14, 12, 0, 0, 0});
  TForm1 form(clock, registry);
  form.CommandLine = "\"ZarvaneVesk\" -debug";
  form.StartUp();
  ASSERT_TRUE(form.ReceiverEnabled);
  ASSERT_TRUE(form.ComPortOpen);

  // A minute of 15 ms ticks: the detector's status and a 20-knot fix every second, the clock set back
  // an hour after 15 s and forward an hour after 35 s.
  constexpr int kTicks = 4000;
  int firstFixTick = -1;
  for (int tick = 0; tick < kTicks; ++tick) {
    if (tick % 67 == 0) {
      detector.Send("$WIMST,0,0,0,0,90\r\n$GPRMC,120000,A,4807.038,N,01131.000,E,020.0,084.4,140726,003.1,W*6A\r\n");
      detector.Received(0);
      if (firstFixTick < 0) firstFixTick = tick;
    }
    if (tick == 1000) clock.StepWallClockMs(-3600000);
    if (tick == 2333) clock.StepWallClockMs(3600000);
    clock.AdvanceMs(15);
    form.MainTick();
    QCoreApplication::processEvents();
  }
  const auto log = zvtest::LogTexts(zvtest::ReadFileBytes(home / "error.log"));
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("KX40 contact lost", 0) == 0; }), 0);
  EXPECT_EQ(zvtest::CountOf(log, "KX40 OpenRS232() done"), 1) << "the link was reopened";
  EXPECT_FALSE(form.SerialFault);
  EXPECT_TRUE(form.SerialContact);
  // The meter starts at the first pass that has the speed and counts whole seconds from there.
  const double seconds = (kTicks - firstFixTick) * 15 / 1000.0;
  const double perSecond = 20 * 0.514444 * 0.001 * 0.53959;
  EXPECT_LE(form.TripDistance, seconds * perSecond);
  EXPECT_GE(form.TripDistance, (seconds - 3) * perSecond);
  form.FormClose();
  form.FormDestroy();
}

}  // namespace
