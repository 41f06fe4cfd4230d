/*
 * Checks that feeding the live rate graph writes each rate counter into its channel's bin for the
 * current time, and that the saved graph file reads back. Each FeedRateGraph call renders once,
 * with or without a graph: one call before the graph exists and two after make three renders.
 * Class counter k is counted k + 1 times, so its channel shows a distinct value.
 */
#include <gtest/gtest.h>

#include "core/zv24_graph.h"
#include "tests/archive/archive_fixture.h"

namespace {

using LiveRateGraph = ArchiveFixture;

TEST_F(LiveRateGraph, FeedStoresTheSevenRatesAndTheSerialDetectorSkipsClasses) {
  state_.FeedRateGraph();  // no graph yet: only the window copy
  EXPECT_EQ(state_.renders, 1);
  state_.CreateLiveGraph();
  ASSERT_TRUE(state_.LiveGraph);
  for (int i = 0; i < 5; ++i) state_.StrikeRateCounter.Count();
  for (int i = 0; i < 4; ++i) state_.CloseRateCounter.Count();
  for (int i = 0; i < 3; ++i) state_.NoiseRateCounter.Count();
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i <= k; ++i) state_.ClassRateCounters[k].Count();
  }
  state_.CFG.DetectorType = 3;
  state_.FeedRateGraph();
  const ZV24Graph& g = *state_.LiveGraph;
  // At 12:00:00 the 20-second bin is 43200 / 20 = 2160, and the 120-second bin is 43200 / 120 =
  // 360.
  const int b = 43200 / 20;  // 12:00:00
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, b), 5);
  EXPECT_EQ(g.Value20(ZV24Graph::kClose, b), 4);
  EXPECT_EQ(g.Value20(ZV24Graph::kNoise, b), 3);
  EXPECT_EQ(g.Value20(ZV24Graph::kCGP, b), 1);
  EXPECT_EQ(g.Value20(ZV24Graph::kICN, b), 4);
  EXPECT_EQ(g.Value120(ZV24Graph::kICN, 43200 / 120), 4);

  clock_.AdvanceSeconds(20);
  // With detector type 2 the class channel stays 0 in the next bin, while the all-strikes channel
  // still takes its 5.
  state_.CFG.DetectorType = 2;
  state_.FeedRateGraph();
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, b + 1), 5);
  EXPECT_EQ(g.Value20(ZV24Graph::kCGP, b + 1), 0);
  EXPECT_EQ(state_.renders, 3);

  // The statistics save writes the graph file, and a new graph at start-up reads it back.
  ASSERT_TRUE(state_.LiveGraph->Save());
  state_.CreateLiveGraph();
  EXPECT_EQ(state_.LiveGraph->Value20(ZV24Graph::kAll, b + 1), 5);
  EXPECT_EQ(state_.LiveGraph->Value20(ZV24Graph::kICN, b), 4);
}

}  // namespace
