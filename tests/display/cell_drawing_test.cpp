/*
 * Draws live tracker storm cells on the map fixture and checks the result pixel by pixel. SetUp
 * sets the target shape, colours and detector type and disarms both alarms; Cell fills a tracker
 * slot directly, and Draw clears the map before DrawCellIdents so only that call's pixels are
 * seen. The tests cover rate colours, ident tags and leader lines, expiry, range limits, alarm
 * requests and the redraw through drawStrikes.
 */
#include "display/trac_report_form.h"
#include "tests/display/map_form_fixture.h"

namespace {

constexpr uint32_t kTag = 0xC0C0C0, kWhite = 0xFFFFFF, kYellow = 0x00FFFF;

// Storm cells of the live tracker on the 800-pixel map at 1200 km: 3 pixels per 4.5 km, centre (400, 400).
class CellDrawing : public zvtest::MapFormTest {
 protected:
  // 15:00 in seconds, 54000; strike and detect times are set relative to it.
  uint32_t now = 15 * 3600;

  void SetUp() override {
    MapFormTest::SetUp();
    form.CreateTracker();
    form.CFG.PlotStormTargets = 1;
    form.CFG.TracShape = 1;  // a square 30 pixels wide
    form.CFG.TracLineWidth = 1;
    form.CFG.TracLineStyle = 0;
    const uint32_t colours[4] = {0x000080, 0x008000, 0x800000, 0x808000};  // tentative, weak, moderate, strong
    for (int i = 0; i < 4; ++i) form.CFG.TracColour[i] = colours[i];
    form.CFG.DetectorType = 1;
    form.CFG.CloseAlarmArmed = 0;
    form.CFG.CellAlarmArmed = 0;
  }

  // A cell at a shown distance (Distance - 20 km) and bearing.
  StormCell& Cell(int slot, double shownKm, double bearing, int rate, bool tentative = false) {
    // Writes the slot directly; Distance is stored 20 km more than shown (300 becomes 320), and
    // slot 0 becomes ident A-1.
    StormCell& c = form.Tracker->Cells[static_cast<size_t>(slot)];
    c.Active = 1;
    c.Tentative = tentative ? 1 : 0;
    c.Free = 0;
    c.Distance = shownKm + 20.0;
    c.Bearing = bearing;
    c.CurrentRate = rate;
    c.PeakRate = rate;
    c.IdentLetter = 'A' + slot;
    c.IdentNumber = slot + 1;
    c.LastStrikeTime = now;
    c.DetectTime = now - 600;
    c.Trend = 3;
    c.ClassCounts[0] = 5;
    c.ClassCounts[1] = 2;
    return c;
  }

  void Draw() {
    form.ClearMapCanvas();
    form.DrawCellIdents(form.Tracker.get(), now);
  }
  bool AnyOf(uint32_t colour, int x0, int y0, int x1, int y1) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (At(x, y) == colour) return true;
    return false;
  }
};

