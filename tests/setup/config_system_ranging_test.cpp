// The System and Ranging pages.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "archive/archive_file.h"
#include "tests/setup/config_fixture.h"
#include "platform/system_probes.h"
#include "tests/support/resolved_font.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/widget_fit.h"

namespace {

using zvtest::ConfigFixture;

// True when the gauge's range, position and style sheet all match; the colour is matched as a
// substring of the style sheet, so any sheet naming that rgb() string passes.
bool GaugeIs(QProgressBar* gauge, int maximum, int value, const char* colour) {
  return gauge->maximum() == maximum && gauge->value() == value && gauge->styleSheet().contains(colour);
}

// In every case the table's figures fit maximum = freeKB / 1024 and value = lastIndex / 16,
// truncated and held to the maximum. For example, 1024 * 100 KB free gives a maximum of 100, and
// 1400 / 16 = 87.5 gives 87. The colour runs blue, then yellow near full, then red at full.
TEST(ConfigSystem, MemoryGaugeShowsTheShareOfFreeMemory) {
  ConfigFixture f;
  const struct {
    uint64_t freeKB;
    int32_t lastIndex;
    int maximum;
    int value;
    const char* colour;
  } cases[] = {
      {1024 * 1024, 1638, 1024, 102, "rgb(0,0,255)"},    // about 10 %, blue
      {1024 * 1024, 3276, 1024, 204, "rgb(0,0,255)"},    // about 20 %
      {1024 * 100, 1400, 100, 87, "rgb(255,255,0)"},     // 87 %: yellow
      {1024 * 100, 1600, 100, 100, "rgb(255,0,0)"},      // full: red
      {1024 * 10, 1600, 10, 10, "rgb(255,0,0)"},         // more than the maximum is held to it
      {500, 1600, 0, 0, "rgb(0,0,255)"},                 // under 1 MB free: an empty gauge, no division
      {0, 1600, 0, 0, "rgb(0,0,255)"},
  };
  // The cases run on the same dialog in order, so the labels checked after the loop hold the
  // figures of the last case (0 KB free, last index 1600).
  for (const auto& c : cases) {
    f.s.freeKB = c.freeKB;
    f.s.StrikeRingLastIndex = c.lastIndex;
    // Reshow rebuilds the page from the state, so each case's free memory and ring index reach the
    // gauge without a button press.
    f.Reshow(TfrmConfig::tsSystemPage);
    EXPECT_TRUE(GaugeIs(f.dialog->pbMEM, c.maximum, c.value, c.colour))
        << c.freeKB << " " << c.lastIndex << ": " << f.dialog->pbMEM->maximum() << " " << f.dialog->pbMEM->value()
        << " " << f.dialog->pbMEM->styleSheet().toStdString();
  }
  // 1600 records show as 100 kb, which fits the same lastIndex / 16 rule as the gauge.
  EXPECT_EQ(f.dialog->lbAREC->text(), "1600 recs");
  EXPECT_EQ(f.dialog->lbAVM->text(), "100 kb");
  EXPECT_EQ(f.dialog->lbFVM->text(), "0 kb");
}

// The table's figures fit maximum = total / 10 and value = (total − free) / 10, so the gauge shows
// used space. For example, 10000 total with 2000 free gives 1000 and 800. Totals too large for an
// int are held at INT32_MAX / 10.
TEST(ConfigSystem, DiskGaugeAndItsFailures) {
  ConfigFixture f;
  const struct {
    bool ok;
    int64_t total, free;
    int maximum, value;
    const char* colour;
  } cases[] = {
      {true, 10000, 2000, 1000, 800, "rgb(255,255,0)"},
      {true, 10000, 9000, 1000, 100, "rgb(0,0,255)"},
      {false, 0, 0, 1000, 100, "rgb(0,0,255)"},  // a failed query keeps the last figures
      {true, 0, 0, 0, 0, "rgb(0,0,255)"},        // an empty disk: no division by zero
      {true, 9, 0, 0, 0, "rgb(0,0,255)"},
      {true, int64_t{1} << 40, 0, INT32_MAX / 10, INT32_MAX / 10, "rgb(255,0,0)"},
  };
  // The cases share one fixture and run in order, so the failed query (ok false) is checked
  // against the figures the case before it left behind.
  for (const auto& c : cases) {
    f.diskOk = c.ok;
    f.diskTotal = c.total;
    f.diskFree = c.free;
    f.Show(TfrmConfig::tsSystemPage);
    // Button3 refreshes the figures; the page is shown again first so each case starts from its
    // own disk answer.
    ConfigFixture::Click(f.dialog->Button3);
    EXPECT_TRUE(GaugeIs(f.dialog->pbDSK, c.maximum, c.value, c.colour)) << c.total << "/" << c.free;
  }
  EXPECT_TRUE(f.dialog->Label53->text().startsWith("Disk usage drive "));
  // These ring and purge figures are set after the page is up, so they reach the labels only
  // through the next Button3 refresh.
  f.s.StrikeRingSlots = 1000;
  f.s.StrikeRingUsed = 250;
  f.s.PurgeCount = 12;
  f.s.LastPurgeTime = 3600 + 120;
  ConfigFixture::Click(f.dialog->Button3);
  EXPECT_TRUE(GaugeIs(f.dialog->pbIBU, 1000, 250, "rgb(0,0,255)"));
  EXPECT_EQ(f.dialog->lbPurgeRecs->text(), "12 recs");
  // 3600 + 120 seconds is one hour and two minutes, shown as the C locale's short time.
  EXPECT_EQ(f.dialog->lbPurgedAt->text(), "01:02:00") << "the C locale's short time has seconds";
  {
    // The desktop's locale decides the format.
    zvtest::ScopedLocale finnish(QLocale(QLocale::Finnish, QLocale::Finland));
    // The same refresh, under the Finnish locale, renders the purge time in that locale's short
    // form without seconds.
    ConfigFixture::Click(f.dialog->Button3);
    EXPECT_EQ(f.dialog->lbPurgedAt->text(), "1.02");
  }
}

// The disk label names the mount point of the disk that holds the home folder, whole however long,
// in the lines its column has room for in the font the page really gets.
TEST(ConfigSystem, DiskLabelNamesTheMountPointWhole) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsSystemPage);
  QLabel* label = f.dialog->Label53;
  // Line breaks are stripped before comparing, since a long mount point may be wrapped over
  // several lines.
  EXPECT_EQ(label->text().remove('\n').toStdString(), "Disk usage drive " + MountPointOf(f.s.HOME_DIR))
      << "the real mount point of the home folder";
  // The list runs from one character to a single 95-character name with no blanks, so the label
  // must break a word it cannot split at a space.
  const std::string mountPoints[] = {
      "/",
      "/home",
      "/media/ann/Lightning archive disk 2 (external, 4 TB)",
      "/mnt/" + std::string(90, 'w'),  // one name wider than the column
  };
  for (const std::string& mountPoint : mountPoints) {
    // The dialog's mount-point lookup is replaced, and the lambda also checks that it is asked
    // about the home folder and nothing else.
    f.dialog->mountPoint = [&](const std::string& folder) {
      EXPECT_EQ(folder, f.s.HOME_DIR);
      return mountPoint;
    };
    ConfigFixture::Click(f.dialog->Button3);
    QApplication::processEvents();  // the row takes the label's new height
    // Whole and in order: each line is a piece of the caption, and the lines hold all of it (the blanks
    // where the lines break aside).
    const QString caption = QString::fromStdString("Disk usage drive " + mountPoint);
    const QStringList lines = label->text().split('\n');
    // Each line must be found in the caption at or after the end of the line before it; a line out
    // of order or not in the caption makes indexOf return −1 or an earlier index and fails the
    // check.
    qsizetype from = 0;
    for (const QString& line : lines) {
      const qsizetype at = caption.indexOf(line, from);
      EXPECT_GE(at, from) << "\"" << line.toStdString() << "\" in order";
      from = at + line.size();
    }
    // Blanks are removed from both sides because a break may drop or keep the space where it
    // falls; only the non-blank characters must match exactly.
    EXPECT_EQ(lines.join("").remove(' ').toStdString(), QString(caption).remove(' ').toStdString());
    // Short mount points must not wrap at all.
    if (mountPoint.size() < 16) { EXPECT_EQ(lines.size(), 1) << mountPoint << ": one line"; }
    // The metrics come from the font the label actually resolves to, so the width check matches
    // what is drawn rather than the application default.
    const QFontMetrics fm(zvtest::ResolvedFont(label));
    for (const QString& line : lines)
      EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
    // The label must be tall enough for every line, or the lower lines would be clipped.
    EXPECT_GE(label->height(), fm.height() * static_cast<int>(lines.size())) << mountPoint;
    // The wrapping must come from the label's lines, not from squeezing the disk gauge below half
    // the row.
    EXPECT_GE(f.dialog->pbDSK->width(), label->parentWidget()->width() / 2) << "the gauge keeps its room";
    const QRect shown = QRect(label->mapTo(f.dialog.get(), QPoint(0, 0)), label->size());
    EXPECT_TRUE(f.dialog->rect().contains(shown)) << mountPoint;
    std::string list;
    // FitFaults reports each layout fault found in the dialog, tagged with the mount point; the
    // joined list is printed when any is found.
    for (const std::string& fault : zvtest::FitFaults(f.dialog.get(), mountPoint)) list += "\n  " + fault;
    EXPECT_TRUE(list.empty()) << list;
  }
}

