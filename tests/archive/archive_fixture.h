/*
 * Gives archive tests a ZarvaneState that runs on a temporary home folder and a fake clock.
 * ArchiveState overrides the display hooks to record bearing-indicator calls, render counts and
 * save notices instead of drawing. ArchiveFixture points the registry's InstDir at the home folder
 * before InitHomeDir, turns logging and noise archiving on, and allocates a 64-slot ring. Helpers
 * stamp strikes and noise at the fake clock's time and read back day files, counters and the error
 * log.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_file.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

// A ZarvaneState with its own home folder, a fake clock and a small strike ring, recording the
// bearing indicator the archive loader sets.
class ArchiveState : public ZarvaneState {
 public:
  ArchiveState(const Clock& c, RegistryStore& r) : ZarvaneState(c, r) {}
  void IndicatorsRenderBearing(int32_t bearing, int32_t distance) override { indicator.push_back({bearing, distance}); }
  void SRGRender() override { ++renders; }
  void ShowSaveNotice(const std::string& text) override { notices.push_back(text); }
  std::vector<std::pair<int32_t, int32_t>> indicator;
  std::vector<std::string> notices;
  int renders = 0;
};

class ArchiveFixture : public ::testing::Test {
 protected:
  // Members are built in declaration order (home_, clock_, registry_, state_), so state_ gets a
  // clock and registry that already exist.
  ArchiveFixture() : home_(zvtest::MakeTempDir("home")), registry_(home_ / "zv.reg"), state_(clock_, registry_) {
    registry_.WriteString(RegistryStore::kUser, "\\Software\\Mirevant\\ZarvaneVesk\\Config", "InstDir", home_.string());
    state_.InitHomeDir();
    state_.SetLoggingEnabled(true);
    // With noise archiving on, Noise() adds a record to the day file alongside the strikes.
    state_.CFG.ArchiveNoises() = '1';
    state_.CFG.StoreAfterCompletion() = '0';
    state_.AllocStrikeBuffer(63);
  }

  void At(int y, int mo, int d, int h, int mi, int s) { clock_.Set(LocalTime{y, mo, d, h, mi, s, 0}); }
  // A strike of the analysed kind stamped by the clock.
  void Strike(int32_t km = 20, double bearing = 90.0, int16_t type = 0, int16_t pol = 1) {
    // A failing ASSERT here returns only from this helper; the calling test goes on running.
    ASSERT_TRUE(state_.StoreStrike(km, bearing, type, pol));
  }
  void Noise() { ASSERT_TRUE(state_.StoreNoiseRecord()); }

  std::filesystem::path Home(const std::string& name) const { return home_ / name; }
  std::string Bytes(const std::string& name) const { return zvtest::ReadFileBytes(home_ / name); }
  // Gives -1 for a missing or unreadable file instead of throwing.
  int64_t Size(const std::filesystem::path& p) const {
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? -1 : static_cast<int64_t>(n);
  }
  std::string Log() const { return zvtest::ReadFileBytes(home_ / "error.log"); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  // Records of a day file, decoded.
  std::vector<StrikeRecord> Records(const std::filesystem::path& p) const {
    ArchiveReader reader;
    std::vector<StrikeRecord> out;
    // A missing or unreadable file gives an empty list; Counters below likewise gives zeros.
    if (!reader.Open(p)) return out;
    for (StrikeRecord r; reader.Next(r);) out.push_back(r);
    return out;
  }
  ArchiveCounters Counters(const std::filesystem::path& p) const {
    ArchiveReader reader;
    return reader.Open(p) ? reader.Counters() : ArchiveCounters{};
  }
  int UnsavedInRing() const {
    int n = 0;
    // Walks from tail to head and wraps after StrikeRingLastIndex to 0. For example, with tail 62,
    // head 1 and last index 63, it visits 62, 63 and 0, counting each slot whose Saved is 0.
    for (int32_t i = state_.StrikeRingTail; i != state_.StrikeRingHead; i = i >= state_.StrikeRingLastIndex ? 0 : i + 1)
      n += state_.StrikeRing[static_cast<size_t>(i)].Saved == 0;
    return n;
  }

  std::filesystem::path home_;
  FakeClock clock_{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  RegistryStore registry_;
  ArchiveState state_;
};
