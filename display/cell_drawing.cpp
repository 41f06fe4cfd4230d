// Storm cells on the map: expiry, targets, identifier tags and the close and severe-cell alarm requests.
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "core/rounding.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/symbol_renderer.h"
#include "display/trac_report_form.h"

namespace {

// Compares case-insensitively, byte by byte, and strings of different lengths never match. Each
// char goes through unsigned char so bytes above 127 stay in the range std::tolower accepts.
bool SameIdent(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Checked in this order so that no pointer is followed after an earlier test has failed.
bool TForm1::ReportVisible() const {
  return !ReportFormDestroyed && Forms && Forms->frmTRACRep && Forms->frmTRACRep->isVisible();
}

// Clamped at zero: with Distance 10, offset -15 and scale 1 the cell shows at 0, not at -5.
double TForm1::ShownCellDistance(const StormCell& cell) const {
  return std::max(0.0, (cell.Distance + CellDistanceOffset) * PlotScale);
}

// Walks the first CellCount slots, never more than Cells holds. Expired cells are reset, confirmed
// cells are plotted and can raise alarm requests, and the result sets the zoom. With AutoZoomType
// 0, `a` follows the nearest confirmed cell, starting from 2400; otherwise it follows the
// farthest, starting from -1.
void TForm1::DrawCellIdents(TStormCell* tracker, uint32_t now) {
  if (tracker == nullptr || imgMap == nullptr || imgMap->picture.isNull()) return;
  if (!tracker->AnyCellActive()) {
    AutoZoom(AutoZoomMax);
    return;
  }
  const bool close = AutoZoomType == 0;
  int32_t a = close ? 2400 : -1;
  // Set before the loop so the first plotIdent of this pass rebuilds the report rows; plotIdent
  // clears the flag again.
  cellRowsStale_ = true;
  const int32_t count = std::min<int32_t>(tracker->CellCount, static_cast<int32_t>(tracker->Cells.size()));
  for (int32_t i = 0; i < count; ++i) {
    if (!tracker->ValidSlot(i)) continue;
    StormCell& cell = tracker->Cells[static_cast<size_t>(i)];
    // A reset cell is skipped whole: it moves no zoom, draws no marker and raises no alarm.
    if (cell.Active && tracker->IsCellExpired(i, now)) {
      tracker->ResetCell(i);
      cellRowsStale_ = true;
      continue;
    }
    const bool confirmed = cell.Active && !cell.Tentative;
    const double D = ShownCellDistance(cell);
    if (confirmed && !ShuttingDown) {
      if (close ? D < a : D > a) a = TruncToInt(D);
      PlotCellMarker(tracker, i);
      // Checked again after plotting. If a shutdown began meanwhile, this cell's alarm checks and
      // all later cells are skipped, but AutoZoom below still runs.
      if (ShuttingDown) break;
    }
    // These lines only set the pending flags and never clear them. The severe alarm needs a rate
    // strictly above CellAlarmLevel.
    if (confirmed && D <= CFG.CloseAlarmRange && CFG.CloseAlarmArmed && !CloseAlarmPending) CloseAlarmPending = true;
    if (confirmed && cell.CurrentRate > static_cast<int64_t>(CFG.CellAlarmLevel) && CFG.CellAlarmArmed &&
        !SevereCellAlarmPending)
      SevereCellAlarmPending = true;
  }
  // Close mode: a=120 gives 175, a=70 gives 90, a=30 stays 30, and no confirmed cell gives 2455.
  // Far mode: a=-1 gives 1200, a=300 gives 355.
  int32_t target = a;
  if (close) {
    if (a >= 100) {
      target = a + 55;
    } else if (a >= 50) {
      target = a + 20;
    }
  } else {
    target = a == -1 ? 1200 : a + 55;
  }
  AutoZoom(target);
}

// Returns early when neither targets nor tags are wanted. The distance is rounded here, while the
// zoom uses the unrounded value.
void TForm1::PlotCellMarker(TStormCell* tracker, int32_t i) {
  if (!CFG.PlotStormTargets && CFG.IdentMode == 0) return;
  const StormCell& cell = tracker->Cells[static_cast<size_t>(i)];
  const int32_t d = std::max(0, RoundToInt((cell.Distance + CellDistanceOffset) * PlotScale));
  const uint32_t range = MapRangeKm();
  // At the largest range distant cells stay on the map edge.
  if (d > static_cast<int64_t>(range) && range != 1200) return;
  const PixelPoint p = PolarToCanvas(d, false, RotateBearing(cell.Bearing));
  // Runs before CellRateLimits is read below.
  CellRateThresholds(cell.Distance, tracker);
  // With limits 10 and 20, a rate of 20 gives level 2, 15 gives 1 and 10 gives 0. Tentative cells
  // get -1 whatever their rate.
  int32_t level = 0;
  if (cell.Tentative) {
    level = -1;
  } else if (cell.CurrentRate >= CellRateLimits[1]) {
    level = 2;
  } else if (cell.CurrentRate > CellRateLimits[0]) {
    level = 1;
  }
  Canvas canvas(imgMap->picture);
  if (CFG.PlotStormTargets) renderTSymbol(&canvas, CFG, p.x, p.y, level);
  // Runs while the report form is visible even when IdentMode is 0, so plotIdent still refreshes
  // the report rows.
  if (CFG.IdentMode != 0 || ReportVisible()) {
    try {
      plotIdent(canvas, tracker, p.x, p.y, i);
    } catch (...) {
      WriteLog("General exception caugth GFX : plotIdent()");
    }
  }
  canvas.pen.style = PenStyle::Solid;
}

// `step` records how far the work got, for the log. While the report is visible it is rebuilt with
// false once more than 10 seconds have passed since the stamp. Otherwise it is rebuilt with true
// when the rows are stale or belong to another tracker.
void TForm1::plotIdent(Canvas& canvas, TStormCell* tracker, int32_t x, int32_t y, int32_t i) {
  int step = 0;
  try {
    const uint32_t now = TimeOfDay(false);
    if (!reportStampSet_) {
      reportStamp_ = now;
      reportStampSet_ = true;
    }
    canvas.font = CanvasFont{QStringLiteral("Verdana"), 7, canvas.font.colour};
    canvas.pen = CanvasPen{0xC0C0C0, 1, PenStyle::Solid};
    if (ReportVisible() && SecondsBetween(now, reportStamp_) > 10) {
      BuildTRACReport(tracker, false);
      reportStamp_ = now;
    } else if (cellRowsStale_ || cellRowsTracker_ != tracker) {
      BuildTRACReport(tracker, true);
    }
    cellRowsStale_ = false;
    cellRowsTracker_ = tracker;
    step = 1;
    if (tracker == nullptr || TRACReports.empty()) {
      WriteLog("Intercepted null pointer while GFX : plotIdent()");
      return;
    }
    const StormCell& cell = tracker->Cells[static_cast<size_t>(i)];
    char ident[32];
    // Letter 'B' and number 7 give "B-7", the key searched for among the report rows.
    std::snprintf(ident, sizeof ident, "%c-%d", static_cast<char>(cell.IdentLetter), cell.IdentNumber);
    const int32_t row = FindIndexByID(ident);
    step = 2;
    // Any cell that has no report row clears SelectedIdent.
    if (row < 0) {
      SelectedIdent.clear();
      return;
    }
    step = 3;
    // Mode 2 tags every cell and mode 1 only the selected one.
    if (CFG.IdentMode == 2 || (CFG.IdentMode == 1 && SameIdent(TRACReports[static_cast<size_t>(row)].Ident, SelectedIdent)))
      plotIdentTag(canvas, x, y, row);
    step = 4;
  } catch (const std::exception&) {
    WriteLog("Exception during GFX-operation: plotIdent() / " + std::to_string(step));
  }
}

// The leader line runs 15 to 60 pixels diagonally from the cell, away from a left or top edge that
// lies closer than IdentTagOffset. For example, x=10 with an offset of 100 runs from x=25 to x=70.
void TForm1::plotIdentTag(Canvas& canvas, int32_t x, int32_t y, int32_t row) {
  int step = 0;
  canvas.SetClipRect(0, 0, canvas.Width(), canvas.Height());
  try {
    // at() throws std::out_of_range on a bad row, and the catch below logs it.
    const TRACReport& r = TRACReports.at(static_cast<size_t>(row));
    const bool left = x < IdentTagOffset, top = y < IdentTagOffset;
    const int32_t x1 = left ? x + 15 : x - 15, x2 = left ? x + 60 : x - 60;
    const int32_t y1 = top ? y + 15 : y - 15, y2 = top ? y + 60 : y - 60;
    canvas.brush.style = BrushStyle::Clear;
    canvas.Line(x1, y1, x2, y2);
    step = 1;
    int32_t tx = left ? x2 - 5 : x2 - 10;
    const int32_t ty = top ? y2 + 2 : y2 - 12;
    // Each piece starts where the previous one ended, because tx moves on by the text's width.
    auto piece = [&](const QString& text, uint32_t colour) {
      canvas.font.colour = colour;
      canvas.TextOut(tx, ty, text);
      tx += canvas.TextExtent(text).width();
    };
    piece(QString::fromStdString(r.Ident), 0xFFFFFF);
    step = 2;
    // Colours are 0x00BBGGRR: '+' is red, '-' is cyan and the trend mark is yellow.
    if (CFG.DetectorType == 2) {
      piece(QStringLiteral("*"), 0xC0C0C0);
    } else if (r.ClassCounts[0] > r.ClassCounts[1]) {
      piece(QStringLiteral("+"), 0x0000FF);
    } else {
      piece(QStringLiteral("-"), 0xFFFF00);
    }
    step = 3;
    piece(QString::number(r.CellRate), 0xFFFFFF);
    step = 4;
    canvas.pen.colour = 0x00FFFF;
    // Code 3 draws an upward caret, code 1 a downward V, and any other code a flat dash.
    if (r.TrendCode == 3) {
      canvas.MoveTo(tx, ty + 6);
      canvas.LineTo(tx + 3, ty + 2);
      canvas.LineTo(tx + 7, ty + 7);
    } else if (r.TrendCode == 1) {
      canvas.MoveTo(tx, ty + 6);
      canvas.LineTo(tx + 3, ty + 10);
      canvas.LineTo(tx + 7, ty + 5);
    } else {
      canvas.Line(tx, ty + 6, tx + 6, ty + 6);
    }
  } catch (const std::exception&) {
    WriteLog("Exception during GFX-sub: plotIdentTag() / " + std::to_string(step));
  }
  // Placed after the catch so the full-canvas clip is removed even when drawing threw.
  canvas.ClearClip();
}
