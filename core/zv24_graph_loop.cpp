// The strike-rate graph's bitmap, settings and paint loop. The live graph is painted on its own thread
// while the GUI thread feeds it, copies its bitmap and changes its settings: the settings and the caption
// are copied under a lock, everything else the two threads share is atomic.
#include <algorithm>
#include <chrono>

#include "core/zv24_graph.h"
#include "platform/clock.h"

namespace {
constexpr uint64_t kPaintIntervalMs = 2000;
constexpr auto kLoopPass = std::chrono::milliseconds(1000);
}  // namespace

ZV24Graph::~ZV24Graph() = default;

void ZV24Graph::ReportError(const std::string& text) {
  Trace(text.c_str());
  if (reportError_) reportError_(text);
}

void ZV24Graph::Allocate(int32_t fontSize, const Geometry& geometry) {
  LocX = geometry[0];
  LocY = geometry[1];
  GraphWidth = std::max(geometry[4], 0);
  GraphHeight = std::max(geometry[5], 0);
  if (bitmap_) bitmap_->Allocate(GraphWidth.load(), GraphHeight.load());
  GraphFontSize = fontSize;
  SetupGraph();
}

ZV24Graph::Geometry ZV24Graph::GeometryAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  Geometry g{};
  g[0] = x - 2;
  g[1] = y - 7;
  g[4] = width;
  g[5] = height;
  return g;
}

void ZV24Graph::Deserialize(int32_t fontSize, int32_t x, int32_t y, int32_t width, int32_t height,
                            Geometry& geometry) {
  const Geometry at = GeometryAt(x, y, width, height);
  for (int i : {0, 1, 4, 5}) geometry[static_cast<size_t>(i)] = at[static_cast<size_t>(i)];
  Allocate(fontSize, geometry);
  // The owner normally loads the file before the graph thread starts; a second load would only
  // overwrite rates stored since.
  if (!loadTried_) LoadData();
}

void ZV24Graph::ResizeBitmap(int32_t fontSize, Geometry geometry) { Allocate(fontSize, geometry); }

void ZV24Graph::PaintGraph() {
  if (!bSRGAllocated || !bitmap_) return;
  if (GraphWidth.load() <= 0 || GraphHeight.load() <= 0) return;
  bitmap_->Paint(*this);
}

bool ZV24Graph::CopyTo(Canvas& destination, int32_t originX, int32_t originY, bool* changed) {
  if (changed != nullptr) *changed = false;
  if (bitmap_ && bitmap_->Exists()) {
    bitmap_->CopyTo(destination, LocX.load() - originX, LocY.load() - originY, changed);
  }
  return true;
}

void ZV24Graph::SetSettings(const ZV24GraphSettings& s) {
  std::lock_guard<std::mutex> guard(settingsMutex_);
  settings_ = s;
}

ZV24GraphSettings ZV24Graph::Settings() const {
  std::lock_guard<std::mutex> guard(settingsMutex_);
  return settings_;
}

std::string ZV24Graph::SpanCaption() const {
  std::lock_guard<std::mutex> guard(settingsMutex_);
  return spanCaption_;
}

void ZV24Graph::SetStacked(bool on) {
  {
    std::lock_guard<std::mutex> guard(settingsMutex_);
    settings_.SRGStacked = on;
  }
  Repaint();
}

void ZV24Graph::SetSmoothing(bool on) {
  {
    std::lock_guard<std::mutex> guard(settingsMutex_);
    settings_.SRGSmooth = on;
    spanCaption_ = CaptionFor(TimeSpan.load(), on);
  }
  Repaint();
}

void ZV24Graph::Repaint() {
  {
    std::lock_guard<std::mutex> guard(loopMutex_);
    if (loopActive_) {
      paintRequested_ = true;
      loopWake_.notify_all();
      return;
    }
  }
  PaintGraph();
}

void ZV24Graph::PaintLoop() {
  std::unique_lock<std::mutex> lock(loopMutex_);
  LoopStopped = false;
  loopActive_ = !stopRequested_;
  LoopRunning = loopActive_;
  uint64_t last = clock_.MonotonicMs();
  while (LoopRunning) {
    const uint64_t now = clock_.MonotonicMs();
    if (now - last > kPaintIntervalMs || paintRequested_) {
      last = now;
      paintRequested_ = false;
      lock.unlock();
      if (Initialised) PaintGraph();
      lock.lock();
    }
    loopWake_.wait_for(lock, kLoopPass, [this] { return !LoopRunning || paintRequested_; });
  }
  loopActive_ = false;
  lock.unlock();
  // Stopping the loop is what writes the data file, also when it never painted; never before the file
  // was read, or a stop during the start would replace the stored day with zeros.
  if (loadTried_) {
    SaveData();
    finalSaved_ = true;
  }
  lock.lock();
  LoopStopped = true;
  loopWake_.notify_all();
}

void ZV24Graph::StopLoop() {
  paintAbandoned_ = true;
  std::lock_guard<std::mutex> guard(loopMutex_);
  stopRequested_ = true;
  LoopRunning = false;
  loopWake_.notify_all();
}

bool ZV24Graph::WaitLoopStopped(int boundMs) {
  std::unique_lock<std::mutex> lock(loopMutex_);
  return loopWake_.wait_for(lock, std::chrono::milliseconds(std::max(boundMs, 0)),
                            [this] { return LoopStopped.load(); });
}
