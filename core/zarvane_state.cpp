/*
 * Implements the foundation of ZarvaneState: the shutdown of the threads that call into it, the
 * home folder and log, the time helpers bound to its clock, and the configuration and registry
 * settings. Configuration problems are gathered while loading and shown at start-up together with
 * registry notices and a home-folder check, in one message through MessageBoxHook, which the base
 * answers with 1 without showing anything.
 */
#include "core/zarvane_state.h"

#include <cstdio>

#include "alarms/sound_output.h"
#include "core/config_file.h"
#include "core/sun_calc.h"
#include "core/time_helpers.h"
#include "platform/bounded_thread.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/home_dir.h"
#include "platform/named_mutex.h"
#include "platform/termination_signals.h"
#include "platform/serial_port.h"
#include "platform/registry_store.h"

// configKey is built on the same registry store, and the log on the same clock, that the state
// keeps.
ZarvaneState::ZarvaneState(const Clock& c, RegistryStore& r) : clock(c), registry(r), configKey(r), log_(c) {}

ZarvaneState::~ZarvaneState() {
  // The graph thread calls into this object: its loop is stopped and the thread ends (or is left
  // behind) before the fields go.
  if (LiveGraph) LiveGraph->StopLoop();
  // A thread that does not join within kThreadJoinMs is released rather than reset, so the
  // destructor does not wait on it again.
  if (SrgThreadHandle && !SrgThreadHandle->JoinFor(kThreadJoinMs)) {
    // Still painting past its bound: the graph it paints into stays (the program's entry ends the
    // process without freeing anything in that case).
    (void)SrgThreadHandle.release();
    LiveGraph.Abandon();
  }
  // Empty after a release, so only a thread that joined in time is freed here.
  SrgThreadHandle.reset();
  // The sound threads call into it too.
  if (sound_ && !sound_->Stop(kThreadJoinMs)) (void)sound_.release();
  // A library left loaded must not report into an object that is gone.
  RoutePciReports(false);
}

// HomeFile reads HOME_DIR, so the log file is named only after the folder is resolved.
void ZarvaneState::InitHomeDir() {
  HOME_DIR = ResolveHomeDir(registry).string();
  log_.SetFile(HomeFile("error.log"));
}

std::filesystem::path ZarvaneState::HomeFile(const std::string& name) const {
  return std::filesystem::path(HOME_DIR) / name;
}

void ZarvaneState::SetLoggingEnabled(bool on) {
  LoggingEnabled = on;
  log_.SetEnabled(on);
}

// LoggingEnabled is a public atomic that can be set without SetLoggingEnabled, so the sink is
// switched on again at each write that passes the check.
void ZarvaneState::WriteLog(const std::string& text) {
  if (!LoggingEnabled) return;
  log_.SetEnabled(true);
  log_.Write(text);
}

uint32_t ZarvaneState::TimeOfDay(bool ms) const { return ::TimeOfDay(clock, ms); }
void ZarvaneState::SplitSecondsOfDay(uint32_t s, uint16_t& h, uint16_t& m, uint16_t& sec) const {
  ::SplitSecondsOfDay(s, h, m, sec);
}
uint32_t ZarvaneState::SecondsSince(uint32_t stamp) const { return ::SecondsSince(clock, stamp); }
uint32_t ZarvaneState::SecondsBetween(uint32_t later, uint32_t earlier) const {
  return ::SecondsBetween(later, earlier);
}
uint32_t ZarvaneState::MillisecondsSince(uint32_t stampMs) const { return ::MillisecondsSince(clock, stampMs); }
void ZarvaneState::CurrentDate(int16_t& y, int16_t& m, int16_t& d) const { ::CurrentDate(clock, y, m, d); }
uint32_t ZarvaneState::StrikeAgeSeconds(uint32_t stamp, int day, int month, int year) const {
  return ::StrikeAgeSeconds(clock, stamp, day, month, year);
}

void ZarvaneState::SetConfigDefaults() { ::SetConfigDefaults(CFG, HOME_DIR); }

