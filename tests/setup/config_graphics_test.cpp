// The Map graphics, Data graphics and Strike symbols pages.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include "display/canvas.h"
#include "tests/setup/config_fixture.h"

namespace {

using zvtest::ConfigFixture;

// Each overlay box is paired, by pointer to member, with its byte in ConfigRecord; a click must
// flip that byte, clear SubExecWakeCountdown and ask for exactly one overlay redraw.
TEST(ConfigMapGraphics, OverlayBoxesStoreAndRedrawTheOverlay) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsOverlayPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    QCheckBox* box;
    uint8_t ConfigRecord::*field;
  } cases[] = {{d.cbDRings, &ConfigRecord::DrawRangeRings},
               {d.cbDLabels, &ConfigRecord::DrawRingLabels},
               {d.cbALines, &ConfigRecord::DrawAzimuthLines},
               {d.cbCenterX, &ConfigRecord::DrawCenterCross}};
  for (const auto& c : cases) {
    // The calls and the countdown are reset for every box, so each check sees only that box's
    // click.
    f.s.calls.clear();
    f.s.SubExecWakeCountdown = 50;
    uint8_t before = f.s.CFG.*c.field;
    ConfigFixture::Click(c.box);
    EXPECT_NE(f.s.CFG.*c.field, before) << c.box->objectName().toStdString();
    EXPECT_EQ(f.s.SubExecWakeCountdown, 0);
    EXPECT_EQ(f.s.calls, std::vector<std::string>{"RefreshMap(overlay)"});
  }
  // The new-strike flag box must store its state; no redraw is checked for it.
  ConfigFixture::Click(d.cbNSFlag);
  EXPECT_EQ(f.s.CFG.NewStrikeFlag != 0, d.cbNSFlag->isChecked());
}

