#include "core/config_file.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "core/setting_range.h"
#include "platform/file_ops.h"

void SetHistoryBands(ConfigRecord& c, uint32_t minutes) {
  c.HistoryInterval = minutes;
  for (uint32_t i = 0; i < 6; ++i) c.HistoryBandLimits[i] = (i + 1) * minutes * 60;
}

void SetConfigDefaults(ConfigRecord& c, const std::string& homeDir) {
  c.CloseColour = 0x0000FF;
  c.RingColour = 0xC0C0C0;
  c.AzimuthColour = 0xC0C0C0;
  c.LabelColour = 0x99FFFF;
  c.CrossColour = 0x00FFFF;
  const uint16_t shapes[8] = {1, 1, 1, 1, 5, 5, 5, 5};
  const uint16_t sizes[8] = {3, 3, 3, 3, 1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) {
    c.SymbolShape[i] = shapes[i];
    c.SymbolSize[i] = sizes[i];
    c.SymbolColour[i] = i < 4 ? 0xFFFF00 : 0x00FFFF;
  }
  const uint32_t history[7] = {0x00FFFF, 0x00CCFF, 0x00AAEE, 0x0099EE, 0x0077DD, 0x0055DD, 0x0033DD};
  for (int i = 0; i < 7; ++i) c.HistoryColours[i] = history[i];
  SetHistoryBands(c, 15);
  c.HistoryColoursEnabled = 1;
  c.StrikeLegend = 0;
  c.TracShape = 0;
  c.TracLineWidth = 1;
  c.reserved152 = 1;
  c.TracLineStyle = 2;
  c.reserved157 = 0;
  const uint32_t trac[4] = {0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF};
  for (int i = 0; i < 4; ++i) c.TracColour[i] = trac[i];
  c.reserved176 = 1;
  c.PlotStormTargets = 0;
  c.PlotGroundTracks = 0;
  c.PlotTrajectories = 0;
  c.RangingCorrection = 0.0f;
  c.IgnoreUncorrelated = 0;
  c.IgnoreAllStrikes = 0;
  c.TRACAutoSaveInterval = 0;
  c.CouplingAngle = 20.0;
  c.CouplingRange = 100.0;
  const uint32_t r208[5] = {300, 160, 80, 30, 15};
  for (int i = 0; i < 5; ++i) c.reserved208[i] = r208[i];
  SetFieldText(c.reserved228, "dat");
  c.reserved240 = 200.0;
  c.ComPort = 1;
  c.SerialNoiseBeep = 0;
  c.AntennaAlignment = 0;
  c.XYSwap = 0;
  c.reserved264 = 5;
  c.DrawRangeRings = 1;
  c.DrawAzimuthLines = 1;
  c.DrawRingLabels = 1;
  c.DrawRingLabelsSouth = 0;
  c.DrawCenterCross = 1;
  c.DistanceUnits = 0;
  c.MapRange = 1200;
  c.DetectorType = 1;
  c.Squelch = 0;
  c.IsaPortAddress = 0x360;
  c.AutoConnect = 0;
  c.NewStrikeFlag = 1;
  c.NewStrikePersistence = 60;
  c.StrikePersistence = 1800;
  c.CloseAlarmRange = 50;
  c.CloseAlarmArmed = 0;
  c.CloseAlarmVisible = 1;
  c.AlarmLoops = 3;
  c.AlarmPause = 30;
  c.SevereAlarmLevel = 120;
  c.SevereAlarmArmed = 0;
  c.SevereAlarmVisible = 1;
  c.reserved330 = 1;
  const uint32_t r332[8] = {0xC0C0C0, 0xC0C0C0, 0x0231A4FF, 0xC0C0C0, 0x00FFFF, 0x0000FF, 0xC0C0C0, 0x00FF00};
  for (int i = 0; i < 8; ++i) c.reserved332[i] = r332[i];
  c.CellAlarmLevel = 150;
  c.CellAlarmArmed = 0;
  c.BeepDuration = 30;
  c.IndicatorLitTime[0] = 50;
  c.IndicatorLitTime[1] = 50;
  c.reserved384 = 5;
  c.reserved388 = 0;
  c.StrikeBeepPitch = 50;
  c.NoiseBeepPitch = 1;
  c.StrikeBeeps = 1;
  c.NoiseBeeps = 1;
  c.SoundMode = 0;
  for (auto& wav : c.WavFile) SetFieldText(wav, "");
  SetFieldText(c.MediumBaseMapFile, "");
  SetFieldText(c.FullBaseMapFile, "");
  SetFieldText(c.VectorMapFile, "");
  c.VectorOffsetX = 0.0;
  c.VectorOffsetY = 0.0;
  for (auto& v : c.VectorLayerVisible) v = 1;
  SetFieldText(c.reserved2497, "");
  SetFieldText(c.reserved2757, "zarvane");
  c.reserved2821 = 0;
  c.CaptureEnabled = 0;
  c.reserved2823 = 0;
  c.reserved2824 = 0;
  c.reserved2828 = 100;
  c.reserved2832 = 900;
  SetFieldText(c.reserved2836, "");
  SetFieldText(c.reserved3148, "");
  c.UploadPort = 21;
  c.reserved3462 = 0;
  SetFieldText(c.UploadUser, "anonymous");
  SetFieldText(c.reserved3776, "");
  SetFieldText(c.reserved4088, "");
  c.reserved4400 = 1800;
  c.reserved4404 = 1;
  c.UploadState = 0;
  c.UploadEnabled = 0;
  SetFieldText(c.StoreFolder, homeDir);
  SetFieldText(c.reserved4725, "");
  c.UploadByCopy = 0;
  c.reserved5038 = 0;
  c.reserved5488 = 1;
  SetFieldText(c.KernelFileName, "");
  c.IPCStrikeEnabled = 0;
  c.IPCTracEnabled = 0;
  c.ConfigStamp = kConfigStamp;
  c.STATIC_SCREENMODE = -1;
  c.MemoryShare = 0.1;
  c.NoiseSensitivity = 45;
  for (auto& map : c.CustomMapFile) SetFieldText(map, "");
  std::memset(c.OptionChars, 0, sizeof c.OptionChars);
  c.OptionChars[0] = '0';
  c.LegendCorner() = '2';
  c.StoreAfterCompletion() = '1';
  c.ArchiveNoises() = '1';
  c.MainTimerMode() = '1';
  c.ReplayLoop = 0;
  c.ReplayLoopSpan = 0;
  c.ReplaySpeed = 1;
  c.reserved9628 = 0;
  c.IdentMode = 0;
  c.reserved9636 = 0;
  c.DensityPlotEnabled = 0;
  const uint32_t densityColour[4] = {0x008000, 0x00FFFF, 0x0231A4FF, 0x0000FF};
  const uint32_t densityLevel[4] = {2, 15, 30, 60};
  for (int i = 0; i < 4; ++i) {
    c.DensityColour[i] = densityColour[i];
    c.DensityLevel[i] = densityLevel[i];
  }
  c.DensityAlpha = 127;
  c.DensityLegendEnabled = 1;
}

