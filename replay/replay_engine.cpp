// The replay engine's life: initialisation from a day file (or a temp copy of today's), the speed steps,
// play and stop, reset, loops and the clock text. The steps that take records are in replay_step.cpp.
#include "replay/replay_engine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "archive/archive_file.h"
#include "core/sun_calc.h"
#include "core/time_helpers.h"
#include "core/zarvane_state.h"
#include "core/zv24_graph.h"
#include "platform/file_ops.h"
#include "replay/archive_activity.h"
#include "replay/replay_archive.h"

namespace {

// Seconds in a day: the default stop time, and the upper bound the clock text clamps to.
constexpr uint32_t kDaySeconds = 86400;

// Lowers each byte as unsigned char before comparing, so names differing only in case match and
// names of different length never do; used to tell whether the chosen file is today's live
// archive.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The replay tracker's view of the world: the main window's settings, the replay's clock, rate and
// night factor.
class ReplayEngine::TrackerHost final : public StormCellHost {
 public:
  // Holds references only; the engine and the main state must outlive it.
  TrackerHost(ReplayEngine& engine, ZarvaneState& main) : engine_(engine), main_(main) {}
  // The night factor and the clock come from the replay, not the live state, so the tracker works
  // on replay time.
  double NightFactor() const override { return engine_.ReplayNightFactor; }
  double NightRangingBounds() const override { return main_.NightRangingBounds; }
  int32_t TRACLifetime() const override { return main_.TRACLifetime; }
  double CouplingAngle() const override { return main_.CFG.CouplingAngle; }
  double CouplingRange() const override { return main_.CFG.CouplingRange; }
  // The strike rate given to the tracker is the replay graph's count of all strikes in the last
  // minute.
  double StrikeRate() const override { return engine_.ReplayGraphCounts[0]; }
  uint32_t VirtualClock() const override { return engine_.VirtualClock; }
  std::string HomeDir() const override { return main_.HOME_DIR; }
  void WriteLog(const std::string& text) override { main_.WriteLog(text); }

