// What the alarm and beep threads sound: WAV repetitions under the sound mutex, speaker patterns and
// tones through the fake ports, dropped beeps, and the shutdown that cuts every wait short.
#include <gtest/gtest.h>

#include "tests/alarms/sound_fixture.h"
#include "tests/support/log_lines.h"

using zvtest::SoundHarness;
using zvtest::SoundMutexHolder;
using zvtest::WaitUntil;

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// The port writes of one speaker tone of hz (the gate preset to 0).
Writes ToneWrites(int32_t hz) {
  // Divisor 1193180 / hz, truncated; e.g. 897 Hz gives 1330 = 0x0532, written low byte 0x32 then
  // high byte 0x05, between the gate writes 0x03 and 0x00.
  int32_t d = 1193180 / hz;
  return {{0x61, 0x03}, {0x43, 0xB6}, {0x42, static_cast<uint8_t>(d & 0xFF)}, {0x42, static_cast<uint8_t>(d >> 8)},
          {0x61, 0x00}};
}

// With the harness defaults the severe alarm plays slot 3 three times; each request carries the
// whole file, with noStop set and noWait clear.
TEST(AlarmSound, WavAlarmPlaysItsSlotThreeTimesUnderTheMutex) {
  SoundHarness h;
  std::string wav = zvtest::MakeWav(400);
  h.Load(3, h.WriteFile("severe.wav", wav));
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::Severe));
  ASSERT_TRUE(h.AlarmsDone());
  auto requests = h.player.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.bytes, wav.size());
    EXPECT_TRUE(r.flags.noStop);
    EXPECT_FALSE(r.flags.noWait);
  }
  auto lines = h.LogLines();
  EXPECT_TRUE(zvtest::InOrder(lines, {"SALARM!!!", "SALARM:CreateMutex state==Free"}));
  bool address = false;
  // rfind at position 0 is a prefix test; the address must also differ from 0x0, since slot 3 is
  // loaded.
  for (const auto& l : lines) address |= l.rfind("Severe alarm memory address=0x", 0) == 0 && l != "Severe alarm memory address=0x0";
  EXPECT_TRUE(address);
}

// The holder takes the sound mutex as another alarm would; at 5999 ms the thread still waits, and
// 1 ms more makes it give up without playing.
TEST(AlarmSound, AlarmThatCannotGetTheSoundWithinSixSecondsPlaysNothing) {
  SoundHarness h;
  h.Load(2, h.WriteFile("close.wav", zvtest::MakeWav(100)));
  SoundMutexHolder otherAlarm;
  ASSERT_TRUE(h.state->Sound().StartAlarm(AlarmKind::Close));  // the sound test starts it regardless
  // Waiting for the address line makes sure the thread has begun its wait before the driven clock
  // moves.
  ASSERT_TRUE(WaitUntil([&] { return h.HasLinePrefix("Close alarm memory address=0x"); }));
  h.clock.AdvanceMs(5999);
  EXPECT_EQ(h.state->Sound().AlarmThreadsAlive(), 1u);
  h.clock.AdvanceMs(1);
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.Count("CALARM:CreateMutex state==Blocked"), 1);
  EXPECT_TRUE(h.player.Requests().empty());
}

// Slot 4's alarm has no file loaded, so it logs address 0 and sounds nothing.
TEST(AlarmSound, EmptySlotAlarmIsSilentAndLogsAddressZero) {
  SoundHarness h;
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::SevereCell));
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.Count("Severe Cell alarm memory address=0x0"), 1);
  EXPECT_EQ(h.Count("TALARM:CreateMutex state==Free"), 1);
  EXPECT_TRUE(h.player.Requests().empty());
}

// Tones 672, 533 and 423 Hz (notes 45, 41, 37) play three times; 10 ms follows each tone and 500
// ms separates repetitions, with no pause after the last, which makes 11 sleeps.
TEST(AlarmSound, SpeakerAlarmPlaysItsPatternWithPausesBetweenNotAfter) {
  SoundHarness h;
  h.state->CFG.SoundMode = 1;
  h.state->PortIoAllowed = true;
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::Severe));
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.Sleeps(), (std::vector<int>{10, 10, 10, 500, 10, 10, 10, 500, 10, 10, 10}));
  Writes want;
  for (int i = 0; i < 3; ++i)
    for (int32_t hz : {672, 533, 423})
      for (auto w : ToneWrites(hz)) want.push_back(w);
  EXPECT_EQ(h.ports.Writes(), want);
}

// Unlike the severe pattern, the 20 ms silence comes after every tone, including the last.
TEST(AlarmSound, SevereCellPatternHasSilencesAfterEachTone) {
  SoundHarness h;
  h.state->CFG.SoundMode = 1;
  h.state->CFG.AlarmLoops = 1;
  h.state->PortIoAllowed = true;
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::SevereCell));
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.Sleeps(), (std::vector<int>{100, 20, 100, 20}));
}

