// Alarms and beeps in the started main window: the threads reach the GUI thread through its event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "alarms/beep_thread.h"
#include "alarms/sound_output.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/port_io.h"
#include "platform/registry_store.h"
#include "platform/sound_player.h"
#include "tests/alarms/sound_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

bool PumpUntil(const std::function<bool()>& done) {
  return zvtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return done();
  });
}

TEST(AlarmWindow, PendingCloseAlarmSoundsThreeTimesFromTheMainTick) {
  auto home = zvtest::MakeTempDir("alarmwin");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  TForm1 form{clock, registry};
  form.StartUp();
  FakeSoundPlayer player;
  form.Sound().SetPlayer(&player);
  zvtest::WriteFileBytes(home / "close.wav", zvtest::MakeWav(800));
  uint32_t ms = 0;
  ASSERT_TRUE(form.LoadWavToMem(2, (home / "close.wav").string(), ms));
  form.CFG.AlarmLoops = 3;
  form.CloseAlarmPending = true;
  clock.AdvanceSeconds(form.CFG.AlarmPause);
  form.MainTick();
  EXPECT_FALSE(form.CloseAlarmPending);
  ASSERT_TRUE(PumpUntil([&] { return form.Sound().AlarmThreadsAlive() == 0; }));
  EXPECT_EQ(player.Requests().size(), 3u);
  form.FormDestroy();
}

TEST(AlarmWindow, SpeakerBeepOfAStrikeSoundsOnTheGuiThreadAndShutdownEndsTheBeepThread) {
  auto home = zvtest::MakeTempDir("beepwin");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  TForm1 form{clock, registry};
  FakePortIo ports;
  form.StartUp();
  form.SetPortIo(&ports);
  form.PortIoAllowed = true;
  form.CFG.SoundMode = 1;
  form.CFG.BeepDuration = 1;
  form.StartBeep(form.CFG.StrikeBeepPitch, false, false);
  ASSERT_TRUE(PumpUntil([&] { return ports.Writes().size() == 5 && form.Sound().BeepThread->Suspended(); }));
  int32_t divisor = 1193180 / 897;
  EXPECT_EQ(ports.Writes()[3], (std::pair<uint16_t, uint8_t>{0x42, static_cast<uint8_t>(divisor >> 8)}));
  form.FormDestroy();
  EXPECT_EQ(form.Sound().BeepThread, nullptr);
}

}  // namespace
