#pragma once
#include <cstdint>
#include <string>

#include "core/setting_range.h"

class ConfigKey;

// The named settings kept in the registry key rather than in CFG. Field names are the value names.
struct RegistrySettings {
  double PlotScale = 1.0;
  bool ScreenShotMapOnly = false;
  bool MapOnlyStatsBar = false;
  bool ScreenShotUploadCtrl = false;
  std::string CopyString;  // at most 130 characters
  int32_t CopyStringLocation = 4;
  double Latitude = 0.0;
  double Longitude = 0.0;
  double UTCOffset = 0.0;
  double NightRangingFactor = 1.5;
  double NightRangingBounds = 600.0;
  bool NightRangingEnabled = false;
  double NoiseRangingAssist = 1.0;
  int32_t StrikeBeepRange = 400;
  bool StrikeBeepRangeEnabled = false;
  int32_t AutoZoomMax = 1200;
  int32_t AutoZoomMin = 100;
  bool AutoZoomOn = false;
  int32_t AutoZoomType = 0;
  int32_t TRACInfoPopTime = 10;
  int32_t TRACLifetime = 480;
  int32_t VectorLnThickness[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  bool AutoStart = false;
  bool MinSysTray = false;
  bool StartMinimized = false;
  int32_t DelayStart = 0;
  bool MapReloadEnable = false;
  int32_t MapReloadInterval = 300;
  bool GRng2XBoost = false;
  bool SRng2XBoost = false;
  int32_t SRGTimeRange = 3600;
  bool SRGTrigLabel = true;
  bool SRGShowNoise = false;
  bool SRGStacked = false;
  bool SRGSmooth = false;
  bool SRGNormDiff = true;
  int32_t SRG2VCol = 0xC0C0C0;
  int32_t SRG2TCol = 0xC0C0C0;
  int32_t SRG2ACol = 0x808080;
  int32_t SRG2ALblCol = 0xC0C0C0;
  int32_t SRG2ALineCol = 0xFFFFFF;
  int32_t SRG2CLineCol = 0x00FFFF;
  int32_t SRG2BaseLineCol = 0xC0C0C0;
  int32_t SRG2Noise = 0x0235577D;
  int32_t SRG2CGP = 0x0000FF;
  int32_t SRG2CGN = 0x02FFCF91;
  int32_t SRG2ICP = 0x02AA60EE;
  int32_t SRG2ICN = 0x00FF00;
  int32_t SYSClk = 0x00FF00;
  int32_t LSIBGND = 0x02333333;
  int32_t LSIBNGCOL = 0xFFFFFF;
  int32_t LSIDISTCOL = 0x00FF00;
  bool PhaseErrorCheck = false;
  bool DiscardArtificialNoise = false;
  bool CGRanging = false;
  bool NegativeCGRanging = false;
  bool PlotCGonly = false;
  int32_t NumRangeRings = 15;
  int32_t FirstRingDistance = 50;
  int32_t RangeRingSpacing = 150;
  std::string PlaceDataFile;  // at most 259 characters
  bool DrawPlaceData = false;
  bool CASingleStrikeEnabled = false;

  // Seconds; the program entry reads "DelayStart" before the settings load and holds it to this too.
  static constexpr SettingRange kDelayStartRange{0, 300};
  static constexpr size_t kCopyStringMax = 130;
  static constexpr size_t kPlaceDataFileMax = 259;
  static const char* DefaultCopyString();

  // Reads every value; a missing one (or one of the wrong type) takes its default. A number with a
  // range is held inside it: a value beyond it takes the nearest bound, NaN the default; a float without
  // a range takes its default for NaN and the infinities.
  // utcBiasHours is the default of "UTCOffset": the local zone's standard-time offset.
  void LoadRegistrySettings(const ConfigKey& key, double utcBiasHours);
  // Writes every value back whole; false when the store could not be written.
  bool SaveRegistrySettings(ConfigKey& key) const;
};