// Neither the alarm nor the beep touches a port or sleeps.
TEST(AlarmSound, SpeakerWithoutPortAccessStaysSilent) {
  SoundHarness h;
  h.state->CFG.SoundMode = 1;
  h.state->PortIoAllowed = false;
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::Close));
  ASSERT_TRUE(h.AlarmsDone());
  h.state->CreateBeepThread();
  h.state->StartBeep(50, false, true);
  // The beep thread suspending again marks the end of the beep.
  ASSERT_TRUE(WaitUntil([&] { return h.state->Sound().BeepThread->Suspended(); }));
  EXPECT_TRUE(h.ports.Writes().empty());
  EXPECT_TRUE(h.Sleeps().empty());
}

// Note -200 arrives as a wrapped uint16 and yields no frequency, so nothing is written and there
// is no sleep; otherwise the single sleep equals BeepDuration, 30.
TEST(AlarmSound, SpeakerBeepsSoundTheirNoteForTheBeepDuration) {
  struct Case {
    uint16_t note;
    bool direct;
    Writes writes;
  } cases[] = {
      {1, true, ToneWrites(52)},
      {50, false, ToneWrites(897)},
      {static_cast<uint16_t>(-200), true, {}},  // no frequency: the gate stays shut
  };
  // A fresh harness per case keeps writes and sleeps from piling up.
  for (const Case& c : cases) {
    SoundHarness h;
    h.state->CFG.SoundMode = 1;
    h.state->CFG.BeepDuration = 30;
    h.state->PortIoAllowed = true;
    h.state->CreateBeepThread();
    h.state->StartBeep(c.note, false, c.direct);
    ASSERT_TRUE(WaitUntil([&] { return h.state->Sound().BeepThread->Suspended(); }));
    EXPECT_EQ(h.ports.Writes(), c.writes) << "note " << c.note;
    EXPECT_EQ(h.Sleeps(), c.writes.empty() ? std::vector<int>{} : std::vector<int>{30});
  }
}

// Hold keeps the first play running; the second StartBeep is dropped with one log line, while the
// third, made after the first beep ends, plays the noise slot and logs nothing.
TEST(AlarmSound, BeepAskedForWhileThePreviousPlaysIsDroppedAndLogged) {
  SoundHarness h;
  std::string strike = zvtest::MakeWav(200);
  h.Load(0, h.WriteFile("strike.wav", strike));
  h.Load(1, h.WriteFile("noise.wav", zvtest::MakeWav(300)));
  h.state->CreateBeepThread();
  h.player.Hold(true);
  h.state->StartBeep(50, false, false);
  ASSERT_TRUE(WaitUntil([&] { return h.player.Playing() == 1; }));
  h.state->StartBeep(1, true, false);
  EXPECT_EQ(h.Count("-- Beep thread lock"), 1);
  h.player.Hold(false);
  ASSERT_TRUE(WaitUntil([&] { return h.state->Sound().BeepThread->Suspended(); }));
  h.state->StartBeep(1, true, false);
  ASSERT_TRUE(WaitUntil([&] { return h.player.Requests().size() == 2 && h.state->Sound().BeepThread->Suspended(); }));
  auto r = h.player.Requests();
  EXPECT_EQ(r[0].bytes, strike.size());
  EXPECT_NE(r[1].bytes, strike.size());  // the noise slot
  EXPECT_TRUE(r[0].flags.noWait);
  EXPECT_EQ(h.Count("-- Beep thread lock"), 1);
}

// SetParams alone does not wake the thread; after Resume the next beep uses all three stored
// values and plays the noise slot's full file.
TEST(AlarmSound, ParamsStoredDuringABeepAreTakenWholeByTheNextOne) {
  SoundHarness h;
  std::string strike = zvtest::MakeWav(200);
  std::string noise = zvtest::MakeWav(300);
  h.Load(0, h.WriteFile("strike.wav", strike));
  h.Load(1, h.WriteFile("noise.wav", noise));
  h.state->CreateBeepThread();
  TBeep& beep = *h.state->Sound().BeepThread;
  h.player.Hold(true);
  ASSERT_TRUE(beep.TryBeep(50, 0, false));
  ASSERT_TRUE(WaitUntil([&] { return h.player.Playing() == 1; }));
  // The sound test's request while the strike beep still sounds: stored, not mixed into the running beep.
  beep.SetParams(1, 1, false);
  EXPECT_FALSE(beep.Suspended());
  h.player.Hold(false);
  ASSERT_TRUE(WaitUntil([&] { return beep.Suspended(); }));
  beep.Resume();
  ASSERT_TRUE(WaitUntil([&] { return h.player.Requests().size() == 2 && beep.Suspended(); }));
  auto r = h.player.Requests();
  EXPECT_EQ(r[0].bytes, strike.size());
  EXPECT_EQ(r[1].bytes, noise.size());
}

