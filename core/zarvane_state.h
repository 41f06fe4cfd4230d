#pragma once
#include <atomic>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/day_counters.h"
#include "core/config_key.h"
#include "core/config_record.h"
#include "core/detector_drivers.h"
#include "core/log.h"
#include "core/map_geometry.h"
#include "core/random_source.h"
#include "core/replay_view.h"
#include "core/rate_counter.h"
#include "core/status_panel.h"
#include "core/registry_settings.h"
#include "core/storm_cell.h"
#include "core/strike_record.h"
#include "core/zv24_graph.h"
#include "platform/clock.h"
#include "platform/port_io.h"
#include "core/strike_ring.h"
#include "core/sub_exec_thread.h"
#include "core/trac_report.h"
#include "core/vector_map.h"
#include "core/waveform.h"

class BoundedThread;
class Clock;
class NamedMutex;
class RegistryStore;
class SunCalc;
class SerialPort;
class SoundOutput;

// Every field and routine of the main window that needs no widget. TForm1 adds the widgets and overrides
// the hooks; tests construct this class (or a subclass that records the hooks) with a fake clock and a
// registry store in a temporary folder. Registry settings are inherited so that they keep their names.
//
// The class is split by subject into sections. Each section's routines live in a .cpp of their own.
class ZarvaneState : public RegistrySettings {
 public:
  ZarvaneState(const Clock& clock, RegistryStore& registry);
  virtual ~ZarvaneState();
  ZarvaneState(const ZarvaneState&) = delete;
  ZarvaneState& operator=(const ZarvaneState&) = delete;

  // ---------------------------------------------------------------- foundation: settings, log, time
  const Clock& clock;
  RegistryStore& registry;
  ConfigKey configKey;
  std::string HOME_DIR;
  // Read by every thread that logs, switched by the menu on the GUI thread.
  std::atomic<bool> LoggingEnabled{false};
  ConfigRecord CFG{};
  const double RegistryMissingFloat = ConfigKey::kMissingFloat;
  const int32_t RegistryMissingInt = ConfigKey::kMissingInt;
  uint32_t UploadStateAtStart = 0;

  // Reads "InstDir" (or the XDG data folder) into HOME_DIR and points the log at it.
  void InitHomeDir();
  // HOME_DIR + "/" + name.
  std::filesystem::path HomeFile(const std::string& name) const;
  void SetLoggingEnabled(bool on);
  void WriteLog(const std::string& text);

  uint32_t TimeOfDay(bool inMilliseconds) const;
  void SplitSecondsOfDay(uint32_t seconds, uint16_t& hours, uint16_t& minutes, uint16_t& secs) const;
  uint32_t SecondsSince(uint32_t stamp) const;
  uint32_t SecondsBetween(uint32_t later, uint32_t earlier) const;
  uint32_t MillisecondsSince(uint32_t stampMs) const;
  void CurrentDate(int16_t& year, int16_t& month, int16_t& day) const;
  uint32_t StrikeAgeSeconds(uint32_t stamp, int day, int month, int year) const;

  void SetConfigDefaults();
  bool LoadConfigFile();
  bool SaveConfigFile();
  void LoadRegistrySettings();
  bool SaveRegistrySettings();
  // The default of "UTCOffset": the local zone's standard-time offset in hours.
  virtual double UtcBiasHours() const;

  void RegReadString(const std::string& name, std::string& out) const { configKey.RegReadString(name, out); }
  void RegReadFloat(const std::string& name, double& out) const { configKey.RegReadFloat(name, out); }
  void RegReadInteger(const std::string& name, int32_t& out) const { configKey.RegReadInteger(name, out); }
  void RegReadBool(const std::string& name, bool& out, bool def) const { configKey.RegReadBool(name, out, def); }
  void RegWriteString(const std::string& name, const std::string& v) { configKey.RegWriteString(name, v); }
  void RegWriteFloat(const std::string& name, double v) { configKey.RegWriteFloat(name, v); }
  void RegWriteInteger(const std::string& name, int32_t v) { configKey.RegWriteInteger(name, v); }
  void RegWriteBool(const std::string& name, bool v) { configKey.RegWriteBool(name, v); }

  // Message boxes go through this hook so that no modal box ever blocks a headless test.
  // flags and the result use the classic numbering below.
  static constexpr int kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNo = 0x4, kMbIconError = 0x10,
                       kMbIconQuestion = 0x20, kMbIconWarning = 0x30, kMbIconInformation = 0x40;
  static constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
  virtual int MessageBoxHook(const std::string& text, const std::string& caption, int flags);

  // ---------------------------------------------------------------- life cycle: start-up, tick, shutdown
  static constexpr int kMainTimerIntervalMs = 15;
  static constexpr const char* kRestoreMessageName = "ZVRestoreMessage";
  static constexpr const char* kDefaultVersionText = "1.3";
  static constexpr int kThreadJoinMs = 2000;  // the longest shutdown waits for one worker thread

  // The window steps of start-up and shutdown, in the order they come; TForm1 carries them out.
  enum class WindowStep {
    InstallRestoreHook,   // constructor 5
    LoadTrayIconImage,    // constructor 6
    FrameBaseTextSize,    // constructor 8: status frames' base text size 20
    ClearGraphRect,       // constructor 10
    OpaqueBackground,     // constructor 13
    CheckLegendCorner,    // constructor 18
    HookAppMinimize,      // constructor 21
    SetCaption,           // constructor 24
    HideSnapshotMenus,    // InitSubsystems 8
    CheckStartMenus,      // InitSubsystems 12
    EnableVecConfig,      // InitSubsystems 14
    SetMenuVisibility,    // InitSubsystems 15
    HideWindow,           // InitSubsystems 19, screen resolution refused
    ShowWindow,           // InitSubsystems 19
    CentreWindow,         // InitSubsystems 20
    CheckScreenModeMenu,  // InitSubsystems 24
    SetIpcMenus,          // InitSubsystems 25
    ClearLegendBitmaps,   // InitSubsystems 34
    ResetHints,           // InitSubsystems 36
    ClockLabelColour,     // InitSubsystems 42
    SerialMenus,          // InitSubsystems 45
    HideMainWindow,       // FormClose 2
    ClearCanvasLock,      // FormDestroy 2
    FreeImages,           // FormDestroy 9
    UnhookRestoreHook,    // FormDestroy 21
  };

