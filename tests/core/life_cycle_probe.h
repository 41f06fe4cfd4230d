/*
 * A test double of ZarvaneState that replaces its window, timer, sound and device hooks. Each
 * replaced hook appends a step name to calls, and each probe answers from public fields a test may
 * set. The private ProbeStore base comes first in the base list, so the registry store is built
 * before ZarvaneState receives a reference to it. The constructor points the machine "InstDir"
 * value at dir/home, creates that folder and installs a random source that reads randomValue live.
 * The onCall hook runs inside each recorded step, so a test can nest ticks or passes, flip flags
 * or throw at an exact point.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace zvtest {

// A window-free main window that records the life cycle's steps by name, with the clock, memory,
// port probe and random numbers the test chooses. Posted passes are only recorded: the test runs them.
// Draws whatever randomValue the test sets.
struct FixedRandom : RandomSource {
  // The source keeps a reference, not a copy, so a later assignment to the referenced int changes
  // every following draw; the int must outlive this object.
  explicit FixedRandom(const int& value) : value_(value) {}
  int Next() override { return value_; }
  const int& value_;
};

// Exists only to own the store as a base class, since bases are built in declaration order and
// members would come too late for ZarvaneState's constructor.
struct ProbeStore {
  explicit ProbeStore(const std::filesystem::path& file) : store_(file) {}
  RegistryStore store_;
};

class LifeCycleProbe : private ProbeStore, public ZarvaneState {
 public:
  explicit LifeCycleProbe(FakeClock& clock, const std::filesystem::path& dir = MakeTempDir("lifecycle"))
      : ProbeStore(dir / "ZarvaneVesk.reg"), ZarvaneState(clock, store_), home_(dir / "home") {
    // The install folder written here is the same path as home_, so the state under test and Log()
    // use one folder.
    store_.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", (dir / "home").string());
    std::filesystem::create_directories(dir / "home");
    SetRandomSource(&random_);
  }

  RegistryStore& Store() { return store_; }
  const std::filesystem::path& Home() const { return home_; }
  // Reads the error log that the state writes under the home folder, so tests can search its text.
  std::string Log() const { return ReadFileBytes(home_ / "error.log"); }
  std::vector<std::string> calls;
  std::vector<std::string> boxes;
  std::vector<WindowStep> windowSteps;
  int postedPasses = 0;
  // The amount FreeMemoryKB reports until a test changes it.
  uint64_t freeMemoryKB = 2000000;
  bool portDriver = false;
  int randomValue = 0;
  bool saveStrikesResult = false;
  std::function<void(const std::string&)> onCall;  // lets a test act inside a step

  bool Called(const std::string& name) const {
    for (const auto& c : calls)
      if (c == name) return true;
    return false;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }

  uint64_t FreeMemoryKB() const override { return freeMemoryKB; }
  bool ProbeIoPortDriver() const override { return portDriver; }
  // The comma operator records the step and then returns true; the timer hooks below use the same
  // form.
  bool PinToFirstProcessor() override { return Record("PinToFirstProcessor"), true; }
  void PostSubExecPass() override { ++postedPasses; }
  void DoWindowStep(WindowStep s) override { windowSteps.push_back(s); }
  // Every box is answered with 1; only the text is kept, and the caption and flags are ignored.
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return 1;
  }
  void EnableToolkitTimer(bool on, int ms) override { Record(on ? "TimerOn" + std::to_string(ms) : "TimerOff"); }
  // Always hands out id 7, which the timer tests expect to find in MainTimerId.
  uint32_t CreatePrecisionTimer(int) override { return Record("CreatePrecisionTimer"), 7; }
  bool KillPrecisionTimer(uint32_t) override { return Record("KillPrecisionTimer"), true; }
  void RequestQuit() override { Record("RequestQuit"); }
  // A window sizes itself to the screen here; the probe's screen fits unless a test says otherwise.
  int16_t screenModeAfterAdapter = 0;
  // Stands in for the window fitting itself to the screen: ScreenMode becomes whatever the test
  // put in screenModeAfterAdapter, 0 by default.
  void FontsizeAdapter() override { ScreenMode = screenModeAfterAdapter; }

  void PollDetector() override { Record("PollDetector"); }
  void KX60_KeepAlive() override { Record("KX60_KeepAlive"); }
  void GenerateSimulatedWaveform() override { Record("GenerateSimulatedWaveform"); }
  void UpdateStatusPanel() override { Record("UpdateStatusPanel"); }
  void FeedRateGraph() override { Record("FeedRateGraph"); }
  // The lamp flags are set as the real drawing would set them, so the lamp timeout logic sees them
  // on.
  void IndicatorsRender(const std::string&, const std::string&, bool strike, bool noise, bool) override {
    StrikeLampOn = strike;
    NoiseLampOn = noise;
    Record("IndicatorsRender");
  }
  void TriggerCloseAlarm() override { Record("TriggerCloseAlarm"); }
  void TriggerSevereAlarm() override { Record("TriggerSevereAlarm"); }
  void TriggerSevereCellAlarm() override { Record("TriggerSevereCellAlarm"); }
  void drawStrikes(bool) override { Record("drawStrikes"); }
  void UpdateRateLabels(bool) override { Record("UpdateRateLabels"); }
  void SysdataRender(const std::string& text, int row) override {
    Record("SysdataRender(" + text + "," + std::to_string(row) + ")");
  }
  // Like the archive's own routines: every call resets its pass counter, saved or not.
  bool SaveStrikes() override {
    // Resetting before returning makes a failed save wait a full interval again, for example a
    // retry at pass 202 after a failure at pass 101.
    SaveStrikesCount = 0;
    Record("SaveStrikes");
    return saveStrikesResult;
  }
  // Reports failure for both the reload and the first load; the argument is only recorded.
  bool InterceptMMap(bool reload) override { return Record(reload ? "InterceptMMap(true)" : "InterceptMMap(false)"), false; }
  void SetMapScale(bool) override { Record("SetMapScale"); }
  void ConnectReceiver() override { Record("ConnectReceiver"); }
  void IsaRearm() override { Record("IsaRearm"); }
  bool Safe_LoadMap(const std::string& f) override { return Record("Safe_LoadMap(" + f + ")"), true; }
  // Vector maps fail while Safe_LoadMap succeeds, so map loading takes its non-vector path.
  bool LoadVectorMap(const std::string& f) override { return Record("LoadVectorMap(" + f + ")"), false; }
  void SpeakerOff() override { Record("SpeakerOff"); }
  void StopSoundThreads() override { Record("StopSoundThreads"); }
  void FreeWavSounds() override { Record("FreeWavSounds"); }
  void StopSRGPaintLoop() override { Record("StopSRGPaintLoop"); }
  void FreeKX60Lib() override { Record("FreeKX60Lib"); }
  void FreePCILib() override { Record("FreePCILib"); }
  void CloseRS232() override { Record("CloseRS232"); }
  void TrayIcon_Delete() override { Record("TrayIcon_Delete"); }
  uint32_t GraphThread() override { return 0; }  // runs on its own thread: records nothing

  // The hook runs after the name is appended, so Count(name) inside onCall already includes the
  // current call.
  void Record(const std::string& name) {
    calls.push_back(name);
    if (onCall) onCall(name);
  }

 private:
  // Bound by reference to randomValue, which is declared earlier in the class and so exists first.
  FixedRandom random_{randomValue};
  std::filesystem::path home_;
};

}  // namespace zvtest