// While the mutex is held the beep plays nothing, yet the thread still returns to suspended.
TEST(AlarmSound, BeepWhileAnAlarmHoldsTheSoundIsSkipped) {
  SoundHarness h;
  h.Load(0, h.WriteFile("strike.wav", zvtest::MakeWav(200)));
  h.state->CreateBeepThread();
  {
    SoundMutexHolder alarm;
    h.state->StartBeep(50, false, false);
    ASSERT_TRUE(WaitUntil([&] { return h.state->Sound().BeepThread->Suspended(); }));
  }
  EXPECT_TRUE(h.player.Requests().empty());
}

// Reloading, clearing and freeing slot 2 mid-play leave the playing data whole: the sum at the end
// of play matches the first file.
TEST(AlarmSound, ReloadAndFreeNeverTakeTheBufferOfAPlayingAlarm) {
  SoundHarness h;
  std::string first = zvtest::MakeWav(500);
  h.Load(2, h.WriteFile("first.wav", first));
  h.state->CFG.AlarmLoops = 1;
  h.player.Hold(true);
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::Close));
  ASSERT_TRUE(WaitUntil([&] { return h.player.Playing() == 1; }));
  h.Load(2, h.WriteFile("second.wav", zvtest::MakeWav(50)));
  h.state->Sound().WavSound.Clear(2);
  h.state->FreeWavSounds();
  h.player.Hold(false);
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.player.LastEndSum(), zvtest::ByteSum(first));
}

// The player holds the first alarm; the second waits on the mutex until Stop ends both threads and
// the beep thread, so only one request is ever made.
TEST(AlarmSound, ShutdownCutsShortAPlayingSoundAndAnAlarmWaitingForIt) {
  SoundHarness h;
  h.Load(2, h.WriteFile("close.wav", zvtest::MakeWav(100)));
  h.Load(3, h.WriteFile("severe.wav", zvtest::MakeWav(100)));
  h.state->CreateBeepThread();
  h.player.Hold(true);  // a long sound that would play on
  ASSERT_TRUE(h.state->Sound().StartAlarm(AlarmKind::Close));
  ASSERT_TRUE(WaitUntil([&] { return h.player.Playing() == 1; }));
  ASSERT_TRUE(h.state->Sound().StartAlarm(AlarmKind::Severe));  // waits up to 6 s for the sound
  ASSERT_TRUE(WaitUntil([&] { return h.HasLinePrefix("Severe alarm memory address=0x"); }));
  EXPECT_TRUE(h.state->Sound().Stop(2000));
  EXPECT_EQ(h.state->Sound().AlarmThreadsAlive(), 0u);
  EXPECT_EQ(h.state->Sound().BeepThread, nullptr);
  EXPECT_EQ(h.player.Requests().size(), 1u);
}

// A GUI thread that never serves the threads' calls (it is busy shutting down) does not hold up the join.
class NoGuiState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  // Drops every posted call without running it.
  void PostToGuiThread(std::function<void()>) override {}
};

// Even with no posted call ever run, both stops finish without logging the timeout line.
TEST(AlarmSound, ShutdownDoesNotWaitForAGuiCallThatNeverRuns) {
  zvtest::StateFixture f;
  NoGuiState s(f.clock, f.registry);
  s.InitHomeDir();
  s.SetLoggingEnabled(true);
  s.SetConfigDefaults();
  ASSERT_TRUE(s.Sound().TriggerAlarm(AlarmKind::Close));
  EXPECT_TRUE(s.Sound().Stop(2000));
  s.StopSoundThreads();
  EXPECT_EQ(zvtest::CountOf(f.LogLines(), "Sound threads did not end in time"), 0);
}

}  // namespace

namespace {

// The configuration dialog's sound test and removal, through the sound output.
TEST(AlarmSound, DialogTestPlaysASlotRemovalSilencesItAndAlarmTestsStartThreads) {
  // PlayWavSound plays slot 0 once; after FreeWavSound it returns false and requests nothing.
  // Alarm test 0 is the close alarm, whose two loops bring the total to 3, and index 7 starts no
  // thread.
  SoundHarness h;
  const std::string wav = zvtest::MakeWav(100);
  h.Load(0, h.WriteFile("strike.wav", wav));
  EXPECT_TRUE(h.state->PlayWavSound(0));
  ASSERT_EQ(h.player.Requests().size(), 1u);
  EXPECT_EQ(h.player.Requests()[0].bytes, wav.size());
  EXPECT_TRUE(h.player.Requests()[0].flags.noStop) << "a sound already playing is never cut short";
  h.state->FreeWavSound(0);
  EXPECT_FALSE(h.state->PlayWavSound(0));
  EXPECT_EQ(h.player.Requests().size(), 1u);
  h.Load(2, h.WriteFile("close.wav", wav));
  h.state->CFG.AlarmLoops = 2;
  h.state->StartAlarmThread(0);
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.player.Requests().size(), 3u) << "the close alarm played its loops";
  h.state->StartAlarmThread(7);  // no such alarm
  EXPECT_EQ(h.state->Sound().AlarmThreadsAlive(), 0u);
}

}  // namespace