// The spin box shows the memory share as a percentage, so 0.1 reads 10 and 15 stores 0.15.
TEST(ConfigSystem, ArchiveOptions) {
  ConfigFixture f;
  f.s.CFG.MemoryShare = 0.1;
  f.Show(TfrmConfig::tsSystemPage);
  TfrmConfig& d = *f.dialog;
  EXPECT_EQ(d.udSMAlloc->value(), 10);
  d.udSMAlloc->setValue(15);
  EXPECT_DOUBLE_EQ(f.s.CFG.MemoryShare, 0.15);
  ConfigFixture::Click(d.cbAutoClip);
  EXPECT_EQ(f.s.AutoClip, d.cbAutoClip->isChecked());
  // The store and noise options are stored as the characters '0' and '1'; each click flips one and
  // writes the other character back.
  f.s.CFG.StoreAfterCompletion() = '0';
  f.s.CFG.ArchiveNoises() = '1';
  f.Reshow(TfrmConfig::tsSystemPage);
  ConfigFixture::Click(d.cbStore);
  EXPECT_EQ(f.s.CFG.StoreAfterCompletion(), '1');
  ConfigFixture::Click(d.cbArcNoises);
  EXPECT_EQ(f.s.CFG.ArchiveNoises(), '0');
  // The store folder: a path the 312-byte field cannot hold is refused, not cut to another folder.
  const std::string kept = FieldText(f.s.CFG.StoreFolder);
  // A leading slash plus 311 characters makes 312, one more than the field can hold with its
  // terminator; the choice is refused with a message and the old folder stays.
  f.nextFolder = "/" + std::string(311, 'd');
  ConfigFixture::Click(d.btStoreDir);
  EXPECT_EQ(FieldText(f.s.CFG.StoreFolder), kept);
  ASSERT_FALSE(f.s.messages.empty());
  EXPECT_NE(f.s.messages.back().find("longer than 311"), std::string::npos);
  // A path that fits is stored whole.
  f.nextFolder = (f.home / "store").string();
  ConfigFixture::Click(d.btStoreDir);
  EXPECT_EQ(FieldText(f.s.CFG.StoreFolder), f.nextFolder);
}

