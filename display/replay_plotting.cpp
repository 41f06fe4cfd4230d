// The map while a replay runs: the replay's ring, aged by the replay's clock.
#include "core/map_geometry.h"
#include "core/strike_plot.h"
#include "core/strike_record.h"
#include "display/canvas.h"
#include "display/symbol_renderer.h"
#include "display/main_form.h"
#include "display/map_image.h"

// Returns the picture area the redraw changed: the whole picture after a full redraw, or the union
// of the boxes around the symbols put down in an incremental one, empty if there were none.
QRect TForm1::DrawReplayStrikes(ReplayView& replay) {
  int32_t slot = 0;
  const bool incremental = replay.RedrawIncremental();
  const QRect whole = imgMap->picture.rect();
  // A replay with no first slot has nothing to plot; a full redraw still lays the background and
  // overlay.
  if (!replay.FirstSlot(slot)) {
    if (!incremental) {
      BlitBackground();
      if (!MapScaleBusy) DrawMapOverlay(MapRangeKm());
    }
    replay.RedrawDone();
    return incremental ? QRect() : whole;
  }
  DrawStrikesBusy = true;
  if (!incremental) {
    BlitBackground();
  } else if (replay.RecordAt(replay.DrawStartSlot()) != nullptr) {
    slot = replay.DrawStartSlot();
  }
  const uint32_t now = replay.SecondsOfDay();
  // An incremental redraw touches the picture only around the symbols it puts down.
  QRect touched;
  if (!CFG.IgnoreAllStrikes) {
    Canvas c(imgMap->picture);
    const StrikePlotGeometry geometry(c.Width(), MapHalfWidth, MapRangeKm(), PlotScale);
    SymbolStamps.Prepare(CFG, c);
    for (bool more = true; more; more = replay.NextSlot(slot)) {
      const StrikeRecord* r = replay.RecordAt(slot);
      if (r == nullptr) break;
      if (r->BearingMeasured == -1.0) continue;
      // Example: now 30, stamp 86390 gives 30 + 86400 − 86390 = 40 seconds.
      const uint32_t age = now >= r->Tstamp ? now - r->Tstamp : now + 86400 - r->Tstamp;  // wraps at midnight
      const StrikePlotChoice choice = ChooseStrikePlot(*r, age, replay.CorrelatedAt(slot) != 0, CFG, *this);
      if (!choice.plot || r->BearingCorrected == -1.0 || r->DistanceCorrected <= 0) continue;
      const PixelPoint p = geometry.At(r->DistanceCorrected, RotateBearing(r->BearingCorrected));
      PlotStrikeOn(c, p, &SymbolStamps, *r, r->DistanceCorrected, choice.bucket, choice.recentMarker);
      // The box reaches kSymbolReach pixels to each side of the symbol's centre.
      touched |= QRect(p.x - kSymbolReach, p.y - kSymbolReach, 2 * kSymbolReach + 1, 2 * kSymbolReach + 1);
    }
  }
  // The replay's cells go with each full redraw.
  if (!incremental && !MapScaleBusy && !ShuttingDown) DrawCellIdents(replay.Tracker(), now);
  DrawStrikesBusy = false;
  replay.RedrawDone();
  // The overlay goes on after the strikes and cells, so it lies above them.
  if (!incremental && !MapScaleBusy) DrawMapOverlay(MapRangeKm());
  return incremental ? touched : whole;
}