// The cases run in order on the same edits, so values carry over: after "40" is accepted, the
// rejected "41", the empty text and the overflowing text all leave 40 stored and the edit put back
// to "40".
TEST(ConfigMapGraphics, RingEditsCheckTheirText) {
  ConfigFixture f;
  // In miles, ring distances are typed in miles and stored in kilometres.
  f.s.CFG.DistanceUnits = 1;
  f.Show(TfrmConfig::tsOverlayPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    QLineEdit* edit;
    const char* text;
    std::function<int32_t()> setting;
    int32_t stored;
    const char* shown;
    const char* message;
  } cases[] = {
      {d.edNumRings, "40", [&] { return f.s.NumRangeRings; }, 40, "40", nullptr},
      {d.edNumRings, "41", [&] { return f.s.NumRangeRings; }, 40, "40", "Invalid value, allowed range is 0 to 40"},
      {d.edNumRings, "", [&] { return f.s.NumRangeRings; }, 40, "40", "Invalid value, allowed range is 0 to 40"},
      {d.edNumRings, "99999999999", [&] { return f.s.NumRangeRings; }, 40, "40",
       "Invalid value, allowed range is 0 to 40"},
      {d.edFirstRing, "31", [&] { return f.s.FirstRingDistance; }, 50, "31", nullptr},  // 31 mi is 49.6 km
      {d.edFirstRing, "", [&] { return f.s.FirstRingDistance; }, 50, "31", "Invalid integer value"},
      {d.edRingSpacing, "99999999999", [&] { return f.s.RangeRingSpacing; }, INT32_MAX, "99999999999", nullptr},
  };
  // For each case the test checks the stored value, the edit's text afterwards, and either one
  // message or none. For example, 31 mi is stored as 50; an empty first ring gives "Invalid
  // integer value" and puts "31" back; an overflowing spacing is held at INT32_MAX with no message
  // and the text left as typed.
  for (const auto& c : cases) {
    f.s.messages.clear();
    ConfigFixture::Type(c.edit, c.text);
    EXPECT_EQ(c.setting(), c.stored) << c.text;
    EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.text;
    if (c.message)
      EXPECT_EQ(f.s.messages, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(f.s.messages.empty()) << c.text;
  }
}

// The test starts in km with first ring 50, spacing 150 and night bounds 600. Index 1 switches to
// miles, redraws, and shows 31, 94 and "375 mi", while the stored night bounds stay at 600 km.
TEST(ConfigMapGraphics, UnitChangeConvertsEveryShownRange) {
  ConfigFixture f;
  f.s.NightRangingBounds = 600;
  f.s.FirstRingDistance = 50;
  f.s.RangeRingSpacing = 150;
  f.Show(TfrmConfig::tsOverlayPage);
  TfrmConfig& d = *f.dialog;
  d.cbUnits->setCurrentIndex(1);
  EXPECT_EQ(f.s.CFG.DistanceUnits, 1u);
  EXPECT_TRUE(f.s.Called("RefreshMap(overlay)"));
  EXPECT_EQ(d.UnitName, "mi");
  EXPECT_EQ(d.edFirstRing->text(), "31");
  EXPECT_EQ(d.edRingSpacing->text(), "94");
  EXPECT_EQ(d.edNiteBounds->text(), "375 mi");
  EXPECT_EQ(f.s.NightRangingBounds, 600.0);
  // The hidden AutoRange controls still write their ranges, from their form positions.
  EXPECT_EQ(f.s.AutoZoomMin, 25);
  EXPECT_EQ(f.s.AutoZoomMax, 1200);
  // The Alarms page converts when it is next shown.
  f.s.CFG.CloseAlarmRange = 50;
  // The 50 km alarm range is set after the unit change, and it shows as 31 mi once the Alarms page
  // is opened.
  d.pcConfig->setCurrentIndex(TfrmConfig::tsAlarmsPage);
  EXPECT_EQ(d.udCAlarm->value(), 31);
}

// Persistence is stored in seconds and shown in minutes for old strikes and in seconds for new
// ones. For example, 1800 s shows as 30, and moving the bar to 31 stores 1860. After a move the
// labels use the shorter "min" and "sec".
TEST(ConfigMapGraphics, PersistenceLabelsAndStoredSeconds) {
  ConfigFixture f;
  f.s.CFG.StrikePersistence = 1800;
  f.s.CFG.NewStrikePersistence = 10;
  f.Show(TfrmConfig::tsOverlayPage);
  TfrmConfig& d = *f.dialog;
  EXPECT_EQ(d.scPTime->value(), 30);
  EXPECT_EQ(d.lbPTime->text(), "Strike persistance [30] minutes");
  EXPECT_EQ(d.lbNSTime->text(), "New strike persistance [10] seconds");
  d.scPTime->setValue(31);
  EXPECT_EQ(f.s.CFG.StrikePersistence, 1860u);
  EXPECT_EQ(d.lbPTime->text(), "Strike persistance [31] min");
  d.scNSTime->setValue(20);
  EXPECT_EQ(f.s.CFG.NewStrikePersistence, 20u);
  EXPECT_EQ(d.lbNSTime->text(), "New strike persistance [20] sec");
  // A persistence that is no whole number of minutes comes back as whole minutes when the show moves
  // the bar; a show that leaves the bar where it was stores nothing.
  f.s.CFG.StrikePersistence = 1830;
  // The bar sits at 31, and 1830 s shows as 30, so the show moves the bar and its handler stores
  // 30 × 60 = 1800.
  f.Reshow();
  EXPECT_EQ(f.s.CFG.StrikePersistence, 1800u);
  f.s.CFG.StrikePersistence = 1810;
  // 1810 s also shows as 30; the bar is already there, so no handler runs and 1810 is kept.
  f.Reshow();
  EXPECT_EQ(f.s.CFG.StrikePersistence, 1810u);
}

// Each swatch is picked with its own colour, counting up from 0x102031, then checked for its
// setting, its own colour, the pixel at its centre in a grab of the dialog, and the main-window
// call that redraws what uses it.
TEST(ConfigDataGraphics, ColourSwatchesWriteTheirSettings) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsProcessPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    ColourSwatch* swatch;
    int32_t RegistrySettings::*setting;
    const char* call;
  } cases[] = {
      {d.gCode[1], &RegistrySettings::SRG2BaseLineCol, "SRGTransferAllSettings"},
      {d.gCode[2], &RegistrySettings::SRG2ALineCol, "SRGTransferAllSettings"},
      {d.gCode[3], &RegistrySettings::SRG2CLineCol, "SRGTransferAllSettings"},
      {d.gCode[4], &RegistrySettings::SRG2VCol, "SRGTransferAllSettings"},
      {d.gCode[5], &RegistrySettings::SRG2TCol, "SRGTransferAllSettings"},
      {d.gCode[6], &RegistrySettings::SRG2ACol, "SRGTransferAllSettings"},
      {d.gCode[7], &RegistrySettings::SRG2ALblCol, "SRGTransferAllSettings"},
      {d.gCode[8], &RegistrySettings::SYSClk, "ClockLabelColour"},
      {d.gCode[10], &RegistrySettings::SRG2Noise, "SRGTransferAllSettings"},
      {d.gCode[11], &RegistrySettings::SRG2CGP, "SRGTransferAllSettings"},
      {d.gCode[12], &RegistrySettings::SRG2CGN, "SRGTransferAllSettings"},
      {d.gCode[13], &RegistrySettings::SRG2ICP, "SRGTransferAllSettings"},
      {d.gCode[14], &RegistrySettings::SRG2ICN, "SRGTransferAllSettings"},
      {d.gLSIBgnd, &RegistrySettings::LSIBGND, "IndicatorsRender(force)"},
      {d.gLSIBngCol, &RegistrySettings::LSIBNGCOL, "IndicatorsRender(force)"},
      {d.gLSIDistCol, &RegistrySettings::LSIDISTCOL, "IndicatorsRender(force)"},
  };
  uint32_t colour = 0x102030;
  for (const auto& c : cases) {
    const std::string name = c.swatch->objectName().toStdString();
    f.s.calls.clear();
    f.pickedColour = ++colour;
    ConfigFixture::Click(c.swatch);
    EXPECT_EQ(f.s.*c.setting, static_cast<int32_t>(colour)) << name;
    EXPECT_EQ(c.swatch->Colour(), colour) << name;
    const QImage shown = d.grab().toImage();
    EXPECT_EQ(ColourOfRgb(shown.pixel(c.swatch->mapTo(&d, c.swatch->rect().center()))), colour) << name << " shows it";
    EXPECT_TRUE(f.s.Called(c.call)) << name;
    // Black is the pick's "no choice": nothing changes, and only the indicators skip their redraw.
    f.s.calls.clear();
    f.pickedColour = 0;
    ConfigFixture::Click(c.swatch);
    EXPECT_EQ(f.s.*c.setting, static_cast<int32_t>(colour)) << name;
    EXPECT_EQ(f.s.Called(c.call), std::string(c.call) != "IndicatorsRender(force)") << name;
  }
  // With the pick not confirmed, the first swatch keeps the 0x102031 it was given in the first
  // case.
  f.colourConfirmed = false;
  ConfigFixture::Click(d.gCode[1]);
  EXPECT_EQ(f.s.SRG2BaseLineCol, 0x102031);
}