// Clipping moves the day's records into a numbered part file, byte for byte, and leaves the day
// file holding only its header.
TEST(ConfigSystem, ClipNowKeepsEveryRecordInThePart) {
  ConfigFixture f;
  // Five strikes are written and saved first, so the day file is the header plus five 64-byte
  // records.
  ASSERT_TRUE(f.s.PrepareArchive(true));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.s.StoreStrike(20 + i, 90.0, 0, 1));
  ASSERT_TRUE(f.s.SaveStrikes());
  const std::filesystem::path day = f.home / "20260704.zrv";
  const std::string before = zvtest::ReadFileBytes(day);
  ASSERT_EQ(before.size(), static_cast<size_t>(kArchiveRecordsOffset + 5 * 64));
  f.Show(TfrmConfig::tsSystemPage);
  ConfigFixture::Click(f.dialog->btClip);
  EXPECT_EQ(zvtest::ReadFileBytes(f.home / "20260704_1.zrv"), before);
  // After the clip, the day file is cut back to the record offset, that is, the header alone.
  EXPECT_EQ(std::filesystem::file_size(day), static_cast<uintmax_t>(kArchiveRecordsOffset));
}

// The table's figures fit the following rule: the correction is (position − 5000) / 100000, from
// −0.05 at 0 to +0.05 at 10000. The label shows that correction times 1000 with a sign, marked
// near below zero, far above zero, and blank at zero.
TEST(ConfigRanging, CorrectionAndPlotScale) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsLocalPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    int position;
    float stored;
    const char* label;
  } cases[] = {{0, -0.05f, "Correction [-50.00] (near)"},
               {10000, 0.05f, "Correction [+50.00] (far)"},
               {6000, 0.01f, "Correction [+10.00] (far)"},
               {5000, 0.0f, "Correction [+0.00] "}};
  for (const auto& c : cases) {
    d.scRanging->setValue(c.position);
    EXPECT_FLOAT_EQ(f.s.CFG.RangingCorrection, c.stored) << c.position;
    EXPECT_EQ(d.lbRanging->text().toStdString(), c.label);
  }
  // The correction is moved off centre first, so Button2 is seen to reset both the stored value
  // and the bar to 5000.
  d.scRanging->setValue(7000);
  ConfigFixture::Click(d.Button2);
  EXPECT_EQ(f.s.CFG.RangingCorrection, 0.0f);
  EXPECT_EQ(d.scRanging->value(), 5000);
  // Plot scale position 1 gives 0.001, so the scale is the position over 1000; the reset puts 1.0
  // back.
  d.scPlotScale->setValue(1);
  EXPECT_DOUBLE_EQ(f.s.PlotScale, 0.001);
  EXPECT_EQ(d.lbScale->text(), "Plot range = default range * 0.001");
  ConfigFixture::Click(d.btPlotScaleRst);
  EXPECT_EQ(f.s.PlotScale, 1.0);
  EXPECT_EQ(d.lbScale->text(), "Plot range = default range * 1.000");
}