 private:
  ReplayEngine& engine_;
  ZarvaneState& main_;
};

// host_ is built in the initialiser list, before the body makes the tracker that refers to it.
ReplayEngine::ReplayEngine(ZarvaneState& main) : main_(main), host_(std::make_unique<TrackerHost>(*this, main)) {
  ReplayTracker = std::make_unique<TStormCell>(1, main_.clock, *host_);
  main_.WriteLog("RPL Constructor");
}

// Uninitialising ends the replay and removes any temp copy; the pointer checks then clear every
// link in the main state that still names this engine, so nothing reads through a dangling
// pointer.
ReplayEngine::~ReplayEngine() {
  if (ReplayInitialized || Replaying()) RPLUninitialize(true);
  if (main_.ActiveReplay == this) main_.ActiveReplay = nullptr;
  if (main_.ReplayStatisticsSource == this) main_.ReplayStatisticsSource = nullptr;
}

// Both must agree: the main state may be replaying through another engine.
bool ReplayEngine::Replaying() const { return main_.Replaying && main_.ActiveReplay == this; }

void ReplayEngine::Changed() {
  if (ViewChanged) ViewChanged();
}

// The flag, both links and the main clock change together so they never disagree; turning off
// zeroes the main state's virtual clock.
void ReplayEngine::SetReplaying(bool on) {
  main_.Replaying = on;
  main_.ActiveReplay = on ? this : nullptr;
  main_.ReplayStatisticsSource = on ? this : nullptr;
  main_.VirtualClock = on ? VirtualClock : 0;
}

// Created once; later calls return the same graph.
ZV24Graph& ReplayEngine::CreateGraph() {
  if (!ReplayGraph) {
    ReplayGraph = std::make_unique<ZV24Graph>(main_.clock, "Replay", "", main_.SRGTimeRange, true,
                                              main_.CreateGraphBitmap());
    // Where the live graph sits, with the live graph's settings; the replay clock repaints it.
    ReplayGraph->ResizeBitmap(main_.LabelFontSize, main_.GraphGeometry);
    main_.SRG2TransferSettings(ReplayGraph.get());
    ReplayGraph->SetClock(0);
  }
  return *ReplayGraph;
}

// ---------------------------------------------------------------- initialisation

std::string ReplayEngine::CopyArchiveToTemp(const std::string& path) {
  // Copies the live day file into the home temp folder as _rpl plus the tick count, so the replay
  // reads a copy the live writer does not touch. Returns the copy's path, or an empty string after
  // a failed copy.
  ReplayTempFolder = main_.HomeFile("temp").string();
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%u", TickCount57(main_.clock));
  ReplayTempName = (std::filesystem::path(ReplayTempFolder) / (std::string("_rpl") + stamp)).string();
  MakeDirectory(ReplayTempFolder);
  // A leftover file of the same name is removed so the copy starts fresh.
  if (PathIsFile(ReplayTempName)) RemoveFile(ReplayTempName);
  // Anything but Moved is a failure; the name is cleared so a later DeleteTempArchive removes
  // nothing.
  if (CopyFileVerified(path, ReplayTempName) != MoveResult::Moved) {
    main_.WriteLog("RPL/Temp filecopy failed");
    ReplayTempName.clear();
    return {};
  }
  return ReplayTempName;
}

void ReplayEngine::DeleteTempArchive() {
  // Only a name of ours, inside the home folder's temp folder.
  const std::filesystem::path folder = main_.HomeFile("temp");
  bool deleted = false;
  if (!ReplayTempName.empty()) {
    const std::filesystem::path name(ReplayTempName);
    // The name must sit directly in the temp folder and start with _rpl, so an empty or unrelated
    // ReplayTempName deletes no other file.
    if (SameDirectory(name.parent_path(), folder) && name.filename().string().rfind("_rpl", 0) == 0) {
      deleted = RemoveFile(name);
    }
  }
  std::error_code ec;
  std::filesystem::remove(folder, ec);  // only when empty
  main_.WriteLog("RPL/Delete tempfile " + ReplayTempName);
  main_.WriteLog(std::string("RPL/Delete tempfile operation returned ") + (deleted ? "true" : "false"));
  // Cleared whether or not the delete worked, so a second call leaves files alone.
  ReplayTempName.clear();
}

// Keeps the bytes only when they classify as an archive with a usable record; on every other
// outcome fileBytes_ stays empty and FileOpen is false. An unreadable file and bytes that are not
// an archive both give OpenError.
ReplayInitResult ReplayEngine::OpenReplayFile(const std::string& path) {
  fileBytes_.clear();
  std::vector<uint8_t> bytes;
  if (!ReadArchiveBytes(path, bytes)) return ReplayInitResult::OpenError;
  switch (ClassifyReplayArchive(bytes.data(), bytes.size())) {
    case ReplayArchiveKind::NotArchive:
      return ReplayInitResult::OpenError;
    case ReplayArchiveKind::NoRecords:
      return ReplayInitResult::NoData;
    case ReplayArchiveKind::Archive:
      break;
  }
  fileBytes_ = std::move(bytes);
  return ReplayInitResult::Ok;
}

// The index counts whole records after the header; false outside the file or for a rejected
// record.
bool ReplayEngine::ReadRecord(int64_t index, StrikeRecord& r) const {
  return ReplayRecordAt(fileBytes_.data(), fileBytes_.size(), index, r);
}

// Resets every replay structure and opens the file, reading a temp copy when it is today's live
// archive. On success it sets the clock to the first usable record's time and switches the main
// state into replay. On NoData or an open failure it returns with ReplayInitialized already true
// and Replaying unset, so its callers follow with RPLUninitialize(true).
ReplayInitResult ReplayEngine::RPLInitialize() {
  main_.WriteLog("RPL/RPLInitialize invoked");
  Ring.Init();
  main_.WriteLog("RPL/Strike buffer allocated 1000 elements");
  if (!ReplayTracker) {
    ReplayTracker = std::make_unique<TStormCell>(1, main_.clock, *host_);
    main_.WriteLog("RPL/Init allocated SC");
  } else {
    main_.WriteLog("RPL/Init SC already allocated");
  }
  ResetTracker();
  std::fill(std::begin(ReplayClassCounts), std::end(ReplayClassCounts), 0u);
  // -1 means no strike class seen yet.
  ReplayLastClass = -1;
  std::fill(std::begin(ReplayStatistics), std::end(ReplayStatistics), 0u);
  std::fill(std::begin(ReplayGraphCounts), std::end(ReplayGraphCounts), 0u);
  // Both lists are filled to kListSize here; RPLUninitialize empties them again.
  ReplayStrikeList.assign(kListSize, StrikeEntry{});
  ReplayNoiseList.assign(kListSize, NoiseEntry{});
  ClearGraphLists();
  int w = 0, h = 0;
  main_.MapPictureSize(w, h);
  // The tracker is centred on half the map picture's size, at the configured map range.
  ReplayTracker->SetMapGeometry(w / 2, h / 2, static_cast<int32_t>(main_.CFG.MapRange));

  ReplayInitialized = true;
  VirtualClock = 0;
  ReplayStopped = true;
  ReplayRedrawIncremental = true;
  ReplayArchiveError = false;
  fileBytes_.clear();
  // Compared by file name only, not by folder.
  ReplayLiveArchive = SameNameIgnoringCase(ReplayArchiveName, main_.ArchiveName);

  // Pending live strikes and statistics are written first, so the file read next holds them; both
  // save counters restart at zero.
  if (main_.UnsavedStrikes) {
    main_.SaveStatData();
    main_.SaveStrikes();
    main_.SaveStrikesCount = main_.SaveStatsCount = 0;
  }

  // The day file is locked only while it is copied; the replay then reads the copy, and the live
  // archive goes on being written.
  main_.ArchiveLockedByReplay = true;
  // For today's file the copy is opened instead; an empty copy path means the copy failed, and the
  // lock is released before CopyError returns.
  std::string source = ReplayArchivePath;
  if (ReplayLiveArchive) {
    source = CopyArchiveToTemp(ReplayArchivePath);
    if (source.empty()) {
      main_.ArchiveLockedByReplay = false;
      return ReplayInitResult::CopyError;
    }
  }
  ReplayInitResult result = OpenReplayFile(source);
  // The lock ends as soon as the bytes are in memory, whatever the open returned.
  main_.ArchiveLockedByReplay = false;
  if (result == ReplayInitResult::OpenError) {
    main_.WriteLog("Error opening replay archive " + ReplayArchiveName);
    // Only OpenError removes the copy here; on NoData it stays until RPLUninitialize deletes it,
    // because ReplayLiveArchive is set.
    if (ReplayLiveArchive) DeleteTempArchive();
    return result;
  }
  main_.WriteLog("Replay archive opened...");
  main_.WriteLog("Archive headers discarded");
  // Positions are record indices, not byte offsets.
  ReplayDataStart = ReplayFilePos = 0;

  if (result == ReplayInitResult::NoData) {
    main_.WriteLog("No complete record could be read");
    return result;
  }
  StrikeRecord first{};
  int64_t i = 0;
  while (!ReadRecord(i, first)) ++i;  // an archive has at least one usable record
  ReplayDataStart = ReplayFilePos = i;
  // The clock, start time and last timestamp all begin at the first usable record; the stop time
  // defaults to the end of the day.
  VirtualClock = ReplayStartTime = ReplayLastTstamp = first.Tstamp;
  ReplayStopTime = kDaySeconds;
  // The record's date feeds the clock text and the sun computation.
  ReplayDate[0] = first.Year;
  ReplayDate[1] = first.Month;
  ReplayDate[2] = first.Day;
  char text[64];
  std::snprintf(text, sizeof text, "Virtual clock set at %u s", VirtualClock);
  main_.WriteLog(text);
  TimerPeriodUs = TickPeriodUs(ReplaySpeedFactor);

  // From here the main state points at this engine and carries its virtual clock.
  SetReplaying(true);
  RepaintMap();
  UpdateNightFactor();
  main_.BuildTRACReport(ReplayTracker.get(), false);
  main_.WriteLog("Replay initialization complete");
  Changed();
  return ReplayInitResult::Ok;
}

void ReplayEngine::RepaintMap() {
  main_.BlitBackground();
  main_.DrawMapOverlay(main_.MapRangeKm());
}

// With final false the engine stays initialised and linked as the active replay, and its graph is
// emptied for a fresh start (Reset, SetLoop, OpenArchive). With final true the replay ends, the
// main state's links and the archive lock are dropped, and the graph's loop stops. Both free the
// file bytes, the lists and the ring.
void ReplayEngine::RPLUninitialize(bool final) {
  main_.WriteLog("RPL/RPLUninitialize invoked");
  main_.TRACReportLast = 0;
  if (final) {
    ReplayInitialized = false;
    SetReplaying(false);
    main_.ArchiveLockedByReplay = false;
    if (ReplaySun) ReplaySun.reset();  // the daylight-saving override goes with the replay
  }
  TimerOn = false;
  fileBytes_.clear();
  // Releases a whole day file's memory instead of keeping its capacity.
  fileBytes_.shrink_to_fit();
  // Either flag is enough; DeleteTempArchive itself removes only a file of ours.
  if (ReplayLiveArchive || !ReplayTempName.empty()) DeleteTempArchive();
  main_.WriteLog("RPL/RPLUninitialize 1.0");
  ReplayStrikeList.clear();
  ReplayNoiseList.clear();
  main_.WriteLog("RPL/RPLUninitialize 1.1");
  if (ReplayGraph) {
    if (final) {
      ReplayGraph->LoopRunning = false;
    } else {
      ReplayGraph->Reset();
      ReplayGraph->TransferSettings();  // the emptied graph is shown at once
    }
  }
  main_.WriteLog("RPL/RPLUninitialize 1.2");
  if (CloseActivityGraph) CloseActivityGraph();
  Ring.Free();
  Changed();
}

// Stops playback and opens path as the new replay. A loaded archive is first uninitialised with
// final false, and the file label takes the new file's name. Any result other than Ok leaves
// nothing loaded.
ReplayInitResult ReplayEngine::OpenArchive(const std::string& path) {
  Stop();
  ReplayArchivePath = path;
  if (path.empty()) return ReplayInitResult::OpenError;
  // A file already flagged by the preview keeps its red label and is not opened.
  if (ReplayArchiveError) {
    FileText = "File Error";
    FileColour = 0x0000FF;
    Changed();
    return ReplayInitResult::PreviewError;
  }
  main_.WriteLog("Open process 0");
  main_.WriteLog("Open process 1");
  if (ArchiveLoaded() || ReplayInitialized) {
    RPLUninitialize(false);
    main_.WriteLog("Open process 1.1");
  }
  main_.WriteLog("Open process 2");
  ReplayArchiveName = std::filesystem::path(path).filename().string();
  FileText = ReplayArchiveName;
  FileColour = 0x000000;
  main_.WriteLog("Open process 3");
  main_.CFG.ReplayLoopSpan = 2;
  const ReplayInitResult result = RPLInitialize();
  main_.WriteLog("Open process 4");
  if (result != ReplayInitResult::Ok) {
    // Nothing is left half open: no name, no replay, no lock.
    RPLUninitialize(true);
    ReplayArchiveName.clear();
    ReplayArchivePath.clear();
    FileText = "No archive";
  }
  // The preview graph closes whether or not the open worked.
  if (CloseActivityGraph) CloseActivityGraph();
  Changed();
  return result;
}

// ---------------------------------------------------------------- speed, play, stop

uint32_t ReplayEngine::NormaliseSpeed(uint32_t factor) {
  // Example: 100 gives 64; 128 and 200 both give 256 (200 rounds down to 128, then to 256); 5000
  // gives 2048; 0 gives 1.
  if (factor <= 1) return 1;
  if (factor >= 2048) return 2048;
  uint32_t p = 1;
  while (p * 2 <= factor) p *= 2;  // the power of two at or below
  return p == 128 ? 256 : p;
}

// The labels were made for a timer that cannot tick faster than about 64 times a second (15.625 ms):
// up to 64x the tick is 1000/factor ms with one second per tick, above it 15.625 ms with factor/128
// seconds per tick, which makes the labelled speeds (128x .. 1024x) true. The window spreads the
// fractional period over its ticks.
uint32_t ReplayEngine::TickPeriodUs(uint32_t factor) {
  factor = NormaliseSpeed(factor);
  // 64x already gives 15625 us, so the period stops shrinking at 64x and only the seconds per tick
  // grow above it.
  return factor <= 64 ? 1000000 / factor : 15625;
}

// Adds the carried sub-millisecond part to the period, returns the whole milliseconds and carries
// the rest. Example: 15625 us with 0 carried gives 15 ms and carries 625; the next call has 16250
// us, which gives 16 ms and carries 250. The result is never below 1 ms.
int ReplayEngine::NextTimerIntervalMs(uint32_t periodUs, uint32_t& carriedUs) {
  const uint64_t total = uint64_t{periodUs} + carriedUs % 1000;
  carriedUs = static_cast<uint32_t>(total % 1000);
  return std::max(static_cast<int>(total / 1000), 1);
}

void ReplayEngine::SetSpeed(int step) {
  // A step needs a loaded archive; step 0 rebuilds the texts and intervals from the current factor
  // even with nothing loaded, but any archive error blocks both.
  if (ReplayArchiveError || (step != 0 && !ArchiveLoaded())) return;
  uint32_t f = ReplaySpeedFactor;
  if (step > 0) f = std::min<uint32_t>(f * 2, 2048);
  if (step < 0) f = std::max<uint32_t>(f / 2, 1);
  // 128 is skipped: halving 256 lands on 64, and doubling 64 lands on 256.
  if (f == 128) f = step < 0 ? 64 : 256;
  ReplaySpeedFactor = NormaliseSpeed(f);
  ReplayTimerInterval = std::max<uint32_t>(1000 / ReplaySpeedFactor, 1);
  // Above 64x a tick advances factor/128 seconds: 256x gives 2 s, 2048x gives 16 s.
  ReplayStepSeconds = ReplaySpeedFactor <= 64 ? 1 : std::max<uint32_t>(ReplaySpeedFactor / 128, 1);
  ReplayClockStep = step == 0 ? 0 : ReplayStepSeconds;
  // Above 64x the label shows half the factor, so 256 reads 128x and 2048 reads 1024x.
  const uint32_t shown = ReplaySpeedFactor <= 64 ? ReplaySpeedFactor : ReplaySpeedFactor / 2;
  SpeedText = "Speed " + std::to_string(shown) + "x";
  if (step != 0) {
    TimerPeriodUs = TickPeriodUs(ReplaySpeedFactor);
    main_.CFG.ReplaySpeed = ReplaySpeedFactor;
    // A stopped replay stays stopped at the new speed.
    if (ReplayStopped) ReplayClockStep = 0;
  }
  Changed();
}

// Starts the clock at the current step size and turns the window's timer on; the caption shows
// LOOP while the loop setting is on.
void ReplayEngine::Run() {
  ReplayClockStep = ReplayStepSeconds;
  ReplayStopped = false;
  TimerOn = true;
  TimerPeriodUs = TickPeriodUs(ReplaySpeedFactor);
  CaptionText = main_.CFG.ReplayLoop ? "Archive replay [LOOP]" : "Archive replay [PLAY]";
  main_.WriteLog("RPL/Run Invoked");
  main_.WriteLog("RPL/Running...");
  Changed();
}

// Also clears incremental redraw, so the view sees a full redraw until RedrawDone.
void ReplayEngine::Stop() {
  ReplayStopped = true;
  ReplayRedrawIncremental = false;
  ReplayClockStep = 0;
  TimerOn = false;
  CaptionText = "Archive replay [STOP]";
  Changed();
}

// Takes the main window's peak rate and texts before the replay and calls TakePeakCopy. It then
// resets the loop countdown and takes the speed from the configuration, leaving the replay stopped
// with the timer off.
void ReplayEngine::ResetState() {
  ReplayPeakRateText = main_.PeakRateText;
  ReplayPeakTimeText = main_.PeakTimeText;
  ReplayPeakStrikeRate = main_.PeakStrikeRate;
  main_.TakePeakCopy();
  ReplayLoopCountdown = 50;
  ReplayLoopPending = false;
  ReplayTimerInterval = 1000;
  ReplayLastTstamp = 0;
  ReplaySpeedFactor = NormaliseSpeed(main_.CFG.ReplaySpeed);
  // Step 0 rebuilds the speed text and tick step without writing the speed back to the
  // configuration.
  SetSpeed(0);
  ReplayStartTime = 0;
  ReplayStopped = true;
  TimerOn = false;
  Changed();
}

void ReplayEngine::ResetTracker() {
  if (!ReplayTracker) return;
  // Resets each cell by index; without a tracker nothing happens.
  for (int32_t i = 0; i < static_cast<int32_t>(ReplayTracker->Cells.size()); ++i) ReplayTracker->ResetCell(i);
}

// Closes and reopens the same file, then sets the clock to the set-up dialog's range in half hours
// (start 0..47, stop 1..48). Example: start 4 and stop 10 play from 7200 s to 18000 s.
ReplayInitResult ReplayEngine::Reset() {
  Stop();
  main_.WriteLog("RPL/Reset initiated");
  ResetTracker();
  RPLUninitialize(false);
  const ReplayInitResult result = RPLInitialize();
  if (result != ReplayInitResult::Ok) {
    // A failed reopen ends the replay completely.
    RPLUninitialize(true);
    return result;
  }
  ReplayStartTime = static_cast<uint32_t>(std::clamp(SetupStartPos, 0, 47)) * 1800;
  ReplayStopTime = static_cast<uint32_t>(std::clamp(SetupStopPos, 1, 48)) * 1800;
  VirtualClock = ReplayStartTime;
  Restart(false);
  return result;
}

// Replays the last span seconds of today's live archive, up to the current time of day. Example:
// at 36000 s with span 3600 the replay runs from 32400 s to 36000 s; a span at or above the time
// of day starts at 0.
ReplayInitResult ReplayEngine::SetLoop(uint32_t span) {
  Stop();
  main_.WriteLog("RPL/SetLoop initiated");
  if (ReplayTracker) {
    ResetTracker();
    RPLUninitialize(false);
  }
  ReplayArchiveName = main_.ArchiveName;
  ReplayArchivePath = main_.ArchivePath().string();
  FileText = ReplayArchiveName;
  FileColour = 0x000000;
  main_.WriteLog("RPL/Todays archive is " + ReplayArchiveName);
  ReplayArchiveError = false;
  if (main_.UnsavedStrikes) {
    main_.SaveStatData();
    main_.SaveStrikes();
    main_.SaveStrikesCount = main_.SaveStatsCount = 0;
  }
  const ReplayInitResult result = RPLInitialize();
  if (result == ReplayInitResult::Ok) {
    ReplayStopTime = main_.TimeOfDay(false);
    ReplayStartTime = ReplayStopTime > span ? ReplayStopTime - span : 0;
    VirtualClock = ReplayLastTstamp = ReplayStartTime;
    Restart(false);
  } else {
    RPLUninitialize(true);
    // On any failure the set-up dialog's loop buttons are released and the box reports no data,
    // whatever the result was.
    if (ReleaseLoopButtons) ReleaseLoopButtons();
    main_.MessageBoxHook("No data found in archive", "Replay", ZarvaneState::kMbOk | ZarvaneState::kMbIconInformation);
  }
  Changed();
  return result;
}

// With night ranging off the factor is 1.0 and no sun is made. Otherwise the replay's own sun,
// created once, is computed for the virtual clock and the replay date, so the factor follows the
// replayed day.
void ReplayEngine::UpdateNightFactor() {
  if (!main_.NightRangingEnabled) {
    ReplayNightFactor = 1.0;
    return;
  }
  if (!ReplaySun) ReplaySun = std::make_unique<SunCalc>(main_.clock);
  char date[32];
  // The modulo keeps each field within its printed width.
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", ReplayDate[0] % 10000u, ReplayDate[1] % 100u,
                ReplayDate[2] % 100u);
  ReplaySun->Compute(VirtualClock, main_.Latitude, main_.Longitude, main_.UTCOffset, date);
  ReplayNightFactor = NightFactorFor(*ReplaySun, main_.NightRangingFactor);
}

