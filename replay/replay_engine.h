#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/replay_view.h"
#include "core/statistics_source.h"
#include "core/storm_cell.h"
#include "replay/replay_ring.h"

class SunCalc;
class ZarvaneState;
class ZV24Graph;

// How an initialisation ended. The window shows "No data found in archive" for NoData and "Invalid file"
// for OpenError; CopyError (the temp copy of today's file failed) is only logged. PreviewError: the
// activity graph could not read the chosen file, which the file label alone reports.
enum class ReplayInitResult { Ok, NoData, OpenError, CopyError, PreviewError };

// The replay engine: plays a day file back on the main window under a virtual clock, with a ring,
// a tracker, statistics, a night factor and a strike-rate graph of its own. Window-free: the replay
// window holds it, drives its timer and mirrors its texts; the main window reads it through ReplayView
// and StatisticsSource while Replaying is set. Everything runs on the GUI thread.
class ReplayEngine final : public ReplayView, public StatisticsSource {
 public:
  explicit ReplayEngine(ZarvaneState& main);
  ~ReplayEngine() override;
  ReplayEngine(const ReplayEngine&) = delete;
  ReplayEngine& operator=(const ReplayEngine&) = delete;

  // ----- what the window mirrors (ViewChanged is called after each change)
  std::function<void()> ViewChanged;
  bool TimerOn = false;
  uint32_t TimerPeriodUs = 1000000;  // the Linux tick period, see SetSpeed
  std::string CaptionText = "Archive replay";
  std::string SpeedText = "Speed 1x";
  std::string FileText = "No archive";
  uint32_t FileColour = 0x000000;
  // The set-up dialog's range: positions in half hours (48 = the end of the day).
  int32_t SetupStartPos = 0;
  int32_t SetupStopPos = 48;
  // Asked of the window: release the set-up dialog's loop buttons, close the activity graph.
  std::function<void()> ReleaseLoopButtons;
  std::function<void()> CloseActivityGraph;

  // ----- the replay state
  std::string ReplayArchiveName;  // empty = nothing loaded
  std::string ReplayArchivePath;
  bool ReplayLiveArchive = false;
  std::string ReplayTempFolder;
  std::string ReplayTempName;
  int64_t ReplayDataStart = 0;  // index of the first record
  int64_t ReplayFilePos = 0;    // index of the first record not yet taken
  uint32_t VirtualClock = 0;
  uint32_t ReplayStartTime = 0;
  uint32_t ReplayStopTime = 86400;
  uint16_t ReplayDate[3] = {0, 0, 0};
  uint32_t ReplayLastTstamp = 0;
  uint32_t ReplaySpeedFactor = 1;
  uint32_t ReplayTimerInterval = 1000;  // ms, the classic figure
  uint32_t ReplayStepSeconds = 1;
  uint32_t ReplayClockStep = 0;
  bool ReplayStopped = true;
  bool ReplayInitialized = false;
  bool ReplayArchiveError = false;
  bool ReplayLoopPending = false;
  int32_t ReplayLoopCountdown = 50;
  bool ReplayRedrawIncremental = false;
  ReplayStrikeRing Ring;
  std::unique_ptr<TStormCell> ReplayTracker;
  std::unique_ptr<ZV24Graph> ReplayGraph;
  uint32_t ReplayStatistics[4] = {0, 0, 0, 0};  // strikes, close strikes, noises, peak strike rate
  uint32_t ReplayClassCounts[4] = {0, 0, 0, 0};  // +IC, -IC, +CG, -CG
  int32_t ReplayLastClass = -1;
  struct StrikeEntry {
    uint32_t Tstamp = 0;
    int32_t DistanceCorrected = 0;
    int32_t StrikeClass = -1;
  };
  struct NoiseEntry {
    uint32_t Tstamp = 0;
    int32_t Value = -1;
  };
  static constexpr size_t kListSize = 1000;
  std::vector<StrikeEntry> ReplayStrikeList;  // empty while not initialised
  std::vector<NoiseEntry> ReplayNoiseList;
  size_t StrikeListIndex = 0;
  size_t NoiseListIndex = 0;
  uint32_t ReplayGraphCounts[7] = {};  // all, close, noises, classes 0..3 of the last minute
  uint32_t ReplayPeakStrikeRate = 0;
  std::string ReplayPeakRateText;
  std::string ReplayPeakTimeText;
  double ReplayNightFactor = 1.0;
  std::unique_ptr<SunCalc> ReplaySun;  // the replay's own sun: its daylight-saving override ends with it

