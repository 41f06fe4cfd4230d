// The heartbeat: the 15 ms main tick, the sub-execution pass it wakes, and the slow periodic work.
// Every countdown and reload value here fixes a rhythm other subjects rely on.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/time_helpers.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/named_mutex.h"

namespace {
constexpr uint32_t kMsPerDay = 86400000;
constexpr const char* kSubExecMutex = "SubXThread";
constexpr int kSubExecWaitMs = 1000;
}  // namespace

void ZarvaneState::SetMainTimer() {
  if (CFG.MainTimerMode() == '0') {
    MainTimerId = CreatePrecisionTimer(kMainTimerIntervalMs);
    WriteLog(MainTimerId == 0 ? "ERROR - Couldn't create main timer!" : "Main HIP timer set");
  } else {
    EnableToolkitTimer(true, kMainTimerIntervalMs);
    WriteLog("Main LOP timer set");
  }
}

void ZarvaneState::ReleaseMainTimer() {
  if (CFG.MainTimerMode() == '0') {
    if (MainTimerId != 0) WriteLog(KillPrecisionTimer(MainTimerId) ? "Main HIP timer released" : "Failed releasing main timer");
    MainTimerId = 0;
  } else {
    EnableToolkitTimer(false, kMainTimerIntervalMs);
    WriteLog("Main LOP Timer released");
  }
}

void ZarvaneState::MainTick() {
  // 1. A nested event loop (a message box shown by a step) must not run a second tick inside the first.
  if (ShuttingDown || inMainTick_) return;
  inMainTick_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inMainTick_};
  // Until the passes start (the first wake comes on the 101st tick) what the last tick stored goes to
  // the file now, so that a kill in the first seconds loses one tick, not every strike received so far.
  if (!passAppendStarted_ && archiveStarted_) AppendPassStrikes();

  // 2.
  if (ReceiverEnabled) PollDetector();
  // 3. with the limit 22 the keep-alive goes out on every 23rd tick
  if (CFG.DetectorType == 3 && ReceiverPresent) {
    if (++KeepAliveCount > KeepAliveLimit) {
      KeepAliveCount = 0;
      KX60_KeepAlive();
    }
  }
  // 4. a simulated capture on every fourth tick that draws above 250
  SimulationStep();
  // 5. the first tick runs it, then every 11th
  if (StatusPanelCountdown-- <= 0) {
    UpdateStatusPanel();
    StatusPanelCountdown = 10;
  }
  // 6. The clock is read once for the whole tick. The live clock's label is set when its text changes
  // (once a second), or when the label shows something else.
  const LocalTime now = clock.Now();
  if (Replaying) {
    UpdateClockLabel(ReplayClockText());
    liveClockShown_ = false;
  } else if (DateTimeTextAt(now) || !liveClockShown_) {
    liveClockShown_ = UpdateClockLabel(dateTimeText_);
  }
  // 7. first wake on the 101st tick, then every 11th; a wake that finds the last pass still queued or
  // running is skipped
  if (SubExecWakeCountdown-- <= 0) {
    passAppendStarted_ = true;  // from here every pass appends what it stored
    if (SubExecThread && SubExecThread->Resume()) PostSubExecPass();
    SubExecWakeCountdown = 10;
    FeedRateGraph();
  }
  // 8.-9. lamps go off once their lit time has passed, wrapping at midnight. A dark lamp on a strip the
  // window shows as it stands has nothing to draw.
  const uint32_t nowMs = ::TimeOfDay(now, true);
  if ((StrikeLampOn || !IndicatorsShown) &&
      (nowMs + kMsPerDay - CFG.IndicatorLitTime[0] % kMsPerDay) % kMsPerDay > StrikeLampTime)
    IndicatorsRender(IndicatorBearingText, IndicatorDistanceText, false, NoiseLampOn, false);
  if ((NoiseLampOn || !IndicatorsShown) &&
      (nowMs + kMsPerDay - CFG.IndicatorLitTime[1] % kMsPerDay) % kMsPerDay > NoiseLampTime)
    IndicatorsRender(IndicatorBearingText, IndicatorDistanceText, StrikeLampOn, false, false);
  // 10. a trigger that finds the sound busy leaves its request pending for the next tick
  if (CloseAlarmPending && SecondsSince(CloseAlarmTime) >= CFG.AlarmPause) TriggerCloseAlarm();
  if (SevereAlarmPending && SecondsSince(SevereAlarmTime) >= CFG.AlarmPause) TriggerSevereAlarm();
  if (SevereCellAlarmPending && SecondsSince(SevereCellAlarmTime) >= CFG.AlarmPause) TriggerSevereCellAlarm();
}

