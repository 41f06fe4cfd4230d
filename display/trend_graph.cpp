// The strike-rate graph on the main window: the copy of the painted bitmap (the live graph's, or the
// replay's while a replay runs) and the report of paint errors.
#include <mutex>

#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "display/zv24_graph_painter.h"
#include "replay/replay_form.h"

std::unique_ptr<ZV24GraphBitmap> TForm1::CreateGraphBitmap() { return MakeGraphBitmap(); }

ZV24Graph* TForm1::ReplayGraph() const {
  // The replay window keeps its graph between replays; the menu items reach it outside one too.
  if (Forms && Forms->frmRPL) return Forms->frmRPL->Engine().Graph();
  return ZarvaneState::ReplayGraph();
}

bool TForm1::CopyGraphToWindow(ZV24Graph& graph, bool quietWhenBusy, const char* exceptionText,
                               const char* nullText, const GraphHandle* owner) {
  if (!FormImage) return false;
  std::unique_lock<std::mutex> lock(windowCanvasLock_, std::try_to_lock);
  if (!lock.owns_lock()) {
    if (!quietWhenBusy) WriteLog("SRGRender() TryLock failed");
    return false;
  }
  try {
    ZV24GraphBitmap* bitmap = graph.PaintBitmap();
    if (bitmap == nullptr || !bitmap->Exists()) return true;
    // Read before the copy: a paint in between makes the next pass copy again, never skip a picture.
    const GraphCopyKey key{&graph, bitmap, bitmap->PaintCount(), graph.LocX.load(), graph.LocY.load()};
    if (key.paintCount != 0 && key == copiedGraph_) return true;
    const int64_t before = FormImage->picture.cacheKey();
    const QRect area(key.x, key.y, graph.GraphWidth, graph.GraphHeight);
    {
      Canvas canvas(FormImage->picture);
      bool changed = false;
      if (!bitmap->CopyTo(canvas, key.x, key.y, &changed)) return true;  // a paint holds it: the next pass
      copiedGraph_ = key;
      if (changed) FormImage->ShowArea(area);
    }
    KeepOutlineAcross(before, area);
  } catch (...) {
    WriteLog(exceptionText);
    if (owner && !*owner) WriteLog(nullText);
    return false;
  }
  return true;
}

void TForm1::SRGRender() {
  if (Replaying) {
    ZV24Graph* replay = ReplayGraph();
    if (!replay) {
      WriteLog("RPL SRGRender() graph is null");
    } else if (!replay->Initialised) {
      WriteLog("RPL SRGRender() graph is not initialized");
    } else {
      CopyGraphToWindow(*replay, true, "Exception in RPL SRGRender", "RPL SRG2Graph is NULL", nullptr);
    }
    return;
  }
  ZV24Graph* live = LiveGraph.get();
  if (!live) {
    WriteLog("SRGRender() graph is null");
  } else if (!live->Initialised) {
    // The graph thread transfers the settings moments after it created the bitmap.
    WriteLog("SRGRender() Forced settings transfer");
  } else {
    CopyGraphToWindow(*live, false, "Exception in SRGRender", "SRG2Graph is NULL", &LiveGraph);
  }
}

void TForm1::PostGraphError(const std::string& text) {
  (void)text;  // already in the log
  // The painting thread never waits for a user: the box comes up on the GUI thread, once a run.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (graphErrorShown_) return;
        graphErrorShown_ = true;
        MessageBoxHook("Error!", "DBG", kMbOk | kMbIconInformation);
      },
      Qt::QueuedConnection);
}
