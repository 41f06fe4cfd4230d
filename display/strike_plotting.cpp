// Strikes on the map: one symbol, the full redraw from the ring, and the strike-age legend.
#include <QString>
#include <algorithm>
#include <cstdio>

#include "core/config_record.h"
#include "core/map_geometry.h"
#include "core/strike_plot.h"
#include "core/strike_positions.h"
#include "core/time_helpers.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/symbol_renderer.h"
#include "display/symbol_stamps.h"
#include "platform/named_mutex.h"

void TForm1::PlotStrike(QImage& target, int32_t distance, int32_t bucket, int32_t index, int32_t recentMarker,
                        double bearing) {
  Canvas c(target);
  if (bearing == -1.0 || distance <= 0) return;
  const StrikeRecord* record = nullptr;
  if (Replaying) {
    record = ReplayRecordAt(index);
  } else if (index >= 0 && static_cast<size_t>(index) < StrikeRing.size()) {
    record = &StrikeRing[static_cast<size_t>(index)];
  }
  if (record == nullptr) return;
  const StrikePlotGeometry geometry(c.Width(), MapHalfWidth, MapRangeKm(), PlotScale);
  PlotStrikeOn(c, geometry.At(distance, RotateBearing(bearing)), nullptr, *record, distance, bucket, recentMarker);
}

void TForm1::PlotStrikeOn(Canvas& canvas, PixelPoint p, SymbolStampCache* stamps, const StrikeRecord& record,
                          int32_t distance, int32_t bucket, int32_t recentMarker) {
  const int32_t w = canvas.Width();
  const int32_t symbol = SymbolIndexOf(record.StrikeType, record.Polarity, recentMarker == kOldStrikeMarker);
  // Clamped positions sit on the border and are left out.
  if (p.x > 1 && p.x < w - 1 && p.y > 1 && p.y < w - 1) {
    if (stamps != nullptr) {
      stamps->Draw(canvas, CFG, p.x, p.y, symbol, bucket);
    } else {
      renderSymbol(&canvas, CFG, p.x, p.y, symbol, bucket, false);
    }
  }
  if (!CloseAlarmPending && StrikeRequestsCloseAlarm(distance, symbol, record.StrikeType != 1, CFG, *this)) {
    CloseAlarmPending = true;
  }
}

void TForm1::PlotNewestStrike(int32_t distance, int32_t bucket, int32_t slot, int32_t marker, double bearing) {
  if (imgMap == nullptr || imgMap->picture.isNull()) return;
  PlotStrike(imgMap->picture, distance, bucket, slot, marker, bearing);
  ShowMapPicture();
}

void TForm1::DrawLiveStrikes(uint32_t now) {
  (void)now;
  Canvas c(imgMap->picture);
  // One reading of the clock for the whole ring, pixels kept from the last redraw, symbols copied from
  // their stamps: the same picture as plotting each strike on its own, at a fraction of the cost.
  StrikeAgeReckoner ages(clock.Now());
  StrikePositions.Prepare(StrikePlotGeometry(c.Width(), MapHalfWidth, MapRangeKm(), PlotScale), CFG.AntennaAlignment,
                          CFG.XYSwap, StrikeRing.size());
  SymbolStamps.Prepare(CFG, c);
  for (RewindReadIndex(); HasUnreadStrikes(); NextReadIndex()) {
    const int32_t index = StrikeRingReadCursor;
    if (index < 0 || static_cast<size_t>(index) >= StrikeRing.size()) break;  // cursors moved under us
    const StrikeRecord& r = StrikeRing[static_cast<size_t>(index)];
    if (r.BearingMeasured == -1.0) continue;
    const uint32_t age = ages.Age(r.Tstamp, r.Day, r.Month, r.Year);
    const bool correlated = static_cast<size_t>(index) >= StrikeCorrelated.size() || StrikeCorrelated[index] != 0;
    const StrikePlotChoice choice = ChooseStrikePlot(r, age, correlated, CFG, *this);
    if (!choice.plot || r.BearingCorrected == -1.0 || r.DistanceCorrected <= 0) continue;
    const PixelPoint p = StrikePositions.At(static_cast<size_t>(index), r.DistanceCorrected, r.BearingCorrected);
    PlotStrikeOn(c, p, &SymbolStamps, r, r.DistanceCorrected, choice.bucket, choice.recentMarker);
  }
}