bool ZarvaneState::LoadConfigFile() {
  // Every message of the load is logged; only those starting with the two texts are kept for the
  // start-up message, as rfind at position 0 is a prefix test.
  return ::LoadConfigFile(CFG, HomeFile(kConfigFileName), [this](const std::string& s) {
    WriteLog(s);
    if (s.rfind("Configuration file kept as", 0) == 0 || s.rfind("Configuration file could not", 0) == 0)
      settingsNotices_.push_back(s);
  });
}

// The registry is saved first and counts toward the result; UploadState is written as 2 whenever
// it was nonzero at start. True only when both the registry and the file were written.
bool ZarvaneState::SaveConfigFile() {
  CFG.ConfigStamp = kConfigStamp;
  const bool registryOk = SaveRegistrySettings();
  if (UploadStateAtStart != 0) CFG.UploadState = 2;
  bool ok = ::SaveConfigFile(CFG, HomeFile(kConfigFileName), [this](const std::string& s) { WriteLog(s); });
  if (!ok) {
    std::string text = "SaveConfigFile() failed to write " + HomeFile(kConfigFileName).string();
    WriteLog(text);
    std::fprintf(stderr, "ZarvaneVesk: %s\n", text.c_str());
  }
  // Past the start-up a settings problem never opens a box (this may run at exit): log and stderr.
  for (const std::string& notice : registry.TakeNotices()) {
    WriteLog(notice);
    std::fprintf(stderr, "ZarvaneVesk: %s\n", notice.c_str());
  }
  return ok && registryOk;
}

bool ZarvaneState::StartUpStopRequested() const { return TerminationRequested(); }

bool ZarvaneState::StopStartUp() {
  if (!StartUpStopRequested()) return false;
  WriteLog("Start-up stopped by a termination request");
  return true;
}

// Registry notices are logged here, while configuration notices were logged as they came. A home
// folder that cannot be written goes first; the notes are joined by blank lines into one text for
// stderr and one box, and nothing is shown when there are none. Configuration notices are cleared,
// so a later call does not repeat them.
void ZarvaneState::ReportStartUpProblems() {
  std::vector<std::string> notes = registry.TakeNotices();
  for (const std::string& n : notes) WriteLog(n);
  notes.insert(notes.end(), settingsNotices_.begin(), settingsNotices_.end());
  settingsNotices_.clear();
  std::string why;
  if (!HomeDirUsable(HOME_DIR, why)) {
    std::string text = "The home folder " + HOME_DIR + " cannot be written (" + why +
                       "): strikes, settings and the log will not be saved.";
    WriteLog(text);
    notes.insert(notes.begin(), text);
  }
  if (notes.empty()) return;
  std::string text;
  for (const std::string& n : notes) text += (text.empty() ? "" : "\n\n") + n;
  std::fprintf(stderr, "ZarvaneVesk: %s\n", text.c_str());
  MessageBoxHook(text, "Zarvane Vesk", kMbIconWarning | kMbOk);
}

void ZarvaneState::RemoveLeftTemporaries() {
  int removed = 0;
  const std::filesystem::path home = HOME_DIR;
  // The empty name stands for HOME_DIR itself; the registry store's folder is swept as well, and
  // only a nonzero total is logged.
  for (const char* sub : {"", "graph", "rkernel", "ctrparam", "temp"}) removed += RemoveOwnTemporaries(home / sub);
  removed += RemoveOwnTemporaries(registry.Path().parent_path());
  if (removed > 0) WriteLog("Removed " + std::to_string(removed) + " temporary files left by interrupted saves");
}

void ZarvaneState::LoadRegistrySettings() { RegistrySettings::LoadRegistrySettings(configKey, UtcBiasHours()); }

bool ZarvaneState::SaveRegistrySettings() { return RegistrySettings::SaveRegistrySettings(configKey); }

double ZarvaneState::UtcBiasHours() const { return SunCalc::UtcBiasHours(); }

int ZarvaneState::MessageBoxHook(const std::string&, const std::string&, int) { return 1; }
