// The main tick's alarm decisions with a driven clock: the pause, the pending request, the busy mutex.
#include <gtest/gtest.h>

#include "tests/alarms/sound_fixture.h"
#include "tests/support/log_lines.h"

using zvtest::SoundHarness;
using zvtest::SoundMutexHolder;

namespace {

class AlarmTrigger : public ::testing::Test {
 protected:
  void SetUp() override {
    h.state->SubExecThread = std::make_unique<TSubExecThread>(true);
    h.state->CFG.AlarmPause = 30;
    h.state->CFG.AlarmLoops = 1;
    h.Load(2, h.WriteFile("close.wav", zvtest::MakeWav(100)));
  }
  SoundHarness h;
};

TEST_F(AlarmTrigger, PendingCloseAlarmWaitsOutThePauseSinceTheLastOne) {
  ZarvaneState& s = *h.state;
  s.CloseAlarmTime = s.TimeOfDay(false);
  h.clock.AdvanceSeconds(10);
  s.CloseAlarmPending = true;  // a close strike 10 s after the last close alarm
  h.clock.AdvanceSeconds(19);
  s.MainTick();
  EXPECT_TRUE(s.CloseAlarmPending);
  EXPECT_EQ(h.Count("CALARM!!!"), 0);
  h.clock.AdvanceSeconds(1);
  s.MainTick();
  EXPECT_FALSE(s.CloseAlarmPending);
  EXPECT_EQ(s.CloseAlarmTime, s.TimeOfDay(false));
  EXPECT_EQ(h.Count("CALARM!!!"), 1);
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.player.Requests().size(), 1u);
}

TEST_F(AlarmTrigger, BusySoundLeavesEveryRequestPendingUntilItIsFree) {
  ZarvaneState& s = *h.state;
  uint32_t before = s.TimeOfDay(false);
  s.CloseAlarmTime = s.SevereAlarmTime = s.SevereCellAlarmTime = before;
  h.clock.AdvanceSeconds(60);
  s.CloseAlarmPending = s.SevereAlarmPending = s.SevereCellAlarmPending = true;
  {
    SoundMutexHolder beepPlaying;
    s.MainTick();
    EXPECT_TRUE(s.CloseAlarmPending && s.SevereAlarmPending && s.SevereCellAlarmPending);
    EXPECT_EQ(s.CloseAlarmTime, before);
    EXPECT_EQ(s.Sound().AlarmThreadsAlive(), 0u);
  }
  // Free again, the first tick sounds the first request. An alarm it starts may take the sound before the
  // same tick reaches the next request, which then waits for a later tick: each sounds once the sound is
  // free, once each, in the order they are checked.
  h.clock.AdvanceSeconds(1);
  s.MainTick();
  EXPECT_FALSE(s.CloseAlarmPending);
  EXPECT_EQ(s.CloseAlarmTime, s.TimeOfDay(false));
  constexpr int kTicks = 5;  // two would do: one per request a busy sound can hold back
  for (int tick = 0; tick < kTicks && (s.SevereAlarmPending || s.SevereCellAlarmPending); ++tick) {
    ASSERT_TRUE(h.AlarmsDone());
    h.clock.AdvanceSeconds(1);
    s.MainTick();
  }
  EXPECT_FALSE(s.SevereAlarmPending || s.SevereCellAlarmPending);
  ASSERT_TRUE(h.AlarmsDone());
  EXPECT_EQ(h.Count("CALARM!!!"), 1);
  EXPECT_EQ(h.Count("SALARM!!!"), 1);
  EXPECT_EQ(h.Count("CSALARM!!!"), 1);
  EXPECT_TRUE(zvtest::InOrder(h.LogLines(), {"CALARM!!!", "SALARM!!!", "CSALARM!!!"}));
}

TEST_F(AlarmTrigger, StampsWrapAtMidnight) {
  ZarvaneState& s = *h.state;
  h.clock.SetTime(23, 59, 50);
  s.SevereAlarmTime = s.TimeOfDay(false);
  s.SevereAlarmPending = true;
  h.clock.SetTime(0, 0, 19);  // 29 s later, across midnight
  s.MainTick();
  EXPECT_TRUE(s.SevereAlarmPending);
  h.clock.SetTime(0, 0, 20);
  s.MainTick();
  EXPECT_FALSE(s.SevereAlarmPending);
}

}  // namespace
