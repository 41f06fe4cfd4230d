// The live strike-rate graph of ZarvaneState: created and loaded on the GUI thread at start-up, fed with
// the rate counters, painted on the graph thread, and stopped at shutdown with its data file written.
#include "core/replay_view.h"
#include "core/zarvane_state.h"
#include "core/zv24_graph.h"
#include <algorithm>
#include <cstdint>

#include "platform/bounded_thread.h"

void ZarvaneState::CreateLiveGraph() {
  auto graph = std::make_unique<ZV24Graph>(clock, "Real-time", HOME_DIR.c_str(), SRGTimeRange, false,
                                           CreateGraphBitmap());
  graph->SetErrorReporter([this](const std::string& text) { ReportGraphError(text); });
  graph->SetLogger([this](const std::string& text) { WriteLog(text); });
  // Loaded before the graph thread exists, so no save of that thread can come before the load.
  graph->LoadData();
  graphStart_ = GraphStart{GraphRect, LabelFontSize, GraphSettingsCopy()};
  GraphGeometry = ZV24Graph::GeometryAt(GraphRect.left, GraphRect.top, GraphRect.width, GraphRect.height);
  LiveGraph.reset(std::move(graph));
}

void ZarvaneState::FeedRateGraph() {
  if (LiveGraph) {
    // The first value moves the graph's buckets to the clock; the others go into the same buckets.
    int32_t time = -1;
    auto feed = [&](int code, uint32_t rate) {
      LiveGraph->SetChannelValue(code, static_cast<int32_t>(rate), time);
      time = 0;
    };
    // The whole is read first: its parts, read at the same moment or after a later roll, can only be
    // smaller.
    const uint32_t all = StrikeRateCounter.Rate();
    // The serial detector reports no strike class.
    if (CFG.DetectorType != 2) {
      for (int k = 0; k < 4; ++k) feed(k, ClassRateCounters[k].Rate());
    }
    feed(ZV24Graph::kCodeAll, all);
    feed(ZV24Graph::kCodeClose, CloseRateCounter.Rate());
    feed(ZV24Graph::kCodeNoise, NoiseRateCounter.Rate());
  }
  SRGRender();
}

ZV24GraphSettings ZarvaneState::GraphSettingsCopy() const {
  ZV24GraphSettings s;
  s.SRGTrigLabel = SRGTrigLabel;
  s.SRGStacked = SRGStacked;
  s.SRGSmooth = SRGSmooth;
  s.SRGNormDiff = SRGNormDiff;
  s.SRGShowNoise = SRGShowNoise;
  s.SevereAlarmVisible = CFG.SevereAlarmVisible != 0;
  s.SevereAlarmLevel = static_cast<int32_t>(std::min<uint32_t>(CFG.SevereAlarmLevel, INT32_MAX));
  // The high byte of a stored colour is a palette flag, not part of the colour.
  auto colour = [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFFFFFu; };
  s.SRG2VCol = colour(SRG2VCol);
  s.SRG2TCol = colour(SRG2TCol);
  s.SRG2ACol = colour(SRG2ACol);
  s.SRG2ALblCol = colour(SRG2ALblCol);
  s.SRG2ALineCol = colour(SRG2ALineCol);
  s.SRG2CLineCol = colour(SRG2CLineCol);
  s.SRG2BaseLineCol = colour(SRG2BaseLineCol);
  s.SRG2CGP = colour(SRG2CGP);
  s.SRG2CGN = colour(SRG2CGN);
  s.SRG2ICP = colour(SRG2ICP);
  s.SRG2ICN = colour(SRG2ICN);
  s.SRG2Noise = colour(SRG2Noise);
  return s;
}

uint32_t ZarvaneState::GraphThread() {
  ZV24Graph* graph = LiveGraph.get();
  if (!graph) return 0;
  const GraphStart& start = graphStart_;
  SRGAllocBitmap(start.rect.left, start.rect.top, start.rect.width, start.rect.height);
  graph->SetSettings(start.settings);
  graph->Initialised = true;
  graph->TransferSettings();
  graph->PaintLoop();
  return 0;
}

void ZarvaneState::SRGAllocBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
  ZV24Graph* graph = LiveGraph.get();
  if (!graph) return;
  WriteLog("SRG memory bitmap allocation");
  WriteLog("SRG loc/dim x=" + std::to_string(x) + " y=" + std::to_string(y) + ", w=" + std::to_string(width) +
           " h=" + std::to_string(height));
  // The window's own record was filled on the GUI thread; this thread writes only its copy.
  ZV24Graph::Geometry geometry{};
  graph->Deserialize(graphStart_.fontSize, x, y, width, height, geometry);
}

void ZarvaneState::SRG2TransferSettings(ZV24Graph* graph) {
  if (!graph) {
    WriteLog("SRG2TransferSettings() graph is null");
    return;
  }
  graph->SetSettings(GraphSettingsCopy());
  graph->Initialised = true;
  graph->TransferSettings();
}

void ZarvaneState::SRGTransferAllSettings() {
  SRG2TransferSettings(LiveGraph.get());
  if (Replaying) SRG2TransferSettings(ReplayGraph());
}

void ZarvaneState::StopSRGPaintLoop() {
  ZV24Graph* graph = LiveGraph.get();
  try {
    if (graph) {
      graph->StopLoop();
      WriteLog("Waiting SRG paint loop termination...");
      if (!graph->WaitLoopStopped(kThreadJoinMs)) WriteLog("SRG paint loop did not stop in time");
    }
    if (SrgThreadHandle) {
      WriteLog("SRG closing thread handle");
      // A thread that did not end keeps its handle: WorkerThreadsLeftRunning() tells the owner.
      if (SrgThreadHandle->JoinFor(kThreadJoinMs)) {
        SrgThreadHandle.reset();
      } else {
        WriteLog("SRG thread did not end in time");
      }
    }
  } catch (...) {
    WriteLog("Exception in SRG deallocation routine");
  }
  // A loop that never ran (or never ended) still leaves the data of this run on disk.
  if (graph && !graph->FinalSaveDone() && graph->DataLoadTried() && !graph->SaveData())
    WriteLog("SRG data file not written");
}

bool ZarvaneState::WorkerThreadsLeftRunning() const { return SrgThreadHandle && !SrgThreadHandle->Finished(); }

ZV24Graph* ZarvaneState::ReplayGraph() const { return ActiveReplay ? ActiveReplay->Graph() : nullptr; }

void ZarvaneState::ReportGraphError(const std::string& text) {
  WriteLog(text);
  PostGraphError(text);
}