void TForm1::drawStrikes(bool suspendSubExec) {
  // The sub-execution step runs on this thread and waits for the redraw, so it needs no suspending.
  (void)suspendSubExec;
  NamedMutexLock lock("zrv.drawstrikes", 5);
  if (!lock.Locked()) return;
  if (imgMap == nullptr || imgMap->picture.isNull()) return;
  const uint32_t now = TimeOfDay(false);

  QRect changed = imgMap->picture.rect();
  if (Replaying && ActiveReplay != nullptr) {
    changed = DrawReplayStrikes(*ActiveReplay);
  } else {
    // An empty map is the same picture while nothing it is drawn from changes: copied, not drawn.
    const bool bare = MapHasNoStrikesOrCells();
    const BareMapKey inputs = bare ? BareMapInputs() : BareMapKey{};
    const bool reuse = bare && !bareMap_.isNull() && SameBareMap(inputs, bareMapKey_);
    if (reuse) {
      RefreshMapsDialog();
      imgMap->picture = bareMap_;
    } else {
      BlitBackground();
    }
    if (!IsStrikeRingEmpty() && !CFG.IgnoreAllStrikes) DrawLiveStrikes(now);
    DrawCellIdents(Tracker.get(), now);
    // A zoom from the cells' pass changed the inputs: that picture is drawn in full. The kept picture
    // already holds the overlay, and is shown below with the rest.
    const bool unchanged = bare && SameBareMap(inputs, BareMapInputs());
    if (!reuse || !unchanged) {
      if (!MapScaleBusy) DrawMapOverlay(MapRangeKm());
      if (unchanged && !reuse) {
        bareMap_ = imgMap->picture.copy();
        bareMapKey_ = inputs;
      }
    }
    // Over the overlay, so that no ring or azimuth line crosses the arrow.
    if (HeadingIndicatorShown()) DrawHeadingIndicator();
  }

  const int64_t sinceCheck = static_cast<int64_t>(now) - NightFactorCheckTime;
  if (sinceCheck > 20 || sinceCheck <= 0) {
    NightFactorCheckTime = now;
    UpdateNightFactor();
  }
  imgMap->ShowArea(changed);
}

namespace {
// The age colours' heading over its column from x 145, with a clear pixel before the right frame at
// `frame`: a wide font moves it left into the gap after the column titles, which end at `titlesEnd`, and
// one wider still draws it smaller.
void DrawLegendHeading(Canvas& c, int32_t frame, int32_t titlesEnd) {
  const QString heading = QStringLiteral("Strike age color codes");
  const int32_t leftmost = titlesEnd + 4, size = c.font.size;
  while (c.font.size > 5 && leftmost + c.TextExtent(heading).width() > frame - 1) --c.font.size;
  c.TextOut(std::max(leftmost, std::min(145, frame - 1 - c.TextExtent(heading).width())), 4, heading);
  c.font.size = size;
}
}  // namespace

void TForm1::DrawStrikeAgeLegend() {
  const bool history = CFG.HistoryColoursEnabled != 0;
  StrikeLegendBitmap = QImage(history ? 245 : 145, 46, QImage::Format_RGB32);
  StrikeLegendBitmap.fill(Qt::black);
  Canvas c(StrikeLegendBitmap);
  const int32_t w = StrikeLegendBitmap.width(), h = StrikeLegendBitmap.height();
  c.brush = CanvasBrush{0x808080, BrushStyle::Solid};
  c.FrameRect(1, 1, w - 1, h - 1);

  c.brush = CanvasBrush{0x000000, BrushStyle::Solid};
  c.font = CanvasFont{QStringLiteral("Tahoma"), 7, 0xC0C0C0};
  c.TextOut(5, 4, "Symbols");
  c.font.colour = 0xFFFFFF;
  c.TextOut(45, 4, "-CG");
  c.TextOut(70, 4, "-IC");
  c.TextOut(90, 4, "+CG");
  c.TextOut(115, 4, "+IC");
  c.font.colour = 0xC0C0C0;
  c.TextOut(5, 17, "Recent");
  c.TextOut(5, 30, "Old");
  for (int32_t i = 0; i < 4; ++i) {
    renderSymbol(&c, CFG, 52 + 25 * i, 22, i, -1, true);
    renderSymbol(&c, CFG, 52 + 25 * i, 35, i + 4, -1, true);
  }
  if (!history) return;
  c.font.colour = 0xC0C0C0;
  DrawLegendHeading(c, w - 2, 115 + c.TextExtent(QStringLiteral("+IC")).width());
  for (int32_t k = 1; k <= 6; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "+%u", CFG.HistoryBandLimits[k - 1] / 60);
    c.font.colour = CFG.HistoryColours[k];
    c.TextOut(145 + 35 * ((k - 1) % 3), k <= 3 ? 17 : 30, QString::fromLatin1(text));
  }
}

void TForm1::DrawLegendInCorner(QImage& target) {
  if (StrikeLegendBitmap.isNull() || target.isNull()) return;
  const int32_t w = StrikeLegendBitmap.width(), h = StrikeLegendBitmap.height();
  const int32_t W = target.width(), H = target.height();
  int32_t x = 2, y = H - h - 2;  // '2' and anything unknown: bottom left
  switch (CFG.LegendCorner()) {
    case '0': y = 2; break;
    case '1':
      x = W - w - 2;
      y = 2;
      break;
    case '3': x = W - w - 2; break;
    default: break;
  }
  Canvas c(target);
  c.Draw(x, y, StrikeLegendBitmap);
}