namespace {
template <typename T, size_t N>
void KeepEachInRange(T (&fields)[N], SettingRange r, double def) {
  for (T& field : fields) KeepFieldInRange(field, r, def);
}

// The interval in minutes and the bands the dialog works out of it. The legend and the age colours read
// the bands: an interval held alone would leave them on the old one until the dialog is next shown.
void KeepHistoryBandsInRange(ConfigRecord& c) {
  constexpr uint32_t kShortest = 2, kLongest = 40, kDefault = 15;
  const uint32_t stored = c.HistoryInterval;
  KeepFieldInRange(c.HistoryInterval, {kShortest, kLongest}, kDefault);
  if (c.HistoryInterval != stored) SetHistoryBands(c, c.HistoryInterval);
  // Each band no shorter nor longer than the dialog's shortest and longest intervals make it.
  for (uint32_t i = 0; i < 6; ++i) {
    const double seconds = (i + 1) * 60.0;
    KeepFieldInRange(c.HistoryBandLimits[i], {seconds * kShortest, seconds * kLongest}, seconds * kDefault);
  }
  // Nor does a band end before the one below it. A strike takes the first band it fits, so such a band is
  // never taken: raised to the one below, every strike keeps its colour and the legend tells it right. It
  // stays in its own range, whose longest is above the one below's.
  for (uint32_t i = 1; i < 6; ++i)
    c.HistoryBandLimits[i] = std::max(c.HistoryBandLimits[i], c.HistoryBandLimits[i - 1]);
}
}  // namespace