  // ----- operations
  ReplayInitResult RPLInitialize();
  void RPLUninitialize(bool final);
  // The open sequence for a chosen file: uninitialises a loaded archive, then initialises this one.
  ReplayInitResult OpenArchive(const std::string& path);
  void ReplayStep();
  void FeedReplayGraph(uint32_t clock);
  void TimerTick();
  void TmrTimer();  // one tick of the window's timer
  void Run();
  void Stop();
  ReplayInitResult Reset();
  ReplayInitResult SetLoop(uint32_t spanSeconds);
  void Restart(bool catchUp);
  void SetSpeed(int step);
  void ResetState();
  void ResetTracker();
  void UpdateNightFactor();
  // The replay's graph, created when missing (the window hands it to the painter).
  ZV24Graph& CreateGraph();
  bool ArchiveLoaded() const { return !ReplayArchiveName.empty(); }
  bool FileOpen() const { return !fileBytes_.empty(); }
  // This engine is the running replay of the main window.
  bool Replaying() const;
  bool ButtonsAllowed() const { return ArchiveLoaded() && !ReplayArchiveError; }
  // A valid speed factor from any stored value: 1 .. 2048, powers of two, 128 taken as 256.
  static uint32_t NormaliseSpeed(uint32_t factor);
  // The Linux tick period of a speed factor in microseconds (see SetSpeed).
  static uint32_t TickPeriodUs(uint32_t factor);
  // Whole milliseconds for the next tick of a period, carrying the fraction over to later ticks so that
  // the mean interval is the period.
  static int NextTimerIntervalMs(uint32_t periodUs, uint32_t& carriedUs);

  // ----- ReplayView
  const StrikeRecord* RecordAt(int32_t slot) const override;
  const StrikeRecord* NewestRecord() const override;
  uint8_t CorrelatedAt(int32_t slot) const override;
  bool FirstSlot(int32_t& slot) const override;
  bool NextSlot(int32_t& slot) const override;
  bool RedrawIncremental() const override { return ReplayRedrawIncremental; }
  int32_t DrawStartSlot() const override { return Ring.DrawStart(); }
  void RedrawDone() override { ReplayRedrawIncremental = true; }
  std::string ClockText(bool mark) const override;
  uint32_t SecondsOfDay() const override { return VirtualClock; }
  TStormCell* Tracker() override { return ReplayTracker.get(); }
  ZV24Graph* Graph() override { return ReplayGraph.get(); }

  // ----- StatisticsSource
  uint32_t StrikeRate() const override { return ReplayGraphCounts[0]; }
  uint32_t CloseRate() const override { return ReplayGraphCounts[1]; }
  uint32_t NoiseRate() const override { return ReplayGraphCounts[2]; }
  uint32_t PeakRate() const override { return ReplayStatistics[3]; }
  void RaisePeakRate(uint32_t rate) override {
    if (ReplayStatistics[3] <= rate) ReplayStatistics[3] = rate;
  }
  std::array<uint32_t, 4> ClassCounts() const override;
  int32_t LastStrikeClass() const override { return ReplayLastClass; }
  DayTotals Totals() const override { return {ReplayStatistics[0], ReplayStatistics[1], ReplayStatistics[2]}; }

 private:
  class TrackerHost;
  void Changed();
  void SetReplaying(bool on);
  ReplayInitResult OpenReplayFile(const std::string& path);
  std::string CopyArchiveToTemp(const std::string& path);
  void DeleteTempArchive();
  void ClearGraphLists();
  void CatchStart();
  bool ReadRecord(int64_t index, StrikeRecord& r) const;
  bool RingAdd(const StrikeRecord& r);
  void TakeNoise(const StrikeRecord& r);
  void TakeStrike(const StrikeRecord& r);
  // Into the ring; a step that has taken nearly a ring's worth of records since its first strike puts
  // them on the map first, so that none is overwritten before it was drawn.
  bool AddToRing(const StrikeRecord& r);
  // The lamps and the last-strike box once per step, as the step's last record left them.
  void ShowStepIndicators();
  void RepaintMap();

  ZarvaneState& main_;
  std::unique_ptr<TrackerHost> host_;
  // What the records of the running step leave to be shown at its end.
  struct StepShown {
    bool strike = false;
    bool noise = false;
    int32_t bearing = 0;
    int32_t distance = 0;
    bool drawPending = false;  // strikes in the ring from DrawStart on wait for the map
    int32_t addedSinceDrawStart = 0;
  };
  StepShown step_;
  std::vector<uint8_t> fileBytes_;  // the archive (or its temp copy) read whole; empty = no file
};