// A comma is taken as the decimal point. A refused latitude or longitude (out of range, nan, inf,
// overflowing or with trailing text) stores 0 and raises exactly one message. The typed text is
// never rewritten.
TEST(ConfigRanging, PositionAndTimeZoneEdits) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsLocalPage);
  TfrmConfig& d = *f.dialog;
  const char* badLat = "Invalid latitude (+90 to -90 Degrees Decimal)";
  const char* badLon = "Invalid longitude (+180 to -180 Degrees Decimal)";
  const struct {
    QLineEdit* edit;
    const char* text;
    double stored;
    const char* message;
  } cases[] = {
      {d.edLat, "47,5", 47.5, nullptr},    {d.edLat, "90", 90.0, nullptr},       {d.edLat, "90.5", 0.0, badLat},
      {d.edLat, "-12.25", -12.25, nullptr}, {d.edLat, "nan", 0.0, badLat},       {d.edLat, "abc", 0.0, badLat},
      {d.edLat, "1e999", 0.0, badLat},     {d.edLat, "45x", 0.0, badLat},        {d.edLon, "-180", -180.0, nullptr},
      {d.edLon, "180.0001", 0.0, badLon},  {d.edLon, "inf", 0.0, badLon},        {d.edLon, "8,75", 8.75, nullptr},
  };
  for (const auto& c : cases) {
    f.s.messages.clear();
    ConfigFixture::Type(c.edit, c.text);
    // Each case reads back only the field its edit drives.
    const double stored = c.edit == d.edLat ? f.s.Latitude : f.s.Longitude;
    EXPECT_EQ(stored, c.stored) << c.text;
    EXPECT_EQ(c.edit->text().toStdString(), c.text) << "the text stays as typed";
    if (c.message)
      EXPECT_EQ(f.s.messages, std::vector<std::string>{c.message}) << c.text;
    else
      EXPECT_TRUE(f.s.messages.empty()) << c.text;
  }
  // The UTC offset is preset to 7 each time, to show that every entry replaces it. Unparsable or
  // empty text gives 0 without a message, a leading number is read ("3h" gives 3), and only −24.5
  // is refused with a message. The edit is then rewritten with a sign and one decimal.
  const struct {
    const char* text;
    double stored;
    const char* shown;
    bool error;
  } offsets[] = {{"abc", 0.0, "0.0", false}, {"+2", 2.0, "+2.0", false},  {"5", 5.0, "+5.0", false},
                 {"-3.5", -3.5, "-3.5", false}, {"-24,5", 0.0, "0.0", true}, {"24", 24.0, "+24.0", false},
                 {"3h", 3.0, "+3.0", false},  {"", 0.0, "0.0", false}};
  for (const auto& c : offsets) {
    f.s.messages.clear();
    f.s.UTCOffset = 7.0;
    ConfigFixture::Type(d.edUTCOffset, c.text);
    EXPECT_EQ(f.s.UTCOffset, c.stored) << c.text;
    EXPECT_EQ(d.edUTCOffset->text().toStdString(), c.shown) << c.text;
    EXPECT_EQ(f.s.messages.size(), c.error ? 1u : 0u) << c.text;
  }
}

