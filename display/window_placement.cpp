// The main window on the desktop: the auto window fills the work area less the frame the window manager
// adds, a fixed window is centred on the work area with its frame, and both follow a frame or a work
// area that changes while the program runs.
#include <QMargins>
#include <QRect>
#include <QTimer>
#include <QPoint>
#include <algorithm>

#include "core/storm_cell.h"
#include "core/zv24_graph.h"
#include "display/frame_place.h"
#include "display/main_form.h"
#include "display/window_frame_watch.h"

namespace {
// The start-up waits this long at most for the window manager to frame the shown window, since the frame
// decides the map's size. Without a window manager the window shows at once.
constexpr int kFrameWaitMs = 3000;
// The live graph's thread places its bitmap moments after the start; a new layout before that moves the
// bitmap once it is there, asking every 100 ms.
constexpr int kGraphPlaceTries = 50;
}  // namespace

void TForm1::PlaceMainWindow() {
  if (frameWatch_ == nullptr) {
    WindowFrameWatch::WaitUntilShown(*this, kFrameWaitMs);
    frameWatch_ = new WindowFrameWatch(*this, [this](bool unplaced) { FollowWindowFrame(unplaced); });
  }
  const QMargins frame = KnownFrame(this);
  const QRect work = WindowFrameWatch::WorkArea();
  frameWatch_->Placed(frame, work);
  if (EffectiveScreenMode != -1) return;
  // The window with its caption and borders fills the work area the mode was chosen for.
  resize(std::max(autoArea_.width() - frame.left() - frame.right(), 1),
         std::max(autoArea_.height() - frame.top() - frame.bottom(), 1));
  MoveFrameTo(this, work.topLeft(), frame);
}

void TForm1::CentreOnWorkArea() {
  // Centred with its frame, so that a panel never covers the window and no border leaves the work area.
  const QRect work = WindowFrameWatch::WorkArea();
  const QMargins frame = KnownFrame(this);
  const int32_t w = width() + frame.left() + frame.right();
  const int32_t h = height() + frame.top() + frame.bottom();
  centredAt_ =
      MoveFrameTo(this, QPoint(work.left() + work.width() / 2 - w / 2, work.top() + work.height() / 2 - h / 2), frame);
}

void TForm1::FollowWindowFrame(bool unplaced) {
  // A fixed window is centred again when it was centred without its frame or on another work area, or
  // when its frame changed while it stood where it was centred (a window manager draws a fixed-size
  // window's borders thinner): a window the user moved keeps its place, and so does one restored from
  // the tray.
  if (EffectiveScreenMode != -1) {
    if (unplaced || (centredAt_ && geometry().topLeft() == *centredAt_)) CentreOnWorkArea();
    return;
  }
  autoArea_ = WindowFrameWatch::WorkArea().size();
  const bool mapPresent =
      !MapBitmap.isNull() && (FullMapLoaded || MediumMapLoaded || VectorMapLoaded || CustomMapActive);
  LayoutMainWindow(mapPresent, false);
  int w = 0;
  int h = 0;
  MapPictureSize(w, h);
  if (Tracker) Tracker->SetMapGeometry(w / 2, h / 2, static_cast<int32_t>(MapRangeKm()));
  SetMapScale(false);
  PlaceGraphs(kGraphPlaceTries);
  drawStrikes(true);
}

void TForm1::PlaceGraphs(int triesLeft) {
  GraphGeometry = ZV24Graph::GeometryAt(GraphRect.left, GraphRect.top, GraphRect.width, GraphRect.height);
  if (ZV24Graph* replay = ReplayGraph()) replay->ResizeBitmap(LabelFontSize, GraphGeometry);
  ZV24Graph* live = LiveGraph.get();
  if (live == nullptr) return;
  if (live->bSRGAllocated) {
    live->ResizeBitmap(LabelFontSize, GraphGeometry);
  } else if (triesLeft > 0) {
    QTimer::singleShot(100, this, [this, triesLeft] { PlaceGraphs(triesLeft - 1); });
  }
}
