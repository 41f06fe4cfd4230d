// The start-up of the main window: the constructor's steps and InitSubsystems, in their binding order
// (settings before maps, CFG repairs after the defaults, ring before archive, timer last).
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

#include "core/program_entry.h"
#include "core/map_geometry.h"
#include "core/rounding.h"
#include "core/storm_cell.h"
#include "core/strike_ring.h"
#include "core/sun_calc.h"
#include "core/zarvane_state.h"
#include "platform/bounded_thread.h"
#include "platform/instance_lock.h"
#include "platform/system_probes.h"

namespace {
constexpr const char* kIsaDriverMissing =
    "I/O port driver not found, please install the driver before enabling ISA receiver";
constexpr const char* kSpeakerDriverMissing = "I/O port driver not found, install driver before using PC-Speaker sound";
constexpr const char* kVectorMapRemoved =
    "The assigned vector map file could not be loaded and the assignment has been removed.";
constexpr const char* kBadResolution = "Can't run in this screen resolution!";
constexpr int kErrorBoxOk = ZarvaneState::kMbIconError | ZarvaneState::kMbOk;
}  // namespace

int32_t ZarvaneState::StrikeRingSize(uint64_t freeKB, double memoryShare) {
  // Shares far from the default would starve or flood the ring: only 5..20 % count.
  if (!std::isfinite(memoryShare) || memoryShare < 0.05 || memoryShare > 0.20) memoryShare = 0.1;
  return std::max(StrikeRingLastIndexFor(freeKB, memoryShare), kMinRingLastIndex);
}

uint64_t ZarvaneState::FreeMemoryKB() const { return AvailableMemoryKB(); }

void ZarvaneState::ReadFileVersion() {
  ProgramVersionText.clear();
#ifdef ZV_VERSION
  ProgramVersionText = ZV_VERSION;
#endif
  if (ProgramVersionText.empty()) ProgramVersionText = kDefaultVersionText;
}

void ZarvaneState::StartUp() {
  // 2. the home folder (and with it the log file)
  InitHomeDir();
  // 3. no driver library loaded yet; constants of the analysis and the registry
  PciDriverModule = nullptr;
  UsbDriverModule = nullptr;
  NormalisationTarget = 200.0;
  // 4. the decimal separator is '.' for every number the program formats or parses
  std::setlocale(LC_NUMERIC, "C");
  // 5. the restore message of the single-instance handshake
  RestoreMessageId = RegisteredMessageId(kRestoreMessageName);
  DoWindowStep(WindowStep::InstallRestoreHook);
  // 6.
  DoWindowStep(WindowStep::LoadTrayIconImage);
  // 7. "-debug" counts only as the last thing on the line behind the quoted program path
  SetLoggingEnabled(DebugSwitchOn(CommandLine));
  RemoveLeftTemporaries();
  // 8.
  DoWindowStep(WindowStep::FrameBaseTextSize);
  // 9. float faults yield infinities and NaN instead of traps
  MaskFloatTraps();
  // 10.
  SerialFaultCountdown = 5;
  SerialContact = false;
  DoWindowStep(WindowStep::ClearGraphRect);
  // 11.
  InitSubsystems();
  if (StartUpStopRequested()) return;
  // 12.
  int w = 0;
  int h = 0;
  MapPictureSize(w, h);
  if (Tracker) Tracker->SetMapGeometry(w / 2, h / 2, static_cast<int32_t>(MapRangeKm()));
  WriteLog("Init subsystem 2.0 OK...");
  // 13.
  CFG.reserved176 = 1;
  if (Tracker) Tracker->SelectPreset(1);
  DoWindowStep(WindowStep::OpaqueBackground);
  WriteLog("Init subsystem 3.0 OK...");
  // 14.
  SysdataRender("00:00", 0);
  SysdataRender("???", 1);
  WriteLog("Init subsystem 3.1 OK...");
  // 15.
  ShuttingDown = false;
  ArchiveLockedByReplay = false;
  DrawStrikesBusy = false;
  MapScaleBusy = false;
  ReportFormDestroyed = false;
  AutoClip = false;
  ArchiveClipLimit = 4000000;
  WriteLog("Init subsystem 3.2 OK...");
  // 16. the play lengths serve only the loader's own log lines
  for (int slot = 0; slot < 5; ++slot) {
    uint32_t lengthMs = 0;
    LoadWavToMem(slot, FieldText(CFG.WavFile[slot]), lengthMs);
  }
  WriteLog("Init subsystem 3.3 OK...");
  // 17.
  ResetGpsTrip();
  CellDistanceOffset = -20.0;
  ResetAnalysisCounters();
  WriteLog("Init subsystem 3.4 OK...");
  // 18.
  DoWindowStep(WindowStep::CheckLegendCorner);
  WriteLog("Init subsystem 3.5 OK...");
  // 19.
  ReadFileVersion();
  // 20.
  WriteLog(PinToFirstProcessor() ? "Init subsystem 4.0 - Process affinity CPU0"
                                 : "Init subsystem 4.0 - Process affinity failed");
  // 21. the tray menu's handler turns the setting back on and sets up the tray
  DoWindowStep(WindowStep::HookAppMinimize);
  if (MinSysTray) {
    MinSysTray = false;
    MinSysTray1Click();
  }
  WriteLog("Init subsystem 5.0 - Map Reload Interval set");
  // 22.
  MapReloadCountdown = TimeOfDay(false);
  WriteLog("Init subsystem 6.0 - SRG initialization");
  CreateLiveGraph();
  // 23.
  SrgThreadHandle = std::make_unique<BoundedThread>([this] { GraphThreadProc(); });
  WriteLog("All subsystems ready to go");
  // 24.
  DoWindowStep(WindowStep::SetCaption);
}