// The x of each tick mark the style drew under a horizontal slider: the middles of the runs of columns
// that hold dark pixels in the slider's lowest rows, below the groove and the handle.
std::vector<int> TickMarks(QSlider* slider) {
  // The slider is grabbed as drawn, and the handle's rect comes from the style, so only rows below
  // the handle are searched for ticks.
  const QImage image = slider->grab().toImage();
  QStyleOptionSlider o;
  o.initFrom(slider);
  o.orientation = Qt::Horizontal;
  o.minimum = slider->minimum();
  o.maximum = slider->maximum();
  o.tickPosition = slider->tickPosition();
  const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, slider);
  std::vector<int> ticks;
  // Each row's background is its most common grey; a tick is clearly darker.
  std::vector<int> background;
  // The background grey is taken per row, as the most frequent qGray value, so a gradient or
  // tinted row does not hide or fake a tick.
  for (int y = 0; y < image.height(); ++y) {
    std::map<int, int> counts;
    for (int x = 0; x < image.width(); ++x) ++counts[qGray(image.pixel(x, y))];
    background.push_back(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                         })->first);
  }
  // runStart is −1 outside a dark run and the first dark column inside one.
  int runStart = -1;
  // The loop goes one column past the image; there, dark stays false, which closes a run that
  // reaches the right edge.
  for (int x = 0; x <= image.width(); ++x) {
    bool dark = false;
    // A column is dark if any pixel under the handle is more than 24 grey levels below its row's
    // background.
    for (int y = handle.bottom() + 1; x < image.width() && y < image.height(); ++y)
      dark = dark || qGray(image.pixel(x, y)) < background[static_cast<size_t>(y)] - 24;
    if (dark && runStart < 0) runStart = x;
    if (!dark && runStart >= 0) {
      // The tick's x is the middle column of the run; for example, a run over columns 10 to 12
      // gives 11.
      ticks.push_back((runStart + x - 1) / 2);
      runStart = -1;
    }
  }
  return ticks;
}

// Each strength's caption stands centred under its tick, the end captions whole.
TEST(ConfigRanging, AssistCaptionsStandUnderTheirTicks) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsLocalPage);
  // Pending events are processed so the layout has its final geometry before the slider is
  // grabbed.
  QApplication::processEvents();
  QSlider* slider = f.dialog->trkNRAEffect;
  const std::vector<int> ticks = TickMarks(slider);
  ASSERT_EQ(ticks.size(), 4u) << "the style draws a tick for each of the four strengths";
  const char* captions[4] = {"Off", "Weak", "Moderate", "Full"};
  QWidget* page = f.dialog->pcConfig->currentWidget();
  for (int i = 0; i < 4; ++i) {
    QLabel* caption = nullptr;
    // The visible label with the caption's text is taken; if several match, the last one found
    // wins.
    for (QLabel* l : page->findChildren<QLabel*>())
      if (l->text() == captions[i] && l->isVisible()) caption = l;
    ASSERT_NE(caption, nullptr) << captions[i];
    const QFontMetrics fm(zvtest::ResolvedFont(caption));
    // The text's own rect within the label is found through the label's alignment, since the label
    // may be wider than its text.
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, caption->alignment(),
                                           QSize(fm.horizontalAdvance(caption->text()), fm.height()),
                                           caption->contentsRect());
    // Both in the page's coordinates.
    const QRect shown = text.translated(caption->mapTo(page, QPoint(0, 0)));
    const QPoint sliderOrigin = slider->mapTo(page, QPoint(0, 0));
    const int tick = sliderOrigin.x() + ticks[static_cast<size_t>(i)];
    // The text's centre must lie within 2 pixels of its tick, in page coordinates.
    EXPECT_LE(std::abs(shown.center().x() - tick), 2) << captions[i] << " at " << shown.center().x() << ", its tick at " << tick;
    EXPECT_GE(shown.top(), sliderOrigin.y() + slider->height() - 1) << captions[i] << " stands under the slider";
    EXPECT_TRUE(page->rect().contains(shown)) << captions[i] << " whole";
  }
}

