/*
 * A ZarvaneState that records what it would show, and a harness that builds one over a fresh
 * temporary home with a fake clock and a registry file there. Defaults are set and logging is on.
 * Tests read back the recorded fields and the home's error log.
 */
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace zvtest {

// A state with default settings that records its message boxes, receiver labels and pauses.
class RecordingState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  // Every box is answered with OK, so code waiting on a choice always takes the OK path.
  int MessageBoxHook(const std::string& text, const std::string&, int flags) override {
    messages.push_back(text);
    flagsSeen.push_back(flags);
    return kIdOk;
  }
  void SetReceiverLabel(uint32_t colour, const std::string& caption) override {
    // A caption "Rx" in red is recorded as "Rx/red"; other colours add nothing.
    labels.push_back(caption + (colour == kClRed ? "/red" : colour == kClYellow ? "/yellow" : ""));
  }
  // There is no real wait: pauses only add up in slept.
  void SleepMs(int ms) override { slept += ms; }

  std::vector<std::string> messages;
  std::vector<int> flagsSeen;
  std::vector<std::string> labels;
  int slept = 0;
};

struct StateHarness {
  std::filesystem::path home = zvtest::MakeTempDir("acq-home");
  FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  RegistryStore registry{home / "settings.reg"};
  std::unique_ptr<RecordingState> state;

  StateHarness() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    state = std::make_unique<RecordingState>(clock, registry);
    state->InitHomeDir();
    state->SetLoggingEnabled(true);
    state->SetConfigDefaults();
    state->AllocStrikeBuffer(1000);
  }

  std::string LogText() const { return zvtest::ReadFileBytes(home / "error.log"); }
};

}  // namespace zvtest
