/*
 * Drives LifeCycleProbe through MainTick and RunSubExecPass and reads back, from the recorded call
 * names, the tick or pass on which each step ran. The fixture fixes the clock, sets up the home
 * folder, configuration defaults and logging, and creates the sub-execution thread before each
 * test. Timers, each checked across several ticks or passes, include the status panel every 11th
 * tick from the first, the graph wake from tick 101, the keep-alive every 23rd tick, the redraw
 * from pass 6, the strike save at pass 101 and the statistics at pass 1001. Reentrancy guards,
 * shutdown and exception logging are covered as well.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/core/life_cycle_probe.h"
#include "tests/support/log_lines.h"

using zvtest::LifeCycleProbe;

namespace {

// Runs ticks 1..n and returns the tick numbers on which the named step ran. When runPasses is set, a
// posted sub-execution pass runs before the next tick, as the event loop would run it.
std::vector<int> TicksWhere(LifeCycleProbe& p, const std::string& step, int n, bool runPasses = false) {
  std::vector<int> ticks;
  for (int t = 1; t <= n; ++t) {
    // Comparing counts before and after lists a tick once, however often the step ran within it.
    int before = p.Count(step);
    int posted = p.postedPasses;
    p.MainTick();
    if (p.Count(step) > before) ticks.push_back(t);
    // A pass is run only when this tick posted one, as the event loop would.
    if (runPasses && p.postedPasses > posted) p.RunSubExecPass();
  }
  return ticks;
}

std::vector<int> PassesWhere(LifeCycleProbe& p, const std::string& step, int n) {
  std::vector<int> passes;
  for (int i = 1; i <= n; ++i) {
    int before = p.Count(step);
    // Each pass is resumed first, as the posting side would resume it before the loop runs it.
    p.SubExecThread->Resume();
    p.RunSubExecPass();
    if (p.Count(step) > before) passes.push_back(i);
  }
  return passes;
}

class MainTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.Set(LocalTime{2026, 12, 14, 10, 0, 0, 0});
    p.InitHomeDir();
    p.SetConfigDefaults();
    p.SetLoggingEnabled(true);
    p.SubExecThread = std::make_unique<TSubExecThread>(true);
  }
  FakeClock clock;
  LifeCycleProbe p{clock};
};

TEST_F(MainTickTest, StatusPanelOnFirstTickThenEveryEleventh) {
  // Ticks 1, 12, 23, 34 are 11 apart.
  EXPECT_EQ(TicksWhere(p, "UpdateStatusPanel", 34), (std::vector<int>{1, 12, 23, 34}));
}

TEST_F(MainTickTest, FirstWakeOnTick101ThenEveryEleventh) {
  EXPECT_EQ(TicksWhere(p, "FeedRateGraph", 130, true), (std::vector<int>{101, 112, 123}));
  // Each wake's pass was served before the next wake, so all three wakes posted one.
  EXPECT_EQ(p.postedPasses, 3);
}

TEST_F(MainTickTest, WakeSkippedWhileThePreviousPassIsStillQueued) {
  // Nobody serves the queue: the graph is still fed, but no second pass is posted.
  EXPECT_EQ(TicksWhere(p, "FeedRateGraph", 130, false), (std::vector<int>{101, 112, 123}));
  // The wakes on ticks 112 and 123 found the first pass still queued and posted nothing.
  EXPECT_EQ(p.postedPasses, 1);
  p.RunSubExecPass();
  // Once the queue is served, the next wake, 11 ticks after 123, posts again.
  TicksWhere(p, "FeedRateGraph", 11, false);
  EXPECT_EQ(p.postedPasses, 2);
}

TEST_F(MainTickTest, KeepAliveEveryTwentyThirdTickOnlyForAPresentUsbDetector) {
  p.CFG.DetectorType = 3;
  p.ReceiverPresent = true;
  EXPECT_EQ(TicksWhere(p, "KX60_KeepAlive", 70), (std::vector<int>{23, 46, 69}));
  LifeCycleProbe other{clock};
  other.CFG.DetectorType = 1;
  other.ReceiverPresent = true;
  EXPECT_TRUE(TicksWhere(other, "KX60_KeepAlive", 70).empty());
  p.ReceiverPresent = false;
  EXPECT_TRUE(TicksWhere(p, "KX60_KeepAlive", 70).empty());
}

TEST_F(MainTickTest, PollOnlyWhileTheReceiverIsEnabled) {
  EXPECT_TRUE(TicksWhere(p, "PollDetector", 3).empty());
  p.ReceiverEnabled = true;
  EXPECT_EQ(TicksWhere(p, "PollDetector", 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(MainTickTest, SimulatedCaptureOnEveryFourthTickThatDrawsAbove250) {
  p.SimulationOn = true;
  p.SimulationCountdown = 0;  // the first draw above 250 only counts down
  p.CaptureBuffer.assign(8192 * 2, 0xAB);
  p.randomValue = 250;  // 250 % 300 is not above 250
  EXPECT_TRUE(TicksWhere(p, "GenerateSimulatedWaveform", 12).empty());
  p.randomValue = 551;  // 551 % 300 = 251
  EXPECT_EQ(TicksWhere(p, "GenerateSimulatedWaveform", 12), (std::vector<int>{2, 6, 10}));
  // Each simulated capture goes through the analysis: an empty capture is a noise event.
  EXPECT_EQ(p.DayNoiseCount, 3u);
  EXPECT_EQ(p.CaptureBuffer[8191], 0);
  EXPECT_EQ(p.CaptureBuffer[8192], 0xAB);  // only the first 8192 bytes are cleared
  // A connected receiver stops the simulator.
  p.ReceiverEnabled = true;
  EXPECT_TRUE(TicksWhere(p, "GenerateSimulatedWaveform", 12).empty());
}

TEST_F(MainTickTest, AlarmFiresOnlyOnceItsPauseHasPassed) {
  p.CFG.AlarmPause = 30;
  p.CloseAlarmTime = p.TimeOfDay(false);
  clock.AdvanceSeconds(10);
  p.CloseAlarmPending = true;  // a request 10 s after the previous close alarm
  // First tick, 10 s after the previous alarm, is too early.
  p.MainTick();
  clock.AdvanceSeconds(19);
  p.MainTick();
  EXPECT_FALSE(p.Called("TriggerCloseAlarm"));
  clock.AdvanceSeconds(1);
  // 30 s have passed, equal to the pause, and the alarm fires once.
  p.MainTick();
  EXPECT_EQ(p.Count("TriggerCloseAlarm"), 1);
  // The other two requests in their order, each with its own stamp.
  p.calls.clear();
  p.SevereAlarmPending = true;
  p.SevereCellAlarmPending = true;
  // Both stamps are a full pause old, so both alarms are due on this tick.
  p.SevereAlarmTime = p.SevereCellAlarmTime = p.TimeOfDay(false) - 30;
  p.MainTick();
  EXPECT_EQ(p.calls.back(), "TriggerSevereCellAlarm");
  EXPECT_TRUE(p.Called("TriggerSevereAlarm"));
}

TEST_F(MainTickTest, LampsGoOffAfterTheirLitTimeAcrossMidnight) {
  p.CFG.IndicatorLitTime[0] = 50;
  p.CFG.IndicatorLitTime[1] = 500;
  p.StrikeLampOn = true;
  p.NoiseLampOn = true;
  // Strike lamp lit 10 ms before midnight: off about 40 ms after it.
  clock.SetTime(23, 59, 59, 990);
  p.StrikeLampTime = p.TimeOfDay(true);
  clock.SetDate(2026, 12, 15);
  clock.SetTime(0, 0, 0, 40);
  p.NoiseLampTime = 100;  // noise lamp lit within the first 500 ms after midnight
  // At 00:00:00.040 the strike lamp has been lit 50 ms, equal to its lit time, and stays on.
  p.MainTick();
  EXPECT_TRUE(p.StrikeLampOn);
  EXPECT_FALSE(p.NoiseLampOn);  // goes off on the next tick
  clock.SetTime(0, 0, 0, 41);
  p.MainTick();
  // One millisecond later the elapsed time exceeds the lit time across the date change, and the
  // lamp goes off.
  EXPECT_FALSE(p.StrikeLampOn);
}

TEST_F(MainTickTest, NothingRunsOnceShuttingDown) {
  p.ShuttingDown = true;
  p.ReceiverEnabled = true;
  TicksWhere(p, "UpdateStatusPanel", 150, true);
  p.SubExecTick();
  // Neither 150 ticks with passes served nor a direct SubExecTick record any step.
  EXPECT_TRUE(p.calls.empty());
}

TEST_F(MainTickTest, PrecisionModeUsesItsOwnTimerAndLogsIt) {
  // Mode '0' takes the precision timer; the probe hands back id 7, and releasing it clears the id.
  p.CFG.MainTimerMode() = '0';
  p.SetMainTimer();
  EXPECT_EQ(p.MainTimerId, 7u);
  p.ReleaseMainTimer();
  EXPECT_EQ(p.MainTimerId, 0u);
  p.CFG.MainTimerMode() = '1';
  p.SetMainTimer();
  p.ReleaseMainTimer();
  // Mode '1' uses the toolkit timer at 15 ms instead.
  EXPECT_EQ(p.calls, (std::vector<std::string>{"CreatePrecisionTimer", "KillPrecisionTimer", "TimerOn15", "TimerOff"}));
  std::string log = p.Log();
  EXPECT_NE(log.find("Main HIP timer set"), std::string::npos);
  EXPECT_NE(log.find("Main HIP timer released"), std::string::npos);
  EXPECT_NE(log.find("Main LOP timer set"), std::string::npos);
  EXPECT_NE(log.find("Main LOP Timer released"), std::string::npos);
}

class SubExecPassTest : public MainTickTest {};

TEST_F(SubExecPassTest, RedrawOnPassSixThenEveryEleventhOrFourthWhileReplaying) {
  // The redraw runs on pass 6 and then every 11th pass; while replaying, every 4th pass.
  EXPECT_EQ(PassesWhere(p, "drawStrikes", 28), (std::vector<int>{6, 17, 28}));
  LifeCycleProbe r{clock};
  r.SubExecThread = std::make_unique<TSubExecThread>(true);
  r.Replaying = true;
  EXPECT_EQ(PassesWhere(r, "drawStrikes", 14), (std::vector<int>{6, 10, 14}));
}

TEST_F(SubExecPassTest, BusyRedrawIsSkippedAndTheCountdownStillReloaded) {
  p.onCall = [this](const std::string& step) {
    // Count includes the current call, so the flag is set by pass 5's label update and cleared by
    // pass 6's.
    if (step == "UpdateRateLabels") p.DrawStrikesBusy = p.Count("UpdateRateLabels") == 5;  // busy at pass 6
  };
  // The busy pass-6 redraw is skipped, yet the next one still comes 11 passes later at 17, not on
  // pass 7.
  EXPECT_EQ(PassesWhere(p, "drawStrikes", 28), (std::vector<int>{17, 28}));
}

TEST_F(SubExecPassTest, StrikesSavedOnPass101AndRetried101PassesAfterAFailure) {
  p.UnsavedStrikes = true;
  p.saveStrikesResult = false;  // the archive is locked by a replay
  // The failed save at pass 101 is retried 101 passes later, and no success line is logged.
  EXPECT_EQ(PassesWhere(p, "SaveStrikes", 202), (std::vector<int>{101, 202}));
  std::string log = p.Log();
  EXPECT_NE(log.find("About to save strike data..."), std::string::npos);
  EXPECT_EQ(log.find("Saved strike data"), std::string::npos);
  p.saveStrikesResult = true;
  PassesWhere(p, "SaveStrikes", 101);
  EXPECT_NE(p.Log().find("Saved strike data"), std::string::npos);
  // No unsaved strikes: no save, however many passes.
  LifeCycleProbe q{clock};
  q.SubExecThread = std::make_unique<TSubExecThread>(true);
  // Without unsaved strikes nothing is saved even past pass 101.
  EXPECT_TRUE(PassesWhere(q, "SaveStrikes", 150).empty());
}

TEST_F(SubExecPassTest, StatisticsOnPass1001) {
  PassesWhere(p, "UpdateRateLabels", 1000);
  EXPECT_EQ(p.SaveStatsCount, 1000);
  EXPECT_EQ(p.Log().find("Saving stats..."), std::string::npos);
  PassesWhere(p, "UpdateRateLabels", 1);
  // Pass 1001 saves the statistics and resets the count, so a further 1001 passes log the save a
  // second time.
  EXPECT_EQ(p.SaveStatsCount, 0);  // the statistics save resets its count
  PassesWhere(p, "UpdateRateLabels", 1001);
  EXPECT_EQ(zvtest::CountOf(zvtest::LogTexts(p.Log()), "Saving stats..."), 2);
}

TEST_F(SubExecPassTest, UptimeHoursAreNotWrappedAtADay) {
  p.StartTime = p.TimeOfDay(false);
  p.CurrentDate(p.StartYear, p.StartMonth, p.StartDay);
  // 30 h 5 min past the start on the previous day.
  clock.AdvanceSeconds(30 * 3600 + 5 * 60);
  p.SubExecTick();
  // Hours run past 24 instead of wrapping, and the text is drawn on row 0.
  EXPECT_EQ(p.UptimeText, "30:05");
  EXPECT_TRUE(p.Called("SysdataRender(30:05,0)"));
}

TEST_F(SubExecPassTest, PurgeFromThePurgeTimeOnAndMapReloadOnItsInterval) {
  p.NextPurgeTime = p.TimeOfDay(false) + 100;
  p.MapReloadEnable = true;
  p.MapReloadInterval = 300;
  p.MapReloadCountdown = p.TimeOfDay(false);
  clock.AdvanceSeconds(99);
  p.SubExecTick();
  EXPECT_EQ(p.Log().find("Purged"), std::string::npos);
  clock.AdvanceSeconds(1);
  // The purge runs only once the purge time is reached, at 100 s and not at 99 s, and then sets
  // the next purge one retention span later.
  p.SubExecTick();
  EXPECT_NE(p.Log().find("Purged 0 records"), std::string::npos);
  EXPECT_EQ(p.NextPurgeTime, p.TimeOfDay(false) + p.StrikeRingRetention);
  clock.AdvanceSeconds(199);
  p.SubExecTick();
  EXPECT_FALSE(p.Called("InterceptMMap(true)"));
  clock.AdvanceSeconds(1);
  // 300 s after the stamp, equal to the interval, the map reloads once and the stamp moves to now.
  p.SubExecTick();
  EXPECT_EQ(p.Count("InterceptMMap(true)"), 1);
  EXPECT_EQ(p.MapReloadCountdown, p.TimeOfDay(false));
  EXPECT_NE(p.Log().find("Map reload activated, calling InterceptMMap"), std::string::npos);
}

TEST_F(SubExecPassTest, NestedEventLoopsRunNoSecondPassOrTick) {
  p.onCall = [this](const std::string& step) {
    if (step == "drawStrikes") {  // a step that spins the event loop
      p.SubExecThread->Resume();
      p.RunSubExecPass();
    }
    if (step == "UpdateStatusPanel") p.MainTick();
  };
  PassesWhere(p, "drawStrikes", 6);
  // The pass nested inside the redraw did not run, so only one redraw happened and six label
  // updates, one per outer pass.
  EXPECT_EQ(p.Count("drawStrikes"), 1);
  EXPECT_EQ(p.Count("UpdateRateLabels"), 6);
  p.MainTick();
  // The tick nested inside the status panel step did not run the panel a second time.
  EXPECT_EQ(p.Count("UpdateStatusPanel"), 1);
}

TEST_F(SubExecPassTest, AnExceptionIsLoggedAndTheNextPassRunsNormally) {
  p.onCall = [this](const std::string& step) {
    if (step == "UpdateRateLabels" && p.Count(step) == 1) throw std::runtime_error("draw failed");
  };
  PassesWhere(p, "UpdateRateLabels", 2);
  EXPECT_NE(p.Log().find("Thread exception"), std::string::npos);
  // The throw on the first pass skipped its SubExecTick, so the uptime was rendered once, on the
  // second pass.
  EXPECT_EQ(p.Count("SysdataRender(00:00,0)"), 1);  // the second pass reached SubExecTick
}

TEST_F(SubExecPassTest, APassThatEndsWhileShuttingDownEndsTheSequence) {
  p.ShuttingDown = true;
  PassesWhere(p, "UpdateRateLabels", 1);
  EXPECT_TRUE(p.SubExecThread->Terminated());
  // After a pass that ends during shutdown, the thread is terminated and refuses to resume.
  EXPECT_FALSE(p.SubExecThread->Resume());
}

}  // namespace