// Miles are chosen, so the bounds display fits 600 × 0.625 = 375 and 800 × 0.625 = 500.
TEST(ConfigRanging, NightRangingSunTimesAndAssist) {
  ConfigFixture f;
  f.s.NightRangingEnabled = false;
  f.s.NightRangingBounds = 600;
  f.s.NoiseRangingAssist = 0.5;
  f.s.CFG.DistanceUnits = 1;
  f.Show(TfrmConfig::tsLocalPage);
  TfrmConfig& d = *f.dialog;
  EXPECT_EQ(d.lbSunrise->text(), "--:--");
  EXPECT_EQ(d.lbSunset->text(), "--:--");
  EXPECT_EQ(d.edNiteBounds->text(), "375 mi");
  // An assist value that matches none of the four strengths leaves the bar at 0.
  EXPECT_EQ(d.trkNRAEffect->value(), 0) << "0.5 is none of the four strengths: the bar stays";
  const double strengths[4] = {0.0, 0.25, 0.75, 1.0};
  // Position 0 comes last, after the bar has moved, because setting the value it already holds
  // emits no change and would store nothing.
  for (int p : {3, 1, 2, 0}) {
    d.trkNRAEffect->setValue(p);
    EXPECT_EQ(f.s.NoiseRangingAssist, strengths[p]);
  }
  ConfigFixture::Type(d.edLat, "52.5");
  ConfigFixture::Type(d.edLon, "13.4");
  ConfigFixture::Type(d.edUTCOffset, "1");
  // The position and offset are typed before night ranging is switched on, so the sun times can be
  // worked out the moment it is enabled; while off, they show "--:--".
  ConfigFixture::Click(d.cbNiteRngEnabled);
  EXPECT_TRUE(f.s.NightRangingEnabled);
  EXPECT_TRUE(d.lbSunrise->text().contains(':'));
  EXPECT_NE(d.lbSunrise->text(), "--:--");
  // Near the pole the two labels together read "NO SUNSET".
  ConfigFixture::Type(d.edLat, "89.9");  // midsummer at the pole: no sunset
  EXPECT_EQ(d.lbSunrise->text(), "NO");
  EXPECT_EQ(d.lbSunset->text(), "SUNSET");
  // The night ranging spin box is a percentage: 200 stores a factor of 2.0.
  d.udNiteRng->setValue(200);
  EXPECT_DOUBLE_EQ(f.s.NightRangingFactor, 2.0);
  d.udNiteBounds->setValue(800);
  EXPECT_EQ(f.s.NightRangingBounds, 800.0);
  EXPECT_EQ(d.edNiteBounds->text(), "500 mi");
  ConfigFixture::Click(d.cbGenBoost);
  EXPECT_EQ(f.s.GRng2XBoost, d.cbGenBoost->isChecked());
  // The hidden ground-stroke boxes still follow their rules when driven.
  d.cbCGRng->setChecked(true);
  // Checking the ground-stroke box enables the negative box, and each change asks for the peak
  // rate text to be updated.
  EXPECT_TRUE(f.s.CGRanging);
  EXPECT_TRUE(d.cbNegCGRng->isEnabled());
  d.cbNegCGRng->setChecked(true);
  EXPECT_TRUE(f.s.NegativeCGRanging);
  EXPECT_TRUE(f.s.Called("UpdatePeakRateText"));
}

}  // namespace