// Each graph box must flip its setting and run exactly one SRGTransferAllSettings; a box that has
// a menu item must also set that item's check to match.
TEST(ConfigDataGraphics, GraphOptionsTransferAndCheckTheMenu) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsProcessPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    QCheckBox* box;
    bool RegistrySettings::*setting;
    const char* menu;
  } cases[] = {{d.cbAlmLabel, &RegistrySettings::SRGTrigLabel, nullptr},
               {d.cbGraphmode, &RegistrySettings::SRGStacked, "Stack1"},
               {d.cbSmooth, &RegistrySettings::SRGSmooth, "Smoothing1"},
               {d.cbUseDiff, &RegistrySettings::SRGNormDiff, nullptr},
               {d.cbShowNoise, &RegistrySettings::SRGShowNoise, nullptr}};
  for (const auto& c : cases) {
    f.s.calls.clear();
    bool before = f.s.*c.setting;
    ConfigFixture::Click(c.box);
    EXPECT_NE(f.s.*c.setting, before) << c.box->objectName().toStdString();
    EXPECT_EQ(f.s.calls, std::vector<std::string>{"SRGTransferAllSettings"});
    if (c.menu) { EXPECT_EQ(f.menus.Item(c.menu)->isChecked(), f.s.*c.setting); }
  }
  // One bar sets the lit time of both alert indicators, 120 ms here.
  d.scPoll->setValue(120);
  EXPECT_EQ(f.s.CFG.IndicatorLitTime[0], 120u);
  EXPECT_EQ(f.s.CFG.IndicatorLitTime[1], 120u);
  EXPECT_EQ(d.lbSeq->text(), "Alert indicators lit-up duration [120] ms");
  // A menu change while the dialog shows brings the boxes in line.
  f.s.SRGSmooth = !f.s.SRGSmooth;
  // SyncGraphOptions copies the current settings back into the boxes while the dialog is shown.
  d.SyncGraphOptions();
  EXPECT_EQ(d.cbSmooth->isChecked(), f.s.SRGSmooth);
}

