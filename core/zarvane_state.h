#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/config_key.h"
#include "core/config_record.h"
#include "core/log.h"
#include "core/registry_settings.h"
#include "core/strike_record.h"
#include "core/waveform.h"

class Clock;
class RegistryStore;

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
  bool LoggingEnabled = false;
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
  // Returns the button pressed (the Windows IDOK/IDYES... numbering; 1 = OK).
  virtual int MessageBoxHook(const std::string& text, const std::string& caption, int flags);

  // ---------------------------------------------------------------- life cycle: start-up, tick, shutdown

  // ---------------------------------------------------------------- waveform analysis and classification
  // The capture being analysed and what its analysis found; both stay until the next capture.
  WaveformBuffers Waveform;
  WaveformAnalysis Analysis;

  // ---------------------------------------------------------------- strikes: location, ring, events, rates

  // ---------------------------------------------------------------- detector acquisition and simulator

  // ---------------------------------------------------------------- serial detector link and GPS

  // ---------------------------------------------------------------- ranging kernel, sun and night factor

  // ---------------------------------------------------------------- storm-cell tracker feed

  // ---------------------------------------------------------------- daily archive and strike-rate graph

  // ---------------------------------------------------------------- map view and plotting

 private:
  LogSink log_;
};
