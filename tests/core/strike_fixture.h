/*
 * Gives the strike tests a ZarvaneState whose beep, lamp, indicator, plot, replay, archive and
 * storm-tracker hooks only record their arguments, on a fake clock. The fixture writes its
 * temporary folder into the registry as InstDir before InitHomeDir, so the state's home and its
 * error.log land there, and LogText reads that log back. Members are declared in the order they
 * must be built, because the state's constructor takes the clock and registry.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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
    // Counts each call; when archiveWorks is false it returns false and leaves every record
    // unsaved.
    ++saves;
    if (!archiveWorks) return false;
    for (StrikeRecord& r : StrikeRing) r.Saved = 1;
    UnsavedStrikes = false;
    return true;
  }

  struct Plot {
    int32_t distance, bucket, slot, marker;
    double bearing;
  };
  // Keeps the note and the noise flag, and fails the test if a beep is started direct.
  void StartBeep(uint16_t note, bool noise, bool direct) override {
    beeps.push_back({note, noise});
    EXPECT_FALSE(direct);
  }
  void UpdateActivityIndicator(int32_t kind) override { lamps.push_back(kind); }
  void IndicatorsRenderBearing(int32_t bearing, int32_t distance) override {
    indicator.push_back({bearing, distance});
  }
  void PlotNewestStrike(int32_t distance, int32_t bucket, int32_t slot, int32_t marker, double bearing) override {
    plots.push_back({distance, bucket, slot, marker, bearing});
  }
  const StrikeRecord* NewestReplayRecord() const override { return replayNewest; }
  struct Feed {
    double bearing;
    int32_t polarity, strikeType;
    double distance;
    bool existingCellsOnly;
  };
  // Records each feed with the distance as it arrives, then adds feedShift, so a test can follow
  // the tracker's correction into the stored strike.
  void FeedStormTracker(double bearing, int32_t polarity, int32_t strikeType, double& distance,
                        bool existingCellsOnly) override {
    feeds.push_back({bearing, polarity, strikeType, distance, existingCellsOnly});
    distance += feedShift;
  }
  std::vector<Feed> feeds;
  double feedShift = 0.0;

  bool archiveWorks = false;
  int saves = 0;
  std::vector<std::pair<uint16_t, bool>> beeps;
  std::vector<int32_t> lamps;
  std::vector<std::pair<int32_t, int32_t>> indicator;
  std::vector<Plot> plots;
  // Null until a test points it at a record to stand for the replay's newest strike.
  const StrikeRecord* replayNewest = nullptr;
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