// The box is enabled by hand because the serial type disables it; unchecking it is refused with a
// message, and both the setting and the box stay in stacked mode.
TEST(ConfigDataGraphics, StackedModeRefusedForTheSerialDetector) {
  ConfigFixture f;
  f.s.CFG.DetectorType = 2;
  f.s.SRGStacked = true;
  f.Show(TfrmConfig::tsProcessPage);
  f.dialog->cbGraphmode->setEnabled(true);
  f.dialog->cbGraphmode->setChecked(false);
  EXPECT_TRUE(f.s.SRGStacked);
  EXPECT_TRUE(f.dialog->cbGraphmode->isChecked());
  EXPECT_EQ(f.s.messages, std::vector<std::string>{"Stacked graph mode not available with KX-40 data"});
}

TEST(ConfigSymbols, ShapeSizeAndColourOfTheSelectedEntry) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsSymbolsPage);
  TfrmConfig& d = *f.dialog;
  // The selected entry is the class button's index, plus 4 once sbOldStk is clicked: +CG is 2, and
  // its old-strike entry is 6.
  EXPECT_EQ(d.SymbolEntry, 0);
  // History colour 0 starts equal to symbol colour 4.
  EXPECT_EQ(f.s.CFG.HistoryColours[0], f.s.CFG.SymbolColour[4]);
  ConfigFixture::Click(d.cbLTypeGroup->button(2));  // +CG
  EXPECT_EQ(d.SymbolEntry, 2);
  ConfigFixture::Click(d.sbOldStk);
  EXPECT_EQ(d.SymbolEntry, 6);
  d.udSymIter->setValue(9);
  d.udSize->setValue(8);
  EXPECT_EQ(f.s.CFG.SymbolShape[6], 9);
  EXPECT_EQ(f.s.CFG.SymbolSize[6], 8);
  EXPECT_TRUE(f.s.Called("DrawStrikeAgeLegend"));
  f.pickedColour = 0x00FF00;
  // The colour picked for entry 6 is also written to history colour 0 and shown in history swatch
  // 1.
  ConfigFixture::Click(d.BitBtn2);
  EXPECT_EQ(f.s.CFG.SymbolColour[6], 0x00FF00u);
  EXPECT_EQ(f.s.CFG.HistoryColours[0], 0x00FF00u);
  EXPECT_EQ(d.hCode[1]->Colour(), 0x00FF00u);
  // The preview shows the symbol in its colour on black.
  const QImage& img = d.previewImage;
  // The preview is scanned for at least one pure green pixel, and its corner must be black.
  bool green = false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) green |= img.pixel(x, y) == qRgb(0, 255, 0);
  EXPECT_TRUE(green);
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(ConfigSymbols, EqualizeCopiesTheSelectedClass) {
  ConfigFixture f;
  // The entries get distinct shapes 1–8, sizes 1–8 and colours 0x10–0x80. With +IC (entry 3)
  // selected, Equalize copies entry 3 to entries 0–3 and entry 7 to entries 4–7: shape 4 and
  // colour 0x40 for the first group, and shape 8, colour 0x80 and size 8 for the second.
  for (int i = 0; i < 8; ++i) {
    f.s.CFG.SymbolShape[i] = static_cast<uint16_t>(i + 1);
    f.s.CFG.SymbolSize[i] = static_cast<uint16_t>(i % 8 + 1);
    f.s.CFG.SymbolColour[i] = static_cast<uint32_t>(0x10 * (i + 1));
  }
  f.Show(TfrmConfig::tsSymbolsPage);
  ConfigFixture::Click(f.dialog->cbLTypeGroup->button(3));  // +IC
  ConfigFixture::Click(f.dialog->btSyncSym);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.s.CFG.SymbolShape[i], 4);
    EXPECT_EQ(f.s.CFG.SymbolShape[i + 4], 8);
    EXPECT_EQ(f.s.CFG.SymbolColour[i], 0x40u);
    EXPECT_EQ(f.s.CFG.SymbolColour[i + 4], 0x80u);
    EXPECT_EQ(f.s.CFG.SymbolSize[i + 4], 8);
  }
}

