// The live strike-rate graph of ZarvaneState: created at start-up, fed with the rate counters.
#include "core/zarvane_state.h"
#include "core/zv24_graph.h"

void ZarvaneState::CreateLiveGraph() {
  // Made on the GUI thread before the graph thread starts, so the pointer never changes under a reader.
  LiveGraph = std::make_unique<ZV24Graph>(clock, "Real-time", HOME_DIR.c_str(), SRGTimeRange, false);
  LiveGraph->LoadData();
}

void ZarvaneState::FeedRateGraph() {
  if (LiveGraph) {
    // The serial detector reports no strike class.
    if (CFG.DetectorType != 2) {
      for (int k = 0; k < 4; ++k) LiveGraph->SetChannelValue(k, static_cast<int32_t>(ClassRateCounters[k].Rate()), -1);
    }
    LiveGraph->SetChannelValue(ZV24Graph::kCodeAll, static_cast<int32_t>(StrikeRateCounter.Rate()), -1);
    LiveGraph->SetChannelValue(ZV24Graph::kCodeClose, static_cast<int32_t>(CloseRateCounter.Rate()), -1);
    LiveGraph->SetChannelValue(ZV24Graph::kCodeNoise, static_cast<int32_t>(NoiseRateCounter.Rate()), -1);
  }
  SRGRender();
}