  std::string CommandLine;  // the raw command line the log switch reads (RebuildCommandLine)
  uint32_t RestoreMessageId = 0;
  uint32_t StartTime = 0;
  int16_t StartYear = 0;
  int16_t StartMonth = 0;
  int16_t StartDay = 0;
  std::string UptimeText;
  std::string ProgramVersionText;
  double NormalisationTarget = 200.0;
  double DegToRad = 0.017453292519943295;
  double RadToDeg = 57.29577951308232;
  bool ShuttingDown = false;
  int32_t StatusPanelCountdown = 0;
  int32_t SubExecWakeCountdown = 100;
  int32_t KeepAliveCount = 0;
  int32_t KeepAliveLimit = 333 / kMainTimerIntervalMs;
  uint32_t MainTimerId = 0;
  // Map loading results of the start-up: the map view reads them.
  bool StartMapLoaded = false;
  std::unique_ptr<TSubExecThread> SubExecThread;
  std::unique_ptr<BoundedThread> SrgThreadHandle;  // the strike-rate graph thread

  // The constructor's start-up after the widgets exist, then InitSubsystems, in their binding order.
  void StartUp();
  void InitSubsystems();
  bool IsWindowsNT() const { return true; }  // port access always needs the driver, as on NT
  // KiB the ring may be sized from; virtual so that tests give the memory they need.
  virtual uint64_t FreeMemoryKB() const;
  void ReadFileVersion();
  uint32_t GraphThreadProc() { return GraphThread(); }

  void SetMainTimer();
  void ReleaseMainTimer();
  void MainTick();
  // One sub-execution pass (the thread's loop body); runs on the GUI thread, posted by PostSubExecPass.
  void RunSubExecPass();
  void SubExecStep();
  void SubExecTick();

  void FormClose();
  void FormDestroy();
  bool FormDestroyed() const { return destroyed_; }
  // A worker thread outlived its join bound at shutdown and may still use this object.
  bool WorkerThreadsLeftRunning() const;

  // Hooks of the life cycle: the window or a test carries them out.
  virtual void DoWindowStep(WindowStep step);
  virtual void EnableToolkitTimer(bool on, int intervalMs);
  virtual uint32_t CreatePrecisionTimer(int intervalMs);  // 0 when it cannot be created
  virtual bool KillPrecisionTimer(uint32_t id);
  virtual void PostSubExecPass();
  virtual void RequestQuit();
  // Whether the clock label now shows `text`.
  virtual bool UpdateClockLabel(const std::string& text);
  virtual bool ConfigFormExists() const;
  virtual void MapPictureSize(int& width, int& height) const;
  virtual bool ProbeIoPortDriver() const;
  virtual bool PinToFirstProcessor();

  // Ring slots from free memory and the configured share: an out-of-range share counts as 0.1, and the
  // count stays between kMinRingSlots and kMaxRingSlots whatever the memory reports.
  static constexpr int32_t kMinRingLastIndex = 500;
  static int32_t StrikeRingSize(uint64_t freeKB, double memoryShare);

  // ---------------------------------------------------------------- status panel, frames and lamps
  // core/status_panel.cpp computes what the side panel shows; the main window paints it
  // (display/status_frames.cpp, display/activity_lamps.cpp). Virtual: the life-cycle tests record them.
  uint32_t StrikeRate = 0;       // per minute, of the active statistics source
  uint32_t CloseStrikeRate = 0;
  uint32_t NoiseRate = 0;
  std::string PeakRateText;      // "%d/min"
  std::string PeakTimeText;
  std::array<ClassShare, 4> ClassDistribution{};  // +CG, -CG, +IC, -IC
  std::array<ClassShareText, 4> ClassDistributionText{};
  // The replay's figures while it runs (it sets this and Replaying); the live ones otherwise.
  StatisticsSource* ReplayStatisticsSource = nullptr;
  LiveStatistics LiveStatisticsSource{*this};
  StatisticsSource& ActiveStatistics();
  // The day's peak as it stood when a replay opened; UpdateRateLabels(true) puts it back.
  struct PeakCopy {
    uint32_t rate = 0;
    std::string rateText;
    std::string timeText;
  } ReplayPeakCopy;
  void TakePeakCopy();

  virtual void UpdateStatusPanel();
  // A status label set from elsewhere (the receiver's own states): the next status pass sets them all.
  void ForgetStatusPanel() { statusPanelSet_ = false; }
  virtual const std::string& DateTimeText();
  // A time of day (seconds since midnight) in the desktop locale's short time format; the window
  // supplies the locale, a state without one shows hours and minutes.
  virtual std::string ShortTimeText(uint32_t secondsOfDay) const;
  virtual void UpdateRates();
  virtual void UpdateClassDistribution();
  virtual void UpdateRateLabels(bool restorePeak);
  // Text and font colour (0x00BBGGRR) of a side-panel label, by its name.
  virtual void SetStatusLabel(const char* name, const std::string& text, uint32_t colour);
  // The frames' paints; a window-free state has nothing to paint.
  virtual void StatFrameRender() {}
  virtual void GpsFrameRender() {}
  virtual void UpdateStatFrameTitle() {}
  virtual void DistributionFrameRender() {}
  virtual void CountersRender() {}
  virtual void TotalsRender() {}
  virtual void SysdataRender(const std::string& text, int row);

  // The STRIKE and NOISE lamps and the last-strike box.
  uint32_t StrikeLampTime = 0;  // ms of the day the lamp was last lit
  uint32_t NoiseLampTime = 0;
  bool StrikeLampOn = false;    // state each lamp was last drawn in
  bool NoiseLampOn = false;
  bool IndicatorsShown = false;  // the window's strip shows the lamps and texts as recorded here
  std::string IndicatorBearingText;
  std::string IndicatorDistanceText;
  int32_t LastIndicatorBearing = 0;   // degrees, rotated
  int32_t LastIndicatorDistance = 0;  // km
  virtual void IndicatorsRender(const std::string& b, const std::string& d, bool strike, bool noise, bool force);

  // The strike-age legend is created and drawn once, on the first pass after every form exists.
  bool LegendBitmapsCreated = false;
  virtual bool LegendBitmapsExist() const { return LegendBitmapsCreated; }
  virtual void CreateLegendBitmaps() { LegendBitmapsCreated = true; }

