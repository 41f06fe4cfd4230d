// Alarms and beeps in the started main window: the threads reach the GUI thread through its event loop.
#include <gtest/gtest.h>

#include "alarms/beep_thread.h"
#include "alarms/sound_output.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/port_io.h"
#include "platform/registry_store.h"
#include "platform/sound_player.h"
#include "tests/alarms/sound_fixture.h"
#include "tests/support/pump_until.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

// The bound the alarms' waits have always had.
constexpr int kAlarmBoundMs = 10000;

// The configuration is saved before the form exists, so StartUp reads the wav path and the loop
// count from disk and loads the sound into slot 2.
TEST(AlarmWindow, PendingCloseAlarmSoundsThreeTimesFromTheMainTick) {
  auto home = zvtest::MakeTempDir("alarmwin");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  std::string wav = zvtest::MakeWav(800);
  zvtest::WriteFileBytes(home / "close.wav", wav);
  {
    // A configuration that names the close alarm's sound.
    ZarvaneState saved{clock, registry};
    saved.InitHomeDir();
    saved.SetConfigDefaults();
    SetFieldText(saved.CFG.WavFile[2], (home / "close.wav").string());
    saved.CFG.AlarmLoops = 3;
    ASSERT_TRUE(saved.SaveConfigFile());
  }
  TForm1 form{clock, registry};
  form.StartUp();
  FakeSoundPlayer player;
  // The fake player goes in after StartUp and counts each play request the alarm threads send.
  form.Sound().SetPlayer(&player);
  // A copy of the slot's image is held here so that, after FormDestroy empties the slot, the test
  // can check the image itself is still whole.
  SoundImage loaded = form.Sound().WavSound[2];
  ASSERT_NE(loaded, nullptr) << "start-up loads the configured slots";
  EXPECT_EQ(loaded->size(), wav.size());
  form.CloseAlarmPending = true;
  // The clock moves on by the configured pause before the tick, which is then expected to take the
  // pending flag.
  clock.AdvanceSeconds(form.CFG.AlarmPause);
  form.MainTick();
  EXPECT_FALSE(form.CloseAlarmPending);
  // Play requests reach the GUI thread through the event loop, so the test pumps it until no alarm
  // thread is left, for at most 10 s; three requests follow from AlarmLoops = 3.
  ASSERT_TRUE(zvtest::PumpUntil([&] { return form.Sound().AlarmThreadsAlive() == 0; }, kAlarmBoundMs));
  EXPECT_EQ(player.Requests().size(), 3u);
  form.FormDestroy();
  EXPECT_EQ(form.Sound().WavSound[2], nullptr) << "shutdown frees the slots";
  EXPECT_EQ(loaded->size(), wav.size()) << "a holder of the image keeps it whole";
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
  // Waits for five port writes with the beep thread suspended again afterwards.
  ASSERT_TRUE(zvtest::PumpUntil(
      [&] { return ports.Writes().size() == 5 && form.Sound().BeepThread->Suspended(); }, kAlarmBoundMs));
  // With 897, integer division gives 1330, so the fourth write sends 1330 >> 8 = 5 to port 0x42.
  int32_t divisor = 1193180 / 897;
  EXPECT_EQ(ports.Writes()[3], (std::pair<uint16_t, uint8_t>{0x42, static_cast<uint8_t>(divisor >> 8)}));
  form.FormDestroy();
  EXPECT_EQ(form.Sound().BeepThread, nullptr);
}

}  // namespace
