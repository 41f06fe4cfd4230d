#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "display/trac_report_form.h"
#include "tests/display/map_form_fixture.h"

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
  ASSERT_EQ(report.sgReport->rowCount(), 351);
  ASSERT_EQ(report.GridText.size(), 351u);
  ASSERT_EQ(report.RowIntensity.size(), 351u);
  EXPECT_EQ(report.sgReport->item(350, 0)->text(), "L-349");
  EXPECT_EQ(report.GridText[350][10], "8 (80.0%)");
  EXPECT_EQ(report.GridText[350][16], "70.0");
  // Row 341: cell 340 at 360 km (shown 340): limits 6, 13, 35; its rate 20 is strong.
  EXPECT_EQ(report.GridText[341][5], "Strong");
  EXPECT_EQ(report.RowIntensity[341], 3);
  EXPECT_EQ(report.sgReport->item(341, 0)->background().color().rgb() & 0xFFFFFF, 0xFFA431u);

  // The focused row chooses the cell whose tag the map shows in the Single ident mode.
  report.sgReport->setCurrentCell(320, 0);
  EXPECT_EQ(form.SelectedIdent, report.GridText[320][0]);
  bool painted = false;
  for (int x = 0; x < report.XdataImage.width() && !painted; ++x)
    painted = ColourOfRgb(report.XdataImage.pixel(x, 8)) == 0xFFFFFF;
  EXPECT_TRUE(painted) << "the information panel shows the row";

  // Refresh after the cells went: one empty row and a grey panel.
  for (int i = 0; i < 350; ++i) form.Tracker->ResetCell(i);
  QTest::mouseClick(report.BitBtn2, Qt::LeftButton);
  EXPECT_EQ(report.sgReport->rowCount(), 2);
  EXPECT_EQ(report.ReportCount, 0);
  EXPECT_EQ(ColourOfRgb(report.XdataImage.pixel(100, 30)), 0x404040u);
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