  // ---------------------------------------------------------------- alarms, beeps and sound slots (alarms/)
  // Requests and start times (seconds of day) of the alarms; the plotting, the rate display and the cell
  // drawing raise the requests, the triggers clear them. CloseAlarmPending sits with the map view.
  bool SevereAlarmPending = false;
  bool SevereCellAlarmPending = false;
  uint32_t CloseAlarmTime = 0;
  uint32_t SevereAlarmTime = 0;
  uint32_t SevereCellAlarmTime = 0;
  // The about box's tracker texts, filled at start-up.
  std::string ProcessingCoreText;
  std::string ControlParametersText;
  void FillAboutTexts();

  // GUI thread: start the alarm unless a sound holds the sound mutex (the request then stays pending).
  // Virtual so that the life-cycle tests record them.
  virtual void TriggerCloseAlarm();
  virtual void TriggerSevereAlarm();
  virtual void TriggerSevereCellAlarm();
  virtual bool LoadWavToMem(int slot, const std::string& path, uint32_t& lengthMs);
  // A sound still playing keeps its buffer until it ends.
  virtual void FreeWavSounds();
  virtual void CreateBeepThread();
  // Stops and joins the beep and alarm threads, cutting waits and playing sounds short.
  virtual void StopSoundThreads();
  // The configuration dialog's sound test and removal: a slot played now, to the end, without cutting
  // another sound short; a slot emptied; an alarm thread (0 close, 1 severe, 2 severe cell) started.
  virtual bool PlayWavSound(int slot);
  virtual void FreeWavSound(int slot);
  virtual void StartAlarmThread(int kind);
  // The slots, the player and the sound threads; created on first use (GUI thread).
  SoundOutput& Sound();
  // Runs fn on the GUI thread later; without a window, at once.
  virtual void PostToGuiThread(std::function<void()> fn);

 private:
  std::unique_ptr<SoundOutput> sound_;

 public:

  // ---------------------------------------------------------------- waveform analysis and classification
  // The capture being analysed and what its analysis found; both stay until the next capture.
  WaveformBuffers Waveform;
  WaveformAnalysis Analysis;

  // CFG DetectorType and NoiseSensitivity with the registry's PhaseErrorCheck and DiscardArtificialNoise.
  WaveformSettings CurrentWaveformSettings() const;
  void SmoothCapture();
  void FindCapturePeaks();
  bool CheckPolarity();
  bool AnalyseWaveform();
  void RemoveBaseline();
  void NormaliseCapture(double divisor);
  bool ClassifyWaveform();
  // Every step for the capture in Waveform (smoothing only for 8-bit captures): strike, noise or dropped.
  CaptureOutcome AnalyseCapture(bool smooth);
  // Clears the analysis record at start-up. Virtual: the life-cycle tests record the order of the steps.
  virtual void ResetAnalysisCounters();

  // ---------------------------------------------------------------- strikes: location, ring, events, rates
  // Normalised range units: a normalised range divided by RangeUnit gives kilometres.
  double RangeScale = 375.0;
  double RangeUnit = 0.09235 / 375.0;
  // Shown distance of a storm cell: (Distance + CellDistanceOffset) x PlotScale, floored at 0.
  double CellDistanceOffset = -20.0;

  // The live strike ring: one slot always stays free between the newest and the oldest record. The
  // defaults are a two-slot ring, so that nothing indexes an empty ring before start-up sizes it.
  std::vector<StrikeRecord> StrikeRing = std::vector<StrikeRecord>(2);
  int32_t StrikeRingHead = 0;        // slot written next
  int32_t StrikeRingTail = 0;        // oldest record; head = tail means empty
  int32_t StrikeRingReadCursor = 0;  // cursor of the strike drawing
  int32_t StrikeRingLastIndex = 1;
  int32_t StrikeRingSlots = 2;
  int32_t StrikeRingUsed = 0;
  bool StrikeRingWrapped = false;
  uint32_t StrikeRingRetention = kStrikeRingRetention;
  std::vector<uint8_t> StrikeCorrelated = std::vector<uint8_t>(2, 1);
  bool UnsavedStrikes = false;
  uint32_t PurgeCount = 0;
  uint32_t LastPurgeTime = 0;
  uint32_t NextPurgeTime = 0;

  RateCounter StrikeRateCounter{clock};
  RateCounter NoiseRateCounter{clock};
  RateCounter CloseRateCounter{clock};
  RateCounter ClassRateCounters[4] = {RateCounter{clock}, RateCounter{clock}, RateCounter{clock},
                                      RateCounter{clock}};  // by StrikeClass: +CG, -CG, +IC, -IC
  // The seven roll together, paced by the strike counter, so that the close and class rates (parts of
  // the strike rate) never pass it. Declared after them: it lets go of them first.
  RateCounterGroup RateCounters{&StrikeRateCounter, &NoiseRateCounter, &CloseRateCounter, &ClassRateCounters[0],
                                &ClassRateCounters[1], &ClassRateCounters[2], &ClassRateCounters[3]};
  uint32_t DayStrikeCount = 0;
  uint32_t DayCloseCount = 0;
  uint32_t DayNoiseCount = 0;
  uint32_t DayClassCounts[4] = {};  // +IC, -IC, +CG, -CG (not the StrikeClass order)
  int32_t LastStrikeClass = 0;
  int32_t LastStrikeDistance = 0;  // km after PlotScale

  // Sizes the ring to n + 1 zero-filled slots (n held to the ring's limits, logged when it is not) and
  // marks every slot correlated.
  void AllocStrikeBuffer(int32_t lastIndex);
  // Stores a strike with the type and polarity of the analysis; false (nothing stored) for distance 0.
  bool StoreStrike(int32_t distance, double bearing);
  // The same with the class given (a serial strike passes -1, -1).
  bool StoreStrike(int32_t distance, double bearing, int16_t strikeType, int16_t polarity);
  bool StoreNoiseRecord();
  void AdvanceStrikeHead();
  int32_t LastStrikeIndex() const;
  int32_t OldestStrikeIndex() const { return StrikeRingTail; }
  bool IsStrikeRingEmpty() const { return StrikeRingHead == StrikeRingTail; }
  void RewindReadIndex() { StrikeRingReadCursor = StrikeRingTail; }
  int32_t NextReadIndex();
  bool HasUnreadStrikes() const { return StrikeRingReadCursor != StrikeRingHead; }
  int32_t PurgeOldStrikes();
  void StrikeToScreen(int32_t distance, double bearing, int32_t& x, int32_t& y) const;

