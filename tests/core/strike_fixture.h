#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

// A ZarvaneState that records the window hooks a strike raises, on a fake clock, logging into a
// temporary home folder.
class RecordingStrikeState : public ZarvaneState {
 public:
  RecordingStrikeState(const Clock& c, RegistryStore& r) : ZarvaneState(c, r) {}

  // An archive that either takes every record or fails.
  bool SaveStrikes() override {
    ++saves;
    if (!archiveWorks) return false;
    for (StrikeRecord& r : StrikeRing) r.Saved = 1;
    UnsavedStrikes = false;
    return true;
  }

  bool archiveWorks = false;
  int saves = 0;
};

class StrikeFixture : public ::testing::Test {
 protected:
  StrikeFixture()
      : dir_(zvtest::MakeTempDir("strikes")),
        registry_(dir_ / "zv.reg"),
        clock_(LocalTime{2026, 7, 14, 15, 0, 0, 0}),
        state_(clock_, registry_) {
    registry_.WriteString(RegistryStore::kUser, "\\Software\\Mirevant\\ZarvaneVesk\\Config", "InstDir",
                          dir_.string());
    state_.InitHomeDir();
    state_.SetLoggingEnabled(true);
  }

  std::string LogText() const { return zvtest::ReadFileBytes(dir_ / "error.log"); }

  std::filesystem::path dir_;
  RegistryStore registry_;
  FakeClock clock_;
  RecordingStrikeState state_;
};
