#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "display/locale_time.h"
#include "display/trac_report_form.h"
#include "tests/display/map_form_fixture.h"
#include "tests/support/grid_cell_fit.h"
#include "tests/support/scoped_locale.h"

namespace {

// The report form of the window over a tracker with more cells than the old fixed grid held.
class ReportForm : public zvtest::MapFormTest {
 protected:
  TfrmTRACRep report{form};
  FormSet forms;

  void SetUp() override {
    MapFormTest::SetUp();
    forms.Form1 = &form;
    forms.frmTRACRep = &report;
    form.Forms = &forms;
    form.CreateTracker();
  }
  void TearDown() override { form.Forms = nullptr; }

  void Cells(int count) {
    for (int i = 0; i < count; ++i) {
      StormCell& c = form.Tracker->Cells[static_cast<size_t>(i)];
      c.Active = 1;
      c.Tentative = 0;
      c.IdentLetter = 'A' + i % 26;
      c.IdentNumber = i;
      c.Distance = 40 + i;
      c.Bearing = i % 360;
      c.CurrentRate = i % 40;
      c.LastStrikeTime = 15 * 3600;
      c.ClassCounts[0] = 5;
      c.ClassCounts[1] = 3;
      c.ClassCounts[2] = 2;
      c.Trend = 1 + i % 3;
    }
  }
};

TEST_F(ReportForm, MoreThan300CellsFillEveryGridRow) {
  Cells(350);
  form.TRACReport2Click();  // the menu item: shows the form and builds the report
  ASSERT_TRUE(report.isVisible());
  EXPECT_EQ(report.ReportCount, 350);
  // The table draws the header itself: grid row r is table row r - 1.
  ASSERT_EQ(report.sgReport->rowCount(), 350);
  ASSERT_EQ(report.GridText.size(), 351u);
  ASSERT_EQ(report.RowIntensity.size(), 351u);
  EXPECT_EQ(report.sgReport->item(349, 0)->text(), "L-349");
  EXPECT_EQ(report.GridText[350][10], "8 (80.0%)");
  EXPECT_EQ(report.GridText[350][16], "70.0");
  // Row 341: cell 340 at 360 km (shown 340): limits 6, 13, 35; its rate 20 is strong.
  EXPECT_EQ(report.GridText[341][5], "Strong");
  EXPECT_EQ(report.RowIntensity[341], 3);
  EXPECT_EQ(report.sgReport->item(340, 0)->background().color().rgb() & 0xFFFFFF, 0xFFA431u);

  // The focused row chooses the cell whose tag the map shows in the Single ident mode.
  report.sgReport->setCurrentCell(319, 0);
  EXPECT_EQ(form.SelectedIdent, report.GridText[320][0]);
  bool painted = false;
  for (int x = 0; x < report.XdataImage.width() && !painted; ++x)
    painted = ColourOfRgb(report.XdataImage.pixel(x, 8)) == 0xFFFFFF;
  EXPECT_TRUE(painted) << "the information panel shows the row";

  // Refresh after the cells went: one empty data row and a grey panel.
  for (int i = 0; i < 350; ++i) form.Tracker->ResetCell(i);
  QTest::mouseClick(report.BitBtn2, Qt::LeftButton);
  EXPECT_EQ(report.sgReport->rowCount(), 1);
  EXPECT_EQ(report.ReportCount, 0);
  EXPECT_EQ(ColourOfRgb(report.XdataImage.pixel(100, 30)), 0x404040u);
}

// The grabbed report's colour at the right end of a data row's cell, clear of its text and frame.
uint32_t CellColour(TfrmTRACRep& report, const QImage& grabbed, int tableRow, int column) {
  QTableWidget* grid = report.sgReport;
  const QPoint inView(grid->columnViewportPosition(column) + grid->columnWidth(column) - 4,
                      grid->rowViewportPosition(tableRow) + grid->rowHeight(tableRow) / 2);
  return ColourOfRgb(grabbed.pixel(grid->viewport()->mapTo(&report, inView)));
}

TEST_F(ReportForm, RowsKeepTheirColoursAndTheFirstHasTheFocusAtOpening) {
  Cells(12);
  form.Tracker->Cells[0].CurrentRate = form.Tracker->Cells[3].CurrentRate = 20;  // moderate
  form.TRACReport2Click();
  QApplication::processEvents();  // the scroll bars follow the rows at the next pass of the loop
  ASSERT_EQ(report.sgReport->rowCount(), 12);
  QTableWidget* grid = report.sgReport;

  // 505 x 145 with 18-pixel rows: the header and seven data rows, and no horizontal scroll bar.
  EXPECT_EQ(grid->geometry(), QRect(8, 32, 505, 145));
  EXPECT_EQ(grid->horizontalHeader()->height(), 18);
  EXPECT_EQ(grid->rowHeight(0), 18);
  EXPECT_EQ(grid->viewport()->height() / 18, 7);
  EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  int columns = 0;
  for (int c = 0; c < grid->columnCount(); ++c) columns += grid->columnWidth(c);
  EXPECT_LE(columns, grid->viewport()->width());

  // The first data row has the focus: the panel shows its cell and the map's tag follows it.
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(form.SelectedIdent, "A-0");
  EXPECT_EQ(report.GridText[1][0], "A-0");

  // Every row keeps its intensity colour, the focused one included; the first data row lies right
  // under the header, with no empty row between.
  const QImage grabbed = report.grab().toImage();
  for (int row = 0; row < 7; ++row) {
    const uint32_t expected = report.RowIntensity[static_cast<size_t>(row + 1)] == 1 ? 0x008000u : 0x00FFFFu;
    for (int column : {1, 7}) EXPECT_EQ(CellColour(report, grabbed, row, column), expected) << row << "," << column;
  }
  EXPECT_EQ(grid->viewport()->mapTo(&report, QPoint(0, 0)).y(), 32 + 18);

  // The panel's ident is bold, in the row's panel colour.
  QImage expected(report.XdataImage.size(), QImage::Format_RGB32);
  QImage plain(report.XdataImage.size(), QImage::Format_RGB32);
  for (bool bold : {true, false}) {
    QImage& image = bold ? expected : plain;
    image.fill(QColor(0x40, 0x40, 0x40));
    Canvas c(image);
    c.brush.style = BrushStyle::Clear;
    c.font = CanvasFont{QStringLiteral("Lucida Console"), 8, 0x00FFFF, bold};
    c.TextOut(3, 3, "A-0");
  }
  const QRect ident(3, 3, 20, 12);
  EXPECT_EQ(report.XdataImage.copy(ident), expected.copy(ident));
  EXPECT_NE(expected.copy(ident), plain.copy(ident));
}

// Every cell's text, in every row and with the focus on any row, is drawn whole at the Part's column
// widths in the font the grid really gets, in a 24-hour locale with seconds and in a 12-hour one.
TEST_F(ReportForm, EveryCellsTextFitsItsColumnWithTheFocusOnAnyRow) {
  Cells(12);
  for (int i = 0; i < 12; ++i) {
    StormCell& c = form.Tracker->Cells[static_cast<size_t>(i)];
    c.DetectTime = 10 * 3600 + 49 * 60 + 58;  // the widest times: 10:49:58, 10:49 PM
    c.LastStrikeTime = 22 * 3600 + 48 * 60 + 38;
    c.Bearing = 358.8 - i;
    c.Distance = 1088;
    c.CurrentRate = 108 + 10 * i;
    c.PeakRate = 888;
    c.Trend = i % 4;  // "Undetermined" and "Intensifying" are the widest words
  }
  const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)};
  for (const QLocale& locale : locales) {
    zvtest::ScopedLocale scoped(locale);
    form.TRACReport2Click();
    QApplication::processEvents();
    QTableWidget* grid = report.sgReport;
    ASSERT_EQ(grid->rowCount(), 12);
    ASSERT_EQ(report.GridText[1][1], LocaleShortTime(10 * 3600 + 49 * 60 + 58).toStdString());
    // The arrow keys move the focus down the grid, scrolling it: every row is checked with the focus on
    // itself and on others.
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    for (int focused = 0; focused < grid->rowCount(); ++focused) {
      if (focused > 0) QTest::keyClick(grid, Qt::Key_Down);
      ASSERT_EQ(grid->currentRow(), focused);
      const std::string where = locale.name().toStdString() + ", focus on row " + std::to_string(focused) + ":";
      std::string list;
      for (const std::string& fault : zvtest::GridCellFaults(grid, where)) list += "\n  " + fault;
      EXPECT_TRUE(list.empty()) << list;
    }
    // The focused row keeps its intensity colour, inside a white frame on its edge pixels; the row above
    // it has none.
    const QImage grabbed = report.grab().toImage();
    const uint32_t backgrounds[5] = {0, 0x008000, 0x00FFFF, 0x31A4FF, 0x1111FF};
    EXPECT_EQ(CellColour(report, grabbed, 11, 7), backgrounds[report.RowIntensity[12]]);
    auto edge = [&](int row) {
      const QPoint top(grid->columnViewportPosition(4) + 20, grid->rowViewportPosition(row));
      return ColourOfRgb(grabbed.pixel(grid->viewport()->mapTo(&report, top)));
    };
    EXPECT_EQ(edge(11), 0xFFFFFFu) << "the focused row's frame";
    EXPECT_EQ(edge(10), backgrounds[report.RowIntensity[11]]) << "no frame on another row";
  }
}

