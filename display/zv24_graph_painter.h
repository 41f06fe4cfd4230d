#pragma once
#include <QImage>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/zv24_graph.h"

// The strike-rate graph's bitmap: an image painted through the canvas layer. A paint holds the canvas
// lock for its whole run; the window's copy only tries it, so the GUI thread never waits for a paint.
class GraphBitmap final : public ZV24GraphBitmap {
 public:
  void Allocate(int32_t width, int32_t height) override;
  bool Exists() const override { return exists_.load(); }
  void Paint(ZV24Graph& graph) override;
  bool CopyTo(Canvas& destination, int32_t x, int32_t y, bool* changed = nullptr) override;
  uint64_t PaintCount() const override { return paintCount_.load(); }
  // A deep copy of the picture as it stands (waits for a paint in progress).
  QImage Snapshot() const;
  std::mutex& CanvasLock() { return canvasLock_; }

 private:
  mutable std::mutex canvasLock_;
  QImage image_;
  std::atomic<bool> exists_{false};
  std::atomic<uint64_t> paintCount_{1};  // raised under the canvas lock, before the picture changes
};

std::unique_ptr<ZV24GraphBitmap> MakeGraphBitmap();