  // Locates the analysed capture, stores, corrects and announces it; a distance of 0 km drops it.
  void LocateStrike();
  double BearingFromComponents(double u, double v) const;
  // A range cut by the recent noise records of the given day, or -1.0 for no change.
  double NoiseStrikeRangeCheck(double range, uint16_t day);
  // The distance (km) of an earlier strike this one is a return stroke of, or -1.0.
  double ReturnstrokeRecognition(double bearing, uint16_t day);
  // The storm-cell tracker's feed of a located strike: may change the distance, never the bearing.
  virtual void FeedStormTracker(double bearing, int32_t polarity, int32_t strikeType, double& distance,
                                bool existingCellsOnly);

  // Strike and noise events: counters, beeps, lamps and the plot of the newest strike.
  void OnStrikeEvent();
  void CountStrikeClass();
  void BeepAndPlotNewest(bool fromReplay);
  void OnNoiseEvent(bool fromReplay);

  // Window effects of the events; the main window, the beep thread and the replay fill them in.
  // A beep request (note number, noise or strike, direct from the sound test or not).
  virtual void StartBeep(uint16_t note, bool noise, bool direct);
  // Lamps: kind 0 strike, 3 noise.
  virtual void UpdateActivityIndicator(int32_t kind);
  // Last-strike indicator: bearing (-1 keep, -2 none), distance km (-1 keep).
  virtual void IndicatorsRenderBearing(int32_t bearing, int32_t distance);
  // Draws one strike on the map picture: distance km, colour bucket (-1 none), ring slot, recent marker
  // (9 old, else the strike type), bearing.
  virtual void PlotNewestStrike(int32_t distance, int32_t bucket, int32_t slot, int32_t marker, double bearing);
  // The newest record of the replay ring while a replay runs; none without a replay.
  virtual const StrikeRecord* NewestReplayRecord() const;

 private:
  int32_t NextSlot(int32_t slot) const { return slot >= StrikeRingLastIndex ? 0 : slot + 1; }
  // Head and tail inside the ring: others move them (clear map, archive loader), so writers check.
  bool StrikeRingCursorsValid() const;
  // Records from the tail through the head slot not yet in the archive.
  int32_t CountUnsavedInRing() const;
  void FillStamp(StrikeRecord& r) const;

 public:

  // ---------------------------------------------------------------- detector acquisition and simulator
  // Driver libraries load from the program's folder; tests point DriverFolder at fixture libraries.
  std::filesystem::path DriverFolder = DynamicLibrary::ExecutableFolder();
  std::unique_ptr<DynamicLibrary> PciDriverModule;  // null: not loaded
  std::unique_ptr<DynamicLibrary> UsbDriverModule;
  PciDriverEntryTable PciDriverEntries;
  UsbDriverEntryTable UsbDriverEntries;
  bool PciNewDriver = true;  // the newer PCI library is bound (also before any binding)
  // A successful Open not yet followed by Close: only an open device is called or closed.
  bool PciDeviceOpen = false;
  bool UsbDeviceOpen = false;
  bool ReceiverConnectTried = false;
  bool PciBusy = true;  // PCI polling suspended
  // 512 zero-filled capture records of the bound library's size (only the first is used); empty: none.
  std::vector<uint8_t> CaptureBuffer;
  int32_t HardwareErrorCount = 0;  // consecutive failed PCI and ISA capture reads
  bool PortIoAllowed = false;      // raw port access is permitted
  bool SimulationOn = false;
  int32_t SimulationCountdown = 30;

  // Receiver status label colours (0x00BBGGRR).
  static constexpr uint32_t kClRed = 0x0000FF, kClYellow = 0x00FFFF;
  static constexpr const char* kMissingLibraryText =
      "A dynamic link library required by Zarvane is missing or corrupt, please re-install the program.";

  virtual void ConnectReceiver();
  bool LoadKX60Lib();
  bool LoadPCILib();
  void SelectSimulatedPciBoard(DynamicLibrary& library);
  // The newer PCI library's reports (a short block, an illegal call) into the log; off before unload.
  void RoutePciReports(bool on);
  bool PciRuntimePresent() const { return true; }  // the board kit's run time is the kernel's sysfs
  void PCI_ReceiverInstalled();
  void PciRearm();
  void TransferDetectorSettings(int code, uint32_t value);
  virtual void FreePCILib();
  virtual void FreeKX60Lib();
  // The USB detector's keep-alive; only to a bound library with its device open.
  virtual void KX60_KeepAlive();
  // A fresh zero-filled capture buffer of 512 records of recordBytes each.
  void AllocCaptureBuffer(uint64_t recordBytes);
  void FreeCaptureBuffer();

  virtual void PollDetector();
  virtual void CopyPciCapture();
  void CopyUsbCapture();
  // The simulator's capture: the newer PCI layout whatever library is bound.
  void CopyBoardDataCapture();
  // Hands an analysed capture on: a strike to LocateStrike, noise to OnNoiseEvent.
  void DispatchCapture(CaptureOutcome outcome);
  void IsaDetectReceiver();
  // The card's four registers must lie in the ISA I/O space above the system board's ports.
  static constexpr uint32_t kIsaPortMin = 0x100, kIsaPortMax = 0x3FC;
  static bool IsaPortAddressValid(uint32_t address) { return address >= kIsaPortMin && address <= kIsaPortMax; }
  // A new detector type: a connected receiver is disconnected first and counts as absent, so nothing
  // polls or commands a library of the old type. Nothing reconnects.
  void ChangeDetectorType(uint32_t type);
  bool IsaStrikeReady();
  bool IsaReadCapture();
  virtual void IsaRearm();
  void IsaDummyRead();