void KeepConfigInRange(ConfigRecord& c) {
  // Integer fields cannot be NaN: their default is never taken.
  KeepEachInRange(c.SymbolShape, {1, 27}, 1);
  KeepEachInRange(c.SymbolSize, {1, 8}, 1);
  KeepHistoryBandsInRange(c);
  KeepFieldInRange(c.TracLineWidth, {1, 5}, 1);
  KeepFieldInRange(c.RangingCorrection, {-0.05, 0.05}, 0.0);
  KeepFieldInRange(c.CouplingAngle, {0, 45}, 20.0);    // degrees
  KeepFieldInRange(c.CouplingRange, {1, 400}, 100.0);  // km
  KeepFieldInRange(c.ComPort, {1, 8}, 1);
  KeepFieldInRange(c.AntennaAlignment, {-90, 90}, 0);  // degrees
  KeepFieldInRange(c.Squelch, {0, 15}, 0);
  KeepFieldInRange(c.NewStrikePersistence, {1, 100}, 60);       // seconds
  KeepFieldInRange(c.StrikePersistence, {60, 300 * 60}, 1800);  // seconds, edited in minutes
  // 10 km shown in nautical miles is 5, which stores 9 km: the dialog's own lowest value.
  KeepFieldInRange(c.CloseAlarmRange, {9, 600}, 50);
  KeepFieldInRange(c.AlarmLoops, {1, 7}, 3);
  KeepFieldInRange(c.AlarmPause, {10, 480}, 30);          // seconds
  KeepFieldInRange(c.SevereAlarmLevel, {10, 4000}, 120);  // strikes per minute
  KeepFieldInRange(c.CellAlarmLevel, {10, 990}, 150);
  KeepFieldInRange(c.BeepDuration, {10, 1000}, 30);    // ms
  KeepEachInRange(c.IndicatorLitTime, {40, 500}, 50);  // ms
  KeepFieldInRange(c.StrikeBeepPitch, {1, 90}, 50);
  KeepFieldInRange(c.NoiseBeepPitch, {1, 90}, 1);
  for (auto& sector : c.RangingKernel) KeepEachInRange(sector, {-100, 100}, 0.0);
  KeepFieldInRange(c.MemoryShare, {0.05, 0.20}, 0.1);
  KeepEachInRange(c.DensityLevel, {0, 300}, 0);
  KeepFieldInRange(c.DensityAlpha, {0, 255}, 127);
}

namespace {
enum class FileCheck { Valid, Missing, Refused, Unreadable };

// What the file holds: a valid record (in temp), nothing, a refused record, or unreadable bytes.
FileCheck CheckConfigFile(const std::filesystem::path& file, ConfigRecord& temp, std::string& bytes,
                          int64_t& size, std::string& why) {
  // The record has one size: one byte beyond it is enough to refuse a larger file, however large.
  switch (ReadFileHead(file, bytes, sizeof temp + 1, &size, &why)) {
    case ReadResult::Missing:
      return FileCheck::Missing;
    case ReadResult::Failed:
      return FileCheck::Unreadable;
    case ReadResult::Ok:
      break;
  }
  temp = ConfigRecord{};
  std::memcpy(&temp, bytes.data(), std::min(bytes.size(), sizeof temp));
  // A record is the whole file: one byte more or less is a damaged file.
  return temp.ConfigStamp == kConfigStamp && bytes.size() == sizeof temp ? FileCheck::Valid : FileCheck::Refused;
}

// A refused file is kept, never overwritten: it may be a newer version's file or one repairable by hand.
bool KeepRefusedFile(const std::filesystem::path& file, const LogFunction& log) {
  std::filesystem::path aside = MoveAsideAsBad(file);
  if (aside.empty()) {
    log("Configuration file could not be moved aside, it is not overwritten: " + file.string());
    return false;
  }
  log("Configuration file kept as " + aside.string());
  return true;
}
}  // namespace

bool LoadConfigFile(ConfigRecord& cfg, const std::filesystem::path& file, const LogFunction& log) {
  ConfigRecord temp{};
  std::string bytes, why;
  int64_t size = 0;
  switch (CheckConfigFile(file, temp, bytes, size, why)) {
    case FileCheck::Missing:
      return false;
    case FileCheck::Unreadable:
      log("Configuration file could not be read: " + file.string() + " (" + why + ")");
      return false;
    case FileCheck::Valid:
      cfg = temp;
      KeepConfigInRange(cfg);
      return true;
    case FileCheck::Refused:
      break;
  }
  if (temp.ConfigStamp != kConfigStamp) {
    log("Configuration file CRC invalid");
    log("FILE CRC:" + std::to_string(temp.ConfigStamp));
    log("INTERNAL CRC:" + std::to_string(kConfigStamp));
  } else {
    log("Configuration file size invalid: " + std::to_string(size) + " bytes");
  }
  KeepRefusedFile(file, log);
  return false;
}

bool SaveConfigFile(const ConfigRecord& cfg, const std::filesystem::path& file, const LogFunction& log) {
  ConfigRecord temp{};
  std::string bytes, why;
  int64_t size = 0;
  switch (CheckConfigFile(file, temp, bytes, size, why)) {
    case FileCheck::Unreadable:
      // Cannot tell what it holds: it is left alone.
      log("Configuration file could not be read, not overwritten: " + file.string() + " (" + why + ")");
      return false;
    case FileCheck::Refused:
      if (!KeepRefusedFile(file, log)) return false;
      break;
    case FileCheck::Missing:
    case FileCheck::Valid:
      break;
  }
  return WriteFileAtomically(file, &cfg, sizeof cfg);
}