// ---------------------------------------------------------------- what the main window reads

std::string ReplayEngine::ClockText(bool mark) const {
  // The clock is held below 86400, so a stop time of 86400 shows as 23:59:59; mark appends " R".
  LocalTime t;
  t.year = ReplayDate[0];
  t.month = ReplayDate[1];
  t.day = ReplayDate[2];
  const uint32_t s = std::min(VirtualClock, kDaySeconds - 1);
  t.hour = static_cast<int>(s / 3600);
  t.minute = static_cast<int>(s % 3600 / 60);
  t.second = static_cast<int>(s % 60);
  // An impossible date shows as the error text rather than being formatted.
  std::string text = DateTimeTextOf(t);
  return mark ? text + " R" : text;
}

// Null for a slot the ring does not hold.
const StrikeRecord* ReplayEngine::RecordAt(int32_t slot) const { return Ring.Holds(slot) ? Ring.At(slot) : nullptr; }

const StrikeRecord* ReplayEngine::NewestRecord() const { return Ring.IsEmpty() ? nullptr : Ring.At(Ring.Last()); }

uint8_t ReplayEngine::CorrelatedAt(int32_t slot) const { return Ring.CorrelatedAt(slot); }

// Iteration starts at Tail; NextSlot returns false once the next slot is Head, so callers loop
// FirstSlot and then NextSlot until it returns false.
bool ReplayEngine::FirstSlot(int32_t& slot) const {
  if (Ring.IsEmpty() || !Ring.Allocated()) return false;
  slot = Ring.Tail();
  return true;
}

bool ReplayEngine::NextSlot(int32_t& slot) const {
  slot = ReplayStrikeRing::Next(slot);
  return slot != Ring.Head();
}

std::array<uint32_t, 4> ReplayEngine::ClassCounts() const {
  // Kept +IC, -IC, +CG, -CG; shown +CG, -CG, +IC, -IC.
  return {ReplayClassCounts[2], ReplayClassCounts[3], ReplayClassCounts[0], ReplayClassCounts[1]};
}