TEST(ConfigSymbols, HistoryIntervalColoursAndAgeLabels) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsSymbolsPage);
  TfrmConfig& d = *f.dialog;
  // A 15-minute interval sets six band limits in 15-minute steps, stored in seconds from 900 to
  // 5400, and labels the seven bands from "< 15" to "> 90".
  d.scHInterval->setValue(15);
  const uint32_t bands[6] = {900, 1800, 2700, 3600, 4500, 5400};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.s.CFG.HistoryBandLimits[i], bands[i]);
  const char* labels[7] = {"< 15 [old strike color]", "15-29", "30-44", "45-59", "60-74", "75-89", "> 90"};
  for (size_t i = 1; i <= 7; ++i) EXPECT_EQ(d.lbAge[i]->text().toStdString(), labels[i - 1]);
  EXPECT_EQ(d.lbHInterval->text(), "Interval breakpoint [15]");
  // At 2, the first band ends below 2 and the second reads "2-3".
  d.scHInterval->setValue(2);
  EXPECT_EQ(d.lbAge[1]->text(), "< 2 [old strike color]");
  EXPECT_EQ(d.lbAge[2]->text(), "2-3");
  // Black is a history colour like any other.
  f.pickedColour = 0;
  ConfigFixture::Click(d.hCode[4]);
  EXPECT_EQ(f.s.CFG.HistoryColours[3], 0u);
  // Reset puts history colours 1–6 back to fixed defaults; colour 0 is not checked here.
  ConfigFixture::Click(d.btResetCol);
  const uint32_t defaults[6] = {0x00CCFF, 0x00AAEE, 0x0099EE, 0x0077DD, 0x0055DD, 0x0033DD};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(f.s.CFG.HistoryColours[i], defaults[i - 1]);
  ConfigFixture::Click(d.cbCHistory);
  EXPECT_EQ(f.s.CFG.HistoryColoursEnabled != 0, d.cbCHistory->isChecked());
  // The calls are cleared so the redraw check below sees only the legend box's click.
  f.s.calls.clear();
  ConfigFixture::Click(d.cbSTKLegend);
  EXPECT_EQ(f.s.CFG.StrikeLegend != 0, d.cbSTKLegend->isChecked());
  EXPECT_TRUE(f.s.Called("RefreshMap(overlay)"));
}

}  // namespace