TEST_F(ReportForm, NoCellsShowOneEmptyDataRow) {
  form.TRACReport2Click();
  EXPECT_EQ(report.sgReport->rowCount(), 1);
  EXPECT_EQ(report.ReportCount, 0);
  const QImage grabbed = report.grab().toImage();
  EXPECT_EQ(CellColour(report, grabbed, 0, 0), 0u);
}

TEST_F(ReportForm, TimesAreInTheLocalesShortFormat) {
  zvtest::ScopedLocale finnish(QLocale(QLocale::Finnish, QLocale::Finland));
  Cells(1);
  form.Tracker->Cells[0].DetectTime = 13 * 3600 + 30 * 60 + 15;
  form.TRACReport2Click();
  EXPECT_EQ(report.GridText[1][1], "13.30");  // detected
  EXPECT_EQ(report.GridText[1][4], "15.00");  // last active
  // The peak time of the side panel: the window's clock stands at 15:00.
  form.StrikeRate = 9;
  form.UpdateRateLabels(false);
  EXPECT_EQ(form.PeakTimeText, "15.00");
}

TEST_F(ReportForm, IntervalEntryIsClampedAndFlipTagToggles) {
  struct {
    uint32_t seconds;
    int entry;
    bool checked;
  } cases[] = {{0, 5, false}, {600, 1, true}, {300, 0, true}, {100, 0, true}, {4000000000u, 11, true}};
  for (auto c : cases) {
    form.CFG.TRACAutoSaveInterval = c.seconds;
    report.FormShow();
    EXPECT_EQ(report.sbAutoInterval->currentIndex(), c.entry) << c.seconds;
    EXPECT_EQ(report.cbAutoSave->isChecked(), c.checked) << c.seconds;
    EXPECT_EQ(form.CFG.TRACAutoSaveInterval, c.seconds) << "showing keeps the stored value";
  }
  report.sbAutoInterval->setCurrentIndex(2);
  EXPECT_EQ(form.CFG.TRACAutoSaveInterval, 900u);

  QTest::mouseClick(report.btFlipTag, Qt::LeftButton);
  EXPECT_EQ(form.IdentTagOffset, 700);
  QTest::mouseClick(report.btFlipTag, Qt::LeftButton);
  EXPECT_EQ(form.IdentTagOffset, 100);
}

}  // namespace