void ZarvaneState::RunSubExecPass() {
  if (!SubExecThread || !SubExecThread->BeginPass()) return;
  SubExecThread->RedrawReload = Replaying ? 3 : 10;
  SubExecStep();
  // The thread object may be gone if the pass ran the shutdown in a nested loop.
  if (SubExecThread) {
    if (ShuttingDown) SubExecThread->Terminate();
    SubExecThread->EndPass();
  }
}

void ZarvaneState::SubExecStep() {
  // Opened once and kept, as a handle is: six passes a second need not look the name up each time.
  if (!subExecMutex_) subExecMutex_ = std::make_unique<NamedMutex>(kSubExecMutex);
  NamedMutexLock lock(*subExecMutex_, kSubExecWaitMs);
  if (!lock.Locked()) return;
  try {
    TSubExecThread& thread = *SubExecThread;
    // 2. from 5 the first redraw comes on the 6th pass, then every 11th (every 4th while replaying)
    if (--thread.RedrawCountdown < 0) {
      if (!DrawStrikesBusy) drawStrikes(true);
      thread.RedrawCountdown = thread.RedrawReload;
    }
    // 3.
    UpdateClassDistribution();
    UpdateRates();
    UpdateRateLabels(false);
    SubExecTick();
  } catch (...) {
    WriteLog("Thread exception");
  }
}

void ZarvaneState::SubExecTick() {
  // 1.
  if (ShuttingDown) return;
  // 2. hours are not wrapped at 24
  const uint32_t age = StrikeAgeSeconds(StartTime, StartDay, StartMonth, StartYear);
  // The text shows minutes: made again only when they change.
  if (UptimeText.empty() || age / 60 != uptimeMinutes_) {
    char uptime[32];
    std::snprintf(uptime, sizeof uptime, "%02u:%02u", static_cast<unsigned>(age / 3600),
                  static_cast<unsigned>(age % 3600 / 60));
    UptimeText = uptime;
    uptimeMinutes_ = age / 60;
  }
  SysdataRender(UptimeText, 0);
  // 3. strikes are appended on the 101st pass after the last save attempt that finds unsaved strikes
  if (UnsavedStrikes && ++SaveStrikesCount > 100) {
    WriteLog("About to save strike data...");
    if (SaveStrikes()) WriteLog("Saved strike data");
  }
  // 4.
  HandleDayChange();
  // 5. before the purge time SecondsSince wraps to at least 86400 - retention
  if (SecondsSince(NextPurgeTime) < StrikeRingRetention) PurgeOldStrikes();
  // 6. statistics and graph data on the 1001st pass after the last statistics save
  if (++SaveStatsCount > 1000) {
    SaveStatData();
    WriteLog("Saving stats...");
    if (LiveGraph) {
      LiveGraph->Save();
      WriteLog("SRG serialized");
    }
  }
  // 7. once, on the first pass after all forms exist
  if (!LegendBitmapsExist() && ConfigFormExists()) {
    CreateLegendBitmaps();
    DrawStrikeAgeLegend();
  }
  // 8.
  if (CFG.DetectorType == 2 && ReceiverPresent && ReceiverEnabled && SerialContact) UpdateTripDistance();
  // 9.
  if (MapReloadEnable && MapReloadInterval >= 0 &&
      SecondsSince(MapReloadCountdown) >= static_cast<uint32_t>(MapReloadInterval)) {
    MapReloadCountdown = TimeOfDay(false);
    WriteLog("Map reload activated, calling InterceptMMap");
    InterceptMMap(true);
  }
  // 10. asked first: the query takes no lock, the setting does
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  if (numeric == nullptr || std::strcmp(numeric, "C") != 0) std::setlocale(LC_NUMERIC, "C");
  // What this pass stored goes to the file now (unsynced, no log line): a kill loses one pass at most.
  AppendPassStrikes();
}