void ZarvaneState::InitSubsystems() {
  // 1.
  if (HOME_DIR.empty()) InitHomeDir();
  // 2.
  HardwareErrorCount = 0;
  // 3.
  SubExecThread = std::make_unique<TSubExecThread>(true);
  // 4.-6.
  CreateTracker();
  SunCalculator = std::make_unique<SunCalc>(clock);
  CurrentNightFactor = 1.0;
  FillAboutTexts();
  // 7.
  StrikeRateCounter.Init(1);
  CloseRateCounter.Init(1);
  NoiseRateCounter.Init(1);
  for (RateCounter& counter : ClassRateCounters) counter.Init(1);
  // 8.
  DoWindowStep(WindowStep::HideSnapshotMenus);
  // 9.
  StartTime = TimeOfDay(false);
  CurrentDate(StartYear, StartMonth, StartDay);
  // 10.
  bool portOk = IoDriverPresent();
  // 11. no port is written before the configuration is loaded
  bool cfgLoaded = LoadConfigFile();
  LoadRegistrySettings();
  if (portOk && cfgLoaded && CFG.DetectorType == 0) IsaRearm();
  // 12.
  DoWindowStep(WindowStep::CheckStartMenus);
  // 13. maps come only from a loaded configuration file
  std::string mapFile = FieldText(CFG.FullBaseMapFile);
  std::string vecFile = FieldText(CFG.VectorMapFile);
  bool mapLoaded = false;
  bool vectorLoaded = false;
  FullMapLoaded = false;
  VectorMapLoaded = false;
  MediumMapLoaded = false;
  if (cfgLoaded && vecFile.empty() && !mapFile.empty()) {
    WriteLog("Init loading map...");
    try {
      mapLoaded = Safe_LoadMap(mapFile);
    } catch (...) {
      mapLoaded = false;
    }
  } else if (cfgLoaded && !vecFile.empty()) {
    WriteLog("Init loading vector map:" + vecFile);
    try {
      vectorLoaded = LoadVectorMap(vecFile);
      if (!vectorLoaded) {
        if (CFG.MapRange < 100) CFG.MapRange = 100;
        SetFieldText(CFG.VectorMapFile, "");
        MessageBoxHook(kVectorMapRemoved, "Error", kErrorBoxOk);
        if (!mapFile.empty()) {
          WriteLog("Init loading map after vector load failed...");
          try {
            mapLoaded = Safe_LoadMap(mapFile);
          } catch (...) {
            mapLoaded = false;
          }
        }
      }
    } catch (...) {
      vectorLoaded = false;
      CFG.MapRange = 1200;
    }
  }
  StartMapLoaded = mapLoaded;
  FullMapLoaded = mapLoaded;  // the map picture holds the full base map: a range change reuses it
  VectorMapLoaded = vectorLoaded;
  // 14.
  DoWindowStep(WindowStep::EnableVecConfig);
  CustomMapsPresent = false;
  for (const auto& name : CFG.CustomMapFile)
    if (!FieldText(name).empty()) CustomMapsPresent = true;
  // 15.
  DoWindowStep(WindowStep::SetMenuVisibility);
  // 16.
  if (!cfgLoaded) SetConfigDefaults();
  // 17. every start returns to the toolkit timer
  if (CFG.OptionChars[0] == 0) CFG.OptionChars[0] = '0';
  CFG.MainTimerMode() = '1';
  // The settings are complete from here: a signal during any box below stops the start-up, and the
  // shutdown saves what was loaded.
  ReportStartUpProblems();
  if (StopStartUp()) return;
  // 18.
  ResetIdentDisplay();
  // 19. a refused resolution still completes the start-up; the posted quit ends the program after it
  FontsizeAdapter();
  if (ScreenMode == 3 || ScreenMode == -1) {
    DoWindowStep(WindowStep::HideWindow);
    MessageBoxHook(kBadResolution, "Error", kErrorBoxOk);
    RequestQuit();
    if (StopStartUp()) return;
  }
  DoWindowStep(WindowStep::ShowWindow);
  // 20.
  LayoutMainWindow(mapLoaded, false);
  // The auto setting also takes a fixed window on a wide work area: centred like a chosen one.
  if (EffectiveScreenMode != -1) DoWindowStep(WindowStep::CentreWindow);
  // 21.
  InitMapGeometry();
  // 22.
  RadToDeg = 57.29577951308232;
  DegToRad = 0.017453292519943295;
  ReceiverPresent = false;
  PciBusy = true;
  StatusPanelCountdown = 0;
  SubExecWakeCountdown = 100;
  SaveStrikesCount = 0;
  SaveStatsCount = 0;
  Replaying = false;
  RangeScale = 375.0;
  RangeUnit = 0.09235 / 375.0;
  ReceiverEnabled = false;
  // 23.
  CloseAlarmPending = false;
  SevereAlarmPending = false;
  SevereCellAlarmPending = false;
  uint32_t now = TimeOfDay(false);
  CloseAlarmTime = now;
  SevereAlarmTime = now;
  SevereCellAlarmTime = now;
  // 24.-25.
  DoWindowStep(WindowStep::CheckScreenModeMenu);
  DoWindowStep(WindowStep::SetIpcMenus);
  // 26.
  DayStrikeCount = 0;
  DayCloseCount = 0;
  DayNoiseCount = 0;
  StrikeRate = 0;
  CloseStrikeRate = 0;
  NoiseRate = 0;
  PeakStrikeRate = 0;
  UploadStateAtStart = CFG.UploadState == 2 ? 2 : 0;
  // 27. the ring size is clamped whatever the memory figure and the share say
  // (AllocStrikeBuffer also marks every slot of StrikeCorrelated correlated.)
  StrikeRingLastIndex = StrikeRingSize(FreeMemoryKB(), CFG.MemoryShare);
  AllocStrikeBuffer(StrikeRingLastIndex);
  // 28.
  for (auto& c : DayClassCounts) c = 0;
  ArchiveByteCount = 0;
  // 29.
  IndicatorsRenderBearing(-2, 0);
  // 30.
  // PrepareArchive leaves SaveCursor at the ring head: the records it loaded are in the file already.
  PrepareArchive(false);
  UnsavedStrikes = false;
  // The day the last run was writing may have ended while no run was there to finish it.
  FinishEarlierDayFile();
  // 31.
  InitMapGeometry();
  // 32. a range from the file that is not a range step counts as 1200
  uint32_t range = MapRangeKm();
  RangeState steps = RangeStateFor(range);
  RangeRingIndex = steps.RangeRingIndex;
  RangeStepIndex = steps.RangeStepIndex;
  // 33.
  if (range != 1200 && cfgLoaded) SetMapScale(true);
  CheckRangeMenuItem();
  InterceptMMap(false);
  // 34.
  DoWindowStep(WindowStep::ClearLegendBitmaps);
  ReceiverConnectTried = false;
  // 35.
  if (CFG.AutoConnect) ConnectReceiver();
  if (StopStartUp()) return;
  // 36.
  DoWindowStep(WindowStep::ResetHints);
  // 37. the start-up goes on after either box
  if (!portOk) {
    if (CFG.DetectorType == 0)
      MessageBoxHook(kIsaDriverMissing, "Error", kErrorBoxOk);
    else if (CFG.SoundMode == 1)
      MessageBoxHook(kSpeakerDriverMissing, "Error", kErrorBoxOk);
    if (StopStartUp()) return;
  }
  // 38.
  PurgeOldStrikes();
  // 39.
  CreateBeepThread();
  // 40. the first pass runs once the event loop serves it
  if (SubExecThread->Resume()) PostSubExecPass();
  // 41.
  WriteLog("Init subsystem 1.0 OK...");
  // 42.
  DoWindowStep(WindowStep::ClockLabelColour);
  // 43.
  SetMainTimer();
  // 44.
  KeepAliveLimit = static_cast<int32_t>(333u / static_cast<unsigned>(kMainTimerIntervalMs));
  // 45.
  DoWindowStep(WindowStep::SerialMenus);
  // 46.
  StrikeLampOn = true;
  NoiseLampOn = true;
  IndicatorBearingText = "Bng 0\u00B0";
  IndicatorDistanceText = CFG.DistanceUnits == 0 ? "0km" : CFG.DistanceUnits == 1 ? "0mi" : "0nm";
  // 47.
  WriteLog("Init subsystem 1.1 OK...");
}