  // Port access (the ISA card, the speaker). Tests inject a fake port map; null restores the device.
  // A refused access (no permission, no device) returns false.
  void SetPortIo(PortIo* ports);
  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);
  bool IoDriverPresent();
  void SpeakerTone(int32_t hz);
  virtual void SpeakerOff();
  // Opens the speaker gate (timer 2 and the speaker) for a tone.
  void SpeakerOn();

  void Simul1Click();
  virtual void GenerateSimulatedWaveform();
  // One tick of the simulator: a capture about every fourth tick that draws above 250.
  void SimulationStep();
  void SetRandomSource(RandomSource* source);
  int SimulationRandom() { return random_->Next(); }

  // Window effects: the receiver status label, the simulate menu item's check mark, and the pause of
  // the older PCI board's answer test.
  virtual void SetReceiverLabel(uint32_t colour, const std::string& caption);
  virtual void SetSimulMenuChecked(bool checked);
  virtual void SleepMs(int ms);

 private:
  // Close the device when its open flag is set, and clear the flag.
  void ClosePciDevice();
  void CloseUsbDevice();
  bool UsbReady() const { return UsbDriverModule && UsbDeviceOpen; }
  bool PciReady() const { return PciDriverModule && PciDeviceOpen; }
  void ShowPciNotFound();
  uint16_t IsaBase() const { return static_cast<uint16_t>(CFG.IsaPortAddress); }
  PortIo* CurrentPorts();
  std::unique_ptr<PortIo> ownPorts_;  // the I/O-port device, opened on first use
  PortIo* ports_ = nullptr;           // an injected port map
  std::unique_ptr<RandomSource> ownRandom_ = std::make_unique<Lcg15Random>(static_cast<uint32_t>(clock.MonotonicMs()));
  RandomSource* random_ = ownRandom_.get();

 public:

  // ---------------------------------------------------------------- serial detector link and GPS
  // Detector connection state, shared by every detector path.
  bool ReceiverEnabled = false;  // the user's connect state
  bool ReceiverPresent = false;  // the configured receiver was opened and answers

  std::unique_ptr<SerialPort> ComHandle;
  bool ComPortOpen = false;
  bool SerialContact = false;
  bool SerialFault = false;
  bool SerialSettingsSent = false;
  int32_t SerialFaultCountdown = 5;
  bool ComErrorPending = false;
  // Monotonic milliseconds of the last sentence or open: the watchdog must not see a wall clock set
  // back or forward as silence.
  uint64_t LastSentenceTime = 0;
  float GpsHeading = 0.0f;    // degrees
  float GpsSpeed = 0.0f;      // knots
  float GpsAltitude = 0.0f;
  int32_t GpsSatellites = 0;
  int32_t GpsFixQuality = 0;
  bool HeadingIndicatorOn = false;
  double TripDistance = 0.0;  // nautical miles
  uint64_t TripLastTime = 0;  // monotonic milliseconds of the last step; 0 = no step yet

  static constexpr size_t kSerialLineMax = 1512;

  // The device behind "COMn": the registry value "COMn" when set, else /dev/ttyS<n-1>.
  std::string ComDevicePath(uint32_t port) const;
  bool OpenRS232();
  virtual void CloseRS232();
  void KX40Capture();
  void KX40CollectLine(const uint8_t* bytes, size_t count);
  int EvalComString(std::string line);
  bool KX40CheckContact();
  bool KX40SendCommand(int index, int value);
  void KX40SendAllSettings();
  // The serial detector's share of the detector poll: settings once per open, the watchdog, one read.
  void KX40Poll();
  // The serial branches of the receiver connect toggle.
  void KX40Connect();
  void KX40Disconnect();
  virtual void UpdateTripDistance();
  // Start-up values of the GPS fields and the trip meter.
  virtual void ResetGpsTrip();
  int KX40StrikeSentence(const std::string& line);
  // The heading arrow is drawn only for the serial detector, when switched on.
  bool HeadingIndicatorShown() const { return CFG.DetectorType == 2 && HeadingIndicatorOn; }
  void HindStateClick() { HeadingIndicatorOn = !HeadingIndicatorOn; }
  void TripResetClick() {
    TripDistance = 0.0;
    TripLastTime = 0;
  }

  // ---------------------------------------------------------------- ranging kernel, sun and night factor
  std::unique_ptr<SunCalc> SunCalculator;
  double CurrentNightFactor = 1.0;
  int32_t SectorIndex = 0;  // sector and band of the last kernel lookup, for the map's kernel marks
  int32_t BandIndex = 0;
  bool Replaying = false;     // a replay is initialised (set by the replay)
  uint32_t VirtualClock = 0;  // the replay's time of day, seconds

  double NightFactor() const { return CurrentNightFactor; }
  void UpdateNightFactor();
  double ComputeNightFactor();
  // Corrected normalised range of a strike by the kernel cell of its bearing sector and range band.
  double RangingKernelLookup(bool rotated, double range, double bearing);
  double RotateBearing(double bearing) const;
  // The running replay's clock text with its mark; empty while no replay runs.
  std::string ReplayClockText() const;

  // ---------------------------------------------------------------- storm-cell tracker feed
  // What the live tracker reads from this state, at each use. A replay's tracker has a host of its own.
  class TrackerHostAdapter final : public StormCellHost {
   public:
    explicit TrackerHostAdapter(ZarvaneState& state) : state_(state) {}
    double NightFactor() const override;
    double NightRangingBounds() const override;
    int32_t TRACLifetime() const override;
    double CouplingAngle() const override;
    double CouplingRange() const override;
    double StrikeRate() const override;
    uint32_t VirtualClock() const override;
    std::string HomeDir() const override;
    void WriteLog(const std::string& text) override;

   private:
    ZarvaneState& state_;
  };
  TrackerHostAdapter TrackerHost{*this};
  // The live tracker (clock mode 0), created at start-up and deleted at shutdown; the cell drawing,
  // the report and the "Save DYN" item read it in place.
  std::unique_ptr<TStormCell> Tracker;
  void CreateTracker();
  void DeleteTracker();

  // Where one strike goes: its tracker, the time and date its cell takes, and the correlation flag of
  // its ring slot. Live and replayed strikes each name their own, whatever Replaying says.
  struct TrackerFeedTarget {
    TStormCell* tracker = nullptr;
    uint32_t time = 0;  // seconds of day
    uint16_t year = 0, month = 0, day = 0;
    uint8_t* flag = nullptr;  // null: no slot to mark
  };
  // The live tracker at today's date and time, flagging the newest slot of the live ring.
  TrackerFeedTarget LiveFeedTarget();

  // Hand one located strike to a tracker; distance (km) is corrected in place and the target's slot is
  // marked correlated or not. The full feed may open a cell and merges cells afterwards.
  void AssignStrikeToCell(const TrackerFeedTarget& target, double bearing, int polarity, int strikeType,
                          double& distance);
  // The attach-only feed: only an existing active cell takes the strike.
  void AssignStrikeToExistingCell(const TrackerFeedTarget& target, double bearing, int polarity, int strikeType,
                                  double& distance);
  // The live feed into the given tracker.
  void AssignStrikeToCell(TStormCell* tracker, double bearing, int polarity, int strikeType, double& distance);
  void AssignStrikeToExistingCell(TStormCell* tracker, double bearing, int polarity, int strikeType,
                                  double& distance);
  // The correlation flag of the live ring's newest strike; null when there is none.
  uint8_t* NewestCorrelationFlag();

  // The running replay (set together with Replaying); the map, the clock label, the cell drawing and
  // the rate graph read it. Null while no replay runs.
  ReplayView* ActiveReplay = nullptr;

 private:
  void FeedStrike(const TrackerFeedTarget& target, double bearing, int polarity, int strikeType, double& distance,
                  bool mayOpenCell);

 public:

  // ---------------------------------------------------------------- daily archive and strike-rate graph
  // One file a day in HOME_DIR: header, the day's counters, then every record in save order.
  std::string ArchiveName;          // day file in use, without folder
  uint32_t LastSavedTstamp = 0;     // Tstamp of the last record handed to the file
  int32_t SaveCursor = 0;           // ring slot where the next save pass starts
  uint32_t ArchiveByteCount = 0;    // 64 per record loaded or handled since the file was loaded or switched
  ArchiveHeader ArchiveHeaderImage = NewArchiveHeader();
  ArchiveCounters ArchiveCountersImage{};
  uint32_t PeakStrikeRate = 0;      // the day's highest strike rate; cleared at every day change
  bool AutoClip = false;
  int32_t ArchiveClipLimit = 4000000;  // bytes
  bool ArchiveLockedByReplay = false;  // saves refuse (and retry later) while the replay copies a file
  int32_t SaveStrikesCount = 0;
  int32_t SaveStatsCount = 0;
  // The date the day file in use belongs to. Parts and day switches are named by it, not by the clock.
  int32_t ArchiveYear = 0;
  int32_t ArchiveMonth = 0;
  int32_t ArchiveDay = 0;
  // The live strike-rate graph; null until created. The graph thread reads it, so it is published atomically.
  GraphHandle LiveGraph;
  // Where both graphs sit on the window: elements 0, 1, 4, 5 are x, y, width, height.
  ZV24Graph::Geometry GraphGeometry{};
  // Start-up, on the GUI thread before the graph thread starts: the live graph with the last day's rates
  // from its file, and the layout and settings the thread starts from.
  void CreateLiveGraph();
  // Every 11th main tick: the current rates of the seven counters into the live graph, then the window
  // copy. Virtual so that the life-cycle tests can record it.
  virtual void FeedRateGraph();
  // Copies the graph's bitmap onto the window; the main window fills it in.
  virtual void SRGRender() {}
  // The graph thread: sizes the live graph's bitmap, hands it its settings, then runs its paint loop,
  // whose end writes the data file. Virtual so that the life-cycle tests can keep it from running.
  virtual uint32_t GraphThread();
  // Stops the paint loop and the graph thread within a bound; the data file is written in any case.
  virtual void StopSRGPaintLoop();
  void SRGAllocBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
  void SRG2TransferSettings(ZV24Graph* graph);
  // To the live graph and, while a replay runs, to the replay's graph.
  virtual void SRGTransferAllSettings();
  // The graph settings of the registry and the configuration, as a graph keeps them.
  ZV24GraphSettings GraphSettingsCopy() const;
  // The bitmap a graph paints into; none without a window.
  virtual std::unique_ptr<ZV24GraphBitmap> CreateGraphBitmap() { return nullptr; }
  // The replay's graph while a replay runs; the window also finds it in its replay form.
  virtual ZV24Graph* ReplayGraph() const;
  // A paint error of a graph, from whatever thread painted: logged, then handed to the window.
  void ReportGraphError(const std::string& text);
  virtual void PostGraphError(const std::string& text) { (void)text; }

  // "%04d%02d%02d.zrv" of today's local date.
  std::string ArchiveFileName() const;
  std::filesystem::path ArchivePath() const { return HomeFile(ArchiveName); }
  // Start-up: opens today's file, loading its records into the ring and its counters into the day
  // statistics, or creates it. A later call never reloads the ring; it only makes sure the file exists.
  bool PrepareArchive(bool resetHeaders);
  bool LoadStrikeData(int32_t& lastBearing, int32_t& lastDistance);
  bool SaveStatData();
  // Appends the ring's unsaved records. Records are marked saved only once their batch is on disk; a
  // failed batch is cut back out of the file and the records stay unsaved for the next attempt.
  // Virtual so that tests of the ring can stand in an archive that fails.
  virtual bool SaveStrikes();
  // The quiet step at the end of every sub-execution pass: appends what was stored since the last
  // append, without syncing and without log lines, so that a killed process loses at most one pass.
  // UnsavedStrikes and the periodic save's rhythm stay as they are; that save still syncs the file.
  bool AppendPassStrikes();
  // Records overwritten in the ring before any save could write them (a long failing disk).
  int64_t LostBeforeSave = 0;
  // At exit: when strikes could not be saved, says how many on stderr and in the log.
  void ReportUnsavedAtExit();
  bool IsEmptyStrikeRecord(int32_t index) const;
  // Cuts the day file off into the next free part "<date>_<n>.zrv" and starts it afresh; without force
  // only when it is larger than ArchiveClipLimit.
  bool BackupArchiveFile(bool force);
  // True when the date moved on and the archive switched to the new day's file.
  bool HandleDayChange();
  // Moves a finished day file from HOME_DIR into CFG StoreFolder, never over an existing file.
  bool StoreArchive(const std::string& fileName);
  // CFG StoreFolder is HOME_DIR itself as the file system tells (through a link, "..", "." or a trailing
  // '/'); names that differ only in letter case are two folders unless the file system folds case.
  bool StoreFolderIsHome() const;
  // Start-up, once today's file is open: the newest day file of an earlier date in HOME_DIR is the one
  // the last run was writing. A midnight that passed while no run was there left it as the run did:
  // it is finished as the day change would have (counters raised to its records, moved when asked).
  void FinishEarlierDayFile();
  // CFG StoreFolder as a folder: a relative setting lies below HOME_DIR, never below the process's folder.
  std::filesystem::path StoreFolderPath() const;
  void ResetIndicatorTimes();

 private:
  // What the graph thread starts from: fixed on the GUI thread before the thread exists.
  struct GraphStart {
    FrameRect rect;
    int32_t fontSize = 8;
    ZV24GraphSettings settings;
  };
  GraphStart graphStart_;
  void SetArchiveDay(int year, int month, int day);
  // The one way a day ends: counters of the finished file, the switch, the move to the store folder.
  bool SwitchArchiveDay(int year, int month, int day);
  // Makes sure the day file named ArchiveName exists, creating it exclusively; never loads records.
  bool EnsureDayFile(bool resetHeaders);
  void CountersFromDayStatistics();
  void DayStatisticsFromCounters();
  // The day statistics as the counters they are written into.
  ArchiveCounters DayStatistics() const;
  void SetDayStatistics(const ArchiveCounters& c);
  bool RecordIsOfLaterDay(const StrikeRecord& r) const;
  bool AppendRingRecords(bool quiet);
  // How a record counts in the day's counters under the current settings: noiseArchived true counts
  // noise records only when noise is archived (as a file holds them), false counts every one (as the
  // noise events count them).
  DayCounterRule CounterRule(bool noiseArchived) const;
  // The ring's records not yet handed to the archive: all of them, those of the day file in use (an
  // earlier date too, after a clock set back), or those of days after it, which its file never takes.
  enum class RingDays { All, ArchiveDay, LaterDays };
  // What those records count under rule.
  ArchiveCounters UnsavedRingCounts(const DayCounterRule& rule, RingDays which) const;
  // Raises counters that lag the day's records (those of the day file dayName, given, and of its clipped
  // parts) and logs it; true when one was raised.
  bool RaiseCountersToRecords(const std::string& dayName, ArchiveCounters& counters, ArchiveCounters records,
                              const std::string& who);
  // The counters of a day file and what its sane records count; false when it cannot be read.
  bool ReadDayFileCounts(const std::filesystem::path& path, ArchiveCounters& counters, ArchiveCounters& records) const;
  // A save that finds HOME_DIR gone makes it again with the mode it had.
  bool RemakeDataFolder();
  // A failed archive save is told once (log, stderr, window title) until a save succeeds again.
  void ArchiveSaveFailed(const std::string& why);
  void ArchiveSaveSucceeded();
  bool archiveStarted_ = false;
  bool archiveFailureShown_ = false;
  std::vector<std::string> settingsNotices_;  // problems with the configuration file, for the start-up box
  // The ring's head came round to SaveCursor with every slot unsaved: the walk covers the whole ring.
  bool saveCursorLapped_ = false;
  int64_t lostReported_ = 0;
  // The unsaved record a lapping store is about to overwrite, so that what it counted can be taken off.
  StrikeRecord lapVictim_{};
  ArchiveCounters lostCounts_{};  // records of the day given up by the ring before they landed
  ArchiveCounters lostInRun_{};   // the same over the whole run, for the word at exit
  unsigned homeFolderMode_ = 0;   // HOME_DIR's permission bits when the archive started; 0 unknown
  // The main tick has woken the sub-execution passes, which append what they stored; before that the
  // tick appends what the last tick stored.
  bool passAppendStarted_ = false;

 public:
  // True once SIGTERM or SIGINT asked the program to end; the start-up stops at its next step.
  virtual bool StartUpStopRequested() const;
  // Logs and answers true when the start-up must stop here.
  bool StopStartUp();
  // Tells the user once at start-up what is wrong with the home folder or the settings files.
  void ReportStartUpProblems();
  // Removes temporaries that interrupted saves left in the program's folders (the lock is held).
  void RemoveLeftTemporaries();
  // Shows or (with an empty text) clears the notice of a failing archive save. It never blocks: the
  // save may run inside a store. The base writes stderr; the window adds its title.
  virtual void ShowSaveNotice(const std::string& text);
  // Called by the ring around each advance of the head (see saveCursorLapped_).
  void NoteRingStore();
  void NoteRingAdvance();
  void ForgetRingLap() { saveCursorLapped_ = false; }

 public:

  // ---------------------------------------------------------------- main menu, window handlers and tray
  // The window-free half of the menu items and the tray options (core/menu_commands.cpp); TForm1 builds
  // the menus, the pop-up menus and the tray icon and calls these from them.
  // Blits the background and, when asked, draws the overlay for MapRange; a failure is ignored.
  virtual void RefreshMap(bool overlay);
  // PeakRateText from the day's peak (the replay's while a replay runs), then the system-data row.
  virtual void UpdatePeakRateText();
  // Every stored record goes out of sight; Replot brings back those within StrikePersistence.
  void ClrMapClick();
  void ReplotClick();
  // The oldest slot, in ring order, of a written record no older (date-aware) than maxAge; -1: none.
  int32_t FirstSlotWithinAge(uint32_t maxAge) const;
  // One of the fourteen range items: its range becomes MapRange and the map is scaled with the overlay.
  void RangeItemClick(uint32_t range);
  void LegendCornerClick(char corner);
  void Uncorrelated1Click();
  void Loggeron1Click();
  void Noisebeeps1Click();
  void DebugPadClick();
  // "Save settings": true when both files were written; the user is told either way.
  bool Savesettingsnow1Click();
  // Stores the display mode, then asks whether to shut down now so that it takes effect.
  void ScreenModeClick(int32_t mode);
  void ConfirmRestart();
  static constexpr const char* kRestartQuestion = "Changes will have effect after restart. Shutdown Zarvane now?";

  // Tray and start options. MinSysTray1Click toggles MinSysTray and shows or removes the tray icon.
  virtual void MinSysTray1Click();
  virtual void TrayIcon_Add(const std::string& tip);
  virtual void TrayIcon_Delete();
  void Startminimized1Click();
  // Toggles AutoStart and writes or removes the autostart entry; a failed write reverts both.
  bool Startonlogin1Click();
  virtual bool SetStartOnLogin(bool enable);
  // The autostart entry's file and the executable it starts; tests point them elsewhere.
  virtual std::filesystem::path AutostartEntryPath() const;
  virtual std::string OwnExecutablePath() const;

  // Window effects of the handlers: a check mark by item name, and closing the main window (shutdown).
  virtual void CheckMenuItem(const char* name, bool checked) { (void)name, (void)checked; }
  // Checks the range item of MapRange after a range change elsewhere.
  virtual void CheckRangeMenuItem() {}
  virtual void CloseMainWindow() { RequestQuit(); }

  // ---------------------------------------------------------------- map view and plotting
  // Geometry of the map window (core/map_geometry.h holds the rules). GUI thread only.
  double MapHalfWidth = 0.0;  // picture width div 2
  double MapWidth = 0.0;
  double PixelsPerKm = 0.0;   // base-map pixels per km
  int32_t MapCropOffset = 0;
  int32_t RangeStepIndex = 13;  // 0 = 25 km ... 13 = 1200 km; the custom-map slot
  int32_t RangeRingIndex = 11;
  int32_t EffectiveScreenMode = -1;
  int32_t GuiWidth = 0;
  int32_t GuiHeight = 0;
  int16_t ScreenMode = -1;
  FrameRect ActivityFrameRect;
  FrameRect SystemFrameRect;
  FrameRect StatsFrameRect;
  FrameRect GraphRect;
  MainLayout WindowLayout;  // every position the layout computed, for the side frames and labels
  int32_t CountersFontSize = 20;
  int32_t TotalsFontSize = 8;
  int32_t IndicatorsFontSize = 8;
  int32_t LabelFontSize = 8;
  bool VectorMapLoaded = false;  // owned by the map loading
  bool CustomMapActive = false;
  bool MapScaleBusy = false;     // set while SetMapScale works
  bool CloseAlarmPending = false;  // a close strike or cell asks for the alarm; the alarm side clears it
  bool DrawStrikesBusy = false;    // a replay redraw is in progress
  uint32_t NightFactorCheckTime = 0;

  // CFG MapRange as the steps know it (1200 km unless it is one of the fourteen).
  uint32_t MapRangeKm() const;
  // Sets MapRange and both step indices together.
  void ApplyRangeState(const RangeState& s);
  RangeState CurrentRangeState() const;
  // Map pixel of a bearing and distance on the map picture (MapWidth wide).
  PixelPoint PolarToCanvas(int32_t distanceKm, bool applyPlotScale, double bearingDeg) const;
  int32_t AgeColourBucket(uint32_t ageSeconds) const;
  void EmptyHook() {}

  // The map view's drawing, done by the main window; called from the start-up, the sub-execution pass,
  // menus and dialogs.
  virtual void FontsizeAdapter() {}
  virtual void LayoutMainWindow(bool mapPresent, bool mapOnly) { (void)mapPresent, (void)mapOnly; }
  virtual void InitMapGeometry() {}
  virtual void SetMapScale(bool skipOverlay) { (void)skipOverlay; }
  virtual void BlitBackground() {}
  virtual void drawStrikes(bool suspendSubExec) { (void)suspendSubExec; }
  virtual void DrawStrikeAgeLegend() {}
  virtual void DrawMapOverlay(uint32_t range) { (void)range; }
  // A slot of the replay's ring while a replay runs (the strike plot draws from it then); none otherwise.
  const StrikeRecord* ReplayRecordAt(int32_t slot) const;

  // ---------------------------------------------------------------- maps and storm cells
  // Which background the map picture holds, so that a file is read only once per switch.
  bool FullMapLoaded = false;
  bool MediumMapLoaded = false;
  bool CustomMapsPresent = false;
  uint32_t MapReloadCountdown = 0;  // seconds of day of the last custom-map reload
  VectorMap VecMap;                 // the loaded vector map (VectorMapLoaded says whether there is one)

  // The window loads pictures; the window-free state has none to load into.
  virtual bool InterceptMMap(bool reload);
  virtual bool Safe_LoadMap(const std::string& file);
  virtual bool LoadVectorMap(const std::string& file);
  virtual void FreeVectorMap();

  // Storm-cell drawing and the report rows. Both take the tracker, so the replay can hand its own.
  std::vector<TRACReport> TRACReports;  // empty: none built; else one row more than confirmed cells
  int32_t TRACReportLast = 0;
  std::string SelectedIdent;     // the report's focused row; the Single ident mode tags only this cell
  int32_t IdentTagOffset = 100;  // pixel threshold choosing the side of a cell's tag
  std::string IdentDisplayText;
  int32_t CellRateLimits[4] = {0, 0, 0, 0};
  bool ReportFormDestroyed = false;

  // The replay's tracker while a replay runs, else the live one.
  TStormCell* ActiveTracker();
  // Sets CellRateLimits from the tracker's rate levels (the live tracker's when none is given).
  void CellRateThresholds(double distance, const TStormCell* tracker = nullptr);
  void BuildTRACReport(TStormCell* tracker, bool noGrid);
  int32_t FindIndexByID(const std::string& ident) const;
  virtual void ResetIdentDisplay();
  virtual void ReleaseReports();
  // The report form's refresh of its grid from TRACReports.
  virtual void UpdateReport(int32_t cellCount, bool noGrid) { (void)cellCount, (void)noGrid; }

 private:
  LogSink log_;
  bool destroyed_ = false;
  bool inMainTick_ = false;
  // The clock text of the last second asked for (see DateTimeText); true when it changed.
  bool DateTimeTextAt(const LocalTime& now);
  std::string dateTimeText_;
  int dateTimeKey_[6] = {};
  bool liveClockShown_ = false;  // the clock label shows dateTimeText_
  // What the status labels were last set from (see UpdateStatusPanel).
  struct StatusPanelInputs {
    uint32_t squelch = 0, persistence = 0, mapRange = 0, units = 0;
    ReceiverFlags receiver;
    bool capture = false, upload = false;
    bool operator==(const StatusPanelInputs&) const = default;
  } statusPanelInputs_;
  bool statusPanelSet_ = false;
  uint32_t uptimeMinutes_ = 0;  // what UptimeText was made from
  std::unique_ptr<NamedMutex> subExecMutex_;  // the pass's mutex, kept open
  // The day and archive name last found to match (see HandleDayChange).
  struct DayMatch {
    std::array<int, 3> date{};
    std::string name;
  } dayMatched_;
  std::string serialLine_;
  bool serialLineOverflow_ = false;
  uint32_t serialReopenFailures_ = 0;  // failed reopens of a port that has gone
  uint64_t serialLastReopenMs_ = 0;
};