TEST_F(CellDrawing, TargetLevelAndTagInEachIdentMode) {
  // At 3 pixels per 4.5 km, 300 km is 200 pixels east of 400, so the 30-pixel square has its sides
  // at 485 and 515.
  Cell(0, 300, 90, 16);  // (500, 400); limits at 300 km are 7 and 15: strong
  struct Case {
    uint32_t mode;
    std::string selected;
    bool tag;
  } cases[] = {{0, "", false}, {2, "", true}, {1, "", false}, {1, "a-1", true}, {1, "B-2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " selected " << c.selected);
    form.CFG.IdentMode = c.mode;
    form.SelectedIdent = c.selected;
    Draw();
    EXPECT_EQ(At(485, 400), 0x808000u) << "the target's left side";
    EXPECT_EQ(At(515, 400), 0x808000u);
    EXPECT_EQ(At(500, 400), 0u) << "not filled";
    // The leader line runs up and left from (485, 385) to (440, 340), its text from (430, 328).
    EXPECT_EQ(At(470, 370), c.tag ? kTag : 0u);
    EXPECT_EQ(At(441, 341), c.tag ? kTag : 0u);
    EXPECT_EQ(At(440, 340), 0u) << "the end pixel is left out";
    EXPECT_EQ(AnyOf(kWhite, 430, 328, 470, 341), c.tag);
    EXPECT_EQ(AnyOf(0x0000FF, 430, 328, 500, 341), c.tag) << "the '+' of a cell with more +CG";
  }
  // Rates at the limits choose the level.
  for (auto [rate, colour] : {std::pair{7, 0x008000u}, {8, 0x800000u}, {15, 0x808000u}}) {
    Cell(0, 300, 90, rate);
    Draw();
    EXPECT_EQ(At(485, 400), colour) << rate;
  }
}

TEST_F(CellDrawing, TagPlacementAndTrendMarkOfTheReportRow) {
  Cell(0, 300, 90, 16);
  form.BuildTRACReport(form.Tracker.get(), true);
  ASSERT_EQ(form.FindIndexByID("A-1"), 0);
  {
    Canvas c(form.imgMap->picture);
    c.pen = CanvasPen{kTag, 1, PenStyle::Solid};
    c.font = CanvasFont{QStringLiteral("Verdana"), 7, kWhite};
    // The target at (50,300) has its top-right corner at (65,285); the leader runs 45 pixels up
    // and right to (110,240), whose own pixel stays dark.
    form.plotIdentTag(c, 50, 300, 0);
  }
  // x < 100: the line goes right, y >= 100: up; text from (105, 228).
  EXPECT_EQ(At(65, 285), kTag);
  EXPECT_EQ(At(109, 241), kTag);
  EXPECT_EQ(At(110, 240), 0u);
  EXPECT_TRUE(AnyOf(kWhite, 105, 228, 125, 240));
  EXPECT_FALSE(AnyOf(kWhite, 90, 215, 104, 227));
  EXPECT_TRUE(AnyOf(kYellow, 120, 228, 200, 240)) << "the rising trend mark after the rate";
}

TEST_F(CellDrawing, ExpiryTentativeCellsAndRangeLimits) {
  Cell(0, 300, 90, 16, true);         // tentative: never drawn, never an alarm
  // Cell 1 is one second past TRACLifetime and expires, cell 2 exactly at it survives; tentative
  // cell 3 at 176 s expires while cell 0, just struck, does not.
  Cell(1, 200, 180, 5).LastStrikeTime = now - form.TRACLifetime - 1;
  Cell(2, 200, 270, 5).LastStrikeTime = now - form.TRACLifetime;
  Cell(3, 100, 0, 5, true).LastStrikeTime = now - 176;
  form.CFG.CloseAlarmArmed = 1;
  form.CFG.CloseAlarmRange = 350;
  Draw();
  EXPECT_EQ(At(485, 400), 0u) << "tentative";
  EXPECT_EQ(form.Tracker->Cells[0].Active, 1) << "a tentative cell lives 175 s";
  EXPECT_EQ(form.Tracker->Cells[1].Active, 0) << "expired confirmed cell";
  EXPECT_EQ(form.Tracker->Cells[2].Active, 1);
  EXPECT_EQ(form.Tracker->Cells[3].Active, 0) << "expired tentative cell";
  EXPECT_EQ(At(319, 400), 0x008000u) << "the live cell in the west, centred at (334, 400)";
  EXPECT_TRUE(form.CloseAlarmPending) << "the confirmed cell 200 km away";

  // At 600 km a cell 650 km away is not drawn; at 1200 km one 1500 km away sits on the map edge.
  form.Tracker->ResetCell(2);
  form.Tracker->ResetCell(0);
  Cell(4, 650, 90, 0);
  SetRange(600);
  Draw();
  EXPECT_FALSE(AnyOf(0x008000, 700, 380, 799, 420));
  Cell(4, 1500, 90, 0);
  SetRange(1200);
  Draw();
  // The clamped square's left side is at 784, so its centre sits on the last column, 799.
  EXPECT_EQ(At(784, 400), 0x008000u);
}

TEST_F(CellDrawing, AlarmRequestsOnceFromConfirmedCells) {
  form.CFG.CloseAlarmArmed = 1;
  form.CFG.CloseAlarmRange = 100;
  form.CFG.CellAlarmArmed = 1;
  form.CFG.CellAlarmLevel = 40;
  // Rate 40 only equals CellAlarmLevel and raises no severe alarm; the later confirmed cell at
  // rate 41 does.
  Cell(0, 50, 10, 40);
  Cell(1, 250, 20, 41, true);  // tentative: no request
  Draw();
  EXPECT_TRUE(form.CloseAlarmPending);
  EXPECT_FALSE(form.SevereCellAlarmPending);
  Cell(2, 90, 30, 41);
  // The flag is cleared and the close alarm disarmed, so the second draw shows an unarmed alarm is
  // not requested even with a cell at 50 km.
  form.CloseAlarmPending = false;
  form.CFG.CloseAlarmArmed = 0;
  Draw();
  EXPECT_FALSE(form.CloseAlarmPending) << "not armed";
  EXPECT_TRUE(form.SevereCellAlarmPending);
}

// The running program's redraw: strikes, then the cells with their tags, through drawStrikes.
TEST_F(CellDrawing, RedrawOfTheStartedWindowDrawsCellsAfterStrikes) {
  // A strike buffer and one stored strike give the redraw strikes to draw before the cells.
  form.AllocStrikeBuffer(100);
  ASSERT_TRUE(form.StoreStrike(300, 270, 0, 0));
  form.CFG.IdentMode = 2;
  Cell(0, 300, 90, 16);
  form.drawStrikes(false);
  EXPECT_EQ(At(485, 400), 0x808000u);
  EXPECT_EQ(At(470, 370), kTag);
  // Rewriting slot 0 with an expired last strike shows that the next redraw through drawStrikes
  // also retires the cell.
  Cell(0, 300, 90, 16).LastStrikeTime = now - form.TRACLifetime - 1;
  form.drawStrikes(false);
  EXPECT_EQ(At(485, 400), 0u) << "expired at the next redraw";
  EXPECT_EQ(form.Tracker->Cells[0].Active, 0);
}

}  // namespace
