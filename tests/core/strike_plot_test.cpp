/*
 * Checks the plotting decisions for one stored strike: the age band used for history colours, the
 * symbol index from class and polarity, whether ChooseStrikePlot draws a record at a given age
 * under the persistence, correlation and CG-only filters, and whether a strike asks for the close
 * alarm. The fixture gives a strike at distance 100, type 0, polarity 1, with a 3600 s
 * persistence, a 60 s recent window and band limits every 900 s.
 */
#include "core/strike_plot.h"

#include <gtest/gtest.h>

#include "core/config_record.h"
#include "core/registry_settings.h"
#include "core/strike_record.h"

namespace {

TEST(StrikePlotAge, BucketEdges) {
  const uint32_t limits[6] = {900, 1800, 2700, 3600, 4500, 5400};
  // An age equal to a limit still falls in that limit's band; only ages past the sixth limit reach
  // band 6, up to the largest 32-bit age.
  EXPECT_EQ(AgeColourBucket(0, limits), 0);
  EXPECT_EQ(AgeColourBucket(900, limits), 0);
  EXPECT_EQ(AgeColourBucket(901, limits), 1);
  EXPECT_EQ(AgeColourBucket(5400, limits), 5);
  EXPECT_EQ(AgeColourBucket(5401, limits), 6);
  EXPECT_EQ(AgeColourBucket(0xFFFFFFFFu, limits), 6);
}

TEST(StrikePlotSymbol, IndexFromTypeAndPolarity) {
  // Pairs with type or polarity outside 0 and 1 are included; each expected index is pinned as
  // given, and an old strike adds 4 to it.
  struct Case {
    int16_t type, polarity;
    int32_t recent;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {0, 0, 2}, {1, 0, 3}, {0, -1, 0}, {1, -1, 3}, {7, 0, 2}, {-3, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SymbolIndexOf(c.type, c.polarity, false), c.recent) << c.type << "/" << c.polarity;
    EXPECT_EQ(SymbolIndexOf(c.type, c.polarity, true), c.recent + 4) << c.type << "/" << c.polarity;
  }
}

struct PlotFixture : testing::Test {
  ConfigRecord cfg{};
  RegistrySettings settings;
  StrikeRecord r{};
  void SetUp() override {
    cfg.StrikePersistence = 3600;
    cfg.NewStrikeFlag = 1;
    cfg.NewStrikePersistence = 60;
    cfg.HistoryColoursEnabled = 1;
    for (int i = 0; i < 6; ++i) cfg.HistoryBandLimits[i] = (i + 1) * 900;
    r.BearingMeasured = r.BearingCorrected = 45.0;
    r.DistanceCorrected = 100;
    r.StrikeType = 0;
    r.Polarity = 1;
  }
};

TEST_F(PlotFixture, PersistenceAndRecentMarker) {
  // A strike as old as the persistence is no longer drawn, so 3599 s is the last plotted second
  // and falls in band 3 (2700 < 3599 <= 3600).
  EXPECT_FALSE(ChooseStrikePlot(r, 3600, true, cfg, settings).plot);
  StrikePlotChoice young = ChooseStrikePlot(r, 59, true, cfg, settings);
  EXPECT_TRUE(young.plot);
  EXPECT_EQ(young.recentMarker, 0);
  EXPECT_EQ(young.bucket, 0);
  // The recent marker lasts only while the age is below NewStrikePersistence, so 60 s already gets
  // kOldStrikeMarker.
  StrikePlotChoice old = ChooseStrikePlot(r, 60, true, cfg, settings);
  EXPECT_EQ(old.recentMarker, kOldStrikeMarker);
  EXPECT_EQ(ChooseStrikePlot(r, 3599, true, cfg, settings).bucket, 3);
  // Without NewStrikeFlag every strike counts as old, and without history colours the bucket is
  // -1.
  cfg.NewStrikeFlag = 0;
  EXPECT_EQ(ChooseStrikePlot(r, 1, true, cfg, settings).recentMarker, kOldStrikeMarker);
  cfg.HistoryColoursEnabled = 0;
  EXPECT_EQ(ChooseStrikePlot(r, 1000, true, cfg, settings).bucket, -1);
  // A bearing of -1, as noise records store, is never plotted.
  r.BearingMeasured = -1.0;
  EXPECT_FALSE(ChooseStrikePlot(r, 1, true, cfg, settings).plot);
}

TEST_F(PlotFixture, UncorrelatedAndCgOnlyFilters) {
  // With IgnoreUncorrelated set, only a strike passed as correlated is drawn.
  cfg.IgnoreUncorrelated = 1;
  EXPECT_FALSE(ChooseStrikePlot(r, 1, false, cfg, settings).plot);
  EXPECT_TRUE(ChooseStrikePlot(r, 1, true, cfg, settings).plot);

  // CG-only plotting with NegativeCGRanging lets only type 0 with polarity 1 through; clearing
  // NegativeCGRanging also admits type 0 with polarity 0.
  settings.CGRanging = settings.PlotCGonly = true;
  settings.NegativeCGRanging = true;
  struct Case {
    int16_t type, polarity;
    bool plot;
  } cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    r.StrikeType = c.type;
    r.Polarity = c.polarity;
    EXPECT_EQ(ChooseStrikePlot(r, 1, true, cfg, settings).plot, c.plot) << c.type << "/" << c.polarity;
  }
  settings.NegativeCGRanging = false;
  r.StrikeType = 0;
  r.Polarity = 0;
  EXPECT_TRUE(ChooseStrikePlot(r, 1, true, cfg, settings).plot);
}

TEST_F(PlotFixture, CloseAlarmRequest) {
  // The second argument is a symbol index as SymbolIndexOf gives it; a distance equal to
  // CloseAlarmRange still triggers, one more does not, and a disarmed alarm never does.
  cfg.CloseAlarmRange = 50;
  cfg.CloseAlarmArmed = 1;
  settings.CASingleStrikeEnabled = true;
  EXPECT_TRUE(StrikeRequestsCloseAlarm(50, 0, true, cfg, settings));
  EXPECT_FALSE(StrikeRequestsCloseAlarm(51, 0, true, cfg, settings));
  cfg.CloseAlarmArmed = 0;
  EXPECT_FALSE(StrikeRequestsCloseAlarm(10, 0, true, cfg, settings));
  cfg.CloseAlarmArmed = 1;
  // CG ranging refuses index 3 and keeps index 2; NegativeCGRanging then refuses the old index 4
  // and keeps index 0.
  settings.CGRanging = true;
  EXPECT_FALSE(StrikeRequestsCloseAlarm(10, 3, false, cfg, settings));  // IC while CG ranging
  EXPECT_TRUE(StrikeRequestsCloseAlarm(10, 2, true, cfg, settings));
  settings.NegativeCGRanging = true;
  EXPECT_FALSE(StrikeRequestsCloseAlarm(10, 4, true, cfg, settings));  // an old -CG is not index 0
  EXPECT_TRUE(StrikeRequestsCloseAlarm(10, 0, true, cfg, settings));
  // Detector type 2 accepts the index 3 strike refused above.
  cfg.DetectorType = 2;
  EXPECT_TRUE(StrikeRequestsCloseAlarm(10, 3, false, cfg, settings));
}

}  // namespace
