#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QRegion>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "core/map_geometry.h"
#include "display/canvas.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/symbol_renderer.h"
#include "core/sun_calc.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/activity_graph_form.h"
#include "replay/archive_activity.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/hint_probe.h"
#include "tests/support/log_lines.h"
#include "tests/support/test_env.h"
#include "tests/support/widget_fit.h"

namespace {

using zvtest::ArchiveBytes;
using zvtest::ArchiveRecord;

class BoxForm : public TForm1 {
 public:
  using TForm1::TForm1;
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return kIdOk;
  }
  std::vector<std::string> boxes;
};

// The started main window with the replay's three forms, as the program entry makes them.
struct ReplayWindows {
  std::filesystem::path home = zvtest::MakeTempDir("rplwin");
  FakeClock clock{LocalTime{2026, 7, 4, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  std::unique_ptr<BoxForm> form;
  std::unique_ptr<TfrmRPL> rpl;
  std::unique_ptr<TfrmReplaySetup> setup;
  std::unique_ptr<TfrmGraph> graph;
  FormSet forms;

  ReplayWindows() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    form = std::make_unique<BoxForm>(clock, registry);
    forms.Form1 = form.get();
    form->Forms = &forms;
    form->StartUp();
    form->SetLoggingEnabled(true);
    rpl = std::make_unique<TfrmRPL>(*form);
    setup = std::make_unique<TfrmReplaySetup>(*form);
    graph = std::make_unique<TfrmGraph>(*form);
    forms.frmRPL = rpl.get();
    forms.frmReplaySetup = setup.get();
    forms.frmGraph = graph.get();
  }
  ~ReplayWindows() {
    rpl.reset();
    form->FormDestroy();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    zvtest::WriteFileBytes(home / name, bytes);
    return (home / name).string();
  }
  // The open button with a chooser that previews the file, as the dialog does, and picks it.
  void Open(const std::string& path) {
    rpl->ChooseArchiveHook = [&] {
      rpl->PreviewArchive(path);
      return path;
    };
    QTest::mouseClick(rpl->sbStrikeSnd, Qt::LeftButton);
  }
  std::string FileLabel() const { return rpl->lbFile->text().toStdString(); }
  std::vector<std::string> Log() const { return zvtest::LogTexts(zvtest::ReadFileBytes(home / "error.log")); }
  bool Logged(const std::string& text) const {
    const auto log = Log();
    return std::find(log.begin(), log.end(), text) != log.end();
  }
};

// Every visible text of a form fits its widget in the widget's own font, no two visible siblings overlap,
// and every widget lies inside the form. Returns what does not, for the failure message.
std::vector<std::string> Misfits(QWidget* form) {
  std::vector<std::string> out = zvtest::FitFaults(form, form->objectName().toStdString());
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form)) continue;
    if (!form->rect().contains(w->mapTo(form, QPoint(0, 0))) ||
        !form->rect().contains(w->mapTo(form, QPoint(w->width() - 1, w->height() - 1)))) {
      out.push_back(w->objectName().toStdString() + " lies outside the form");
    }
  }
  return out;
}

// A locale with the longest time texts ("11:59:59 PM"), for the length of a test.
struct TwelveHourLocale {
  QLocale saved;
  TwelveHourLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~TwelveHourLocale() { QLocale::setDefault(saved); }
};

std::vector<StrikeRecord> Storm() {
  std::vector<StrikeRecord> r;
  for (uint32_t t = 36000; t < 36600; t += 5) r.push_back(ArchiveRecord(t, 40 + t % 11, 200.0, 0, 1));
  r.push_back(ArchiveRecord(36300, 0, 0, -1));
  return r;
}

TEST(ReplayWindow, OpenPlaySpeedStopAndCloseRestoreTheLiveDisplayAndThePeak) {
  ReplayWindows w;
  w.form->PeakStrikeRate = 7;
  w.form->PeakRateText = "7/min";
  w.form->PeakTimeText = "09:00";
  w.form->CFG.ReplaySpeed = 256;
  w.rpl->show();
  EXPECT_EQ(w.FileLabel(), "No archive");
  EXPECT_EQ(w.rpl->lbRPLSpeed->text().toStdString(), "Speed 128x");

  // Nothing loaded: play, stop and back do nothing.
  QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
  QTest::mouseClick(w.rpl->sbBack1, Qt::LeftButton);
  EXPECT_FALSE(w.rpl->Tmr->isActive());
  EXPECT_FALSE(w.form->Replaying);

  w.form->drawStrikes(false);
  const QImage liveMap = w.form->imgMap->picture.copy();
  const std::string path = w.Write("20260601.zrv", ArchiveBytes(Storm()));
  w.Open(path);
  EXPECT_TRUE(w.form->boxes.empty());
  EXPECT_EQ(w.FileLabel(), "20260601.zrv");
  EXPECT_TRUE(w.form->Replaying);
  EXPECT_FALSE(w.graph->isVisible());  // the preview closes with the dialog
  EXPECT_EQ(w.graph->lbEvent1->text().toStdString(), "10:00:00");

  QTest::mouseClick(w.rpl->sbDecSpeed, Qt::LeftButton);
  EXPECT_EQ(w.rpl->lbRPLSpeed->text().toStdString(), "Speed 64x");
  QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
  EXPECT_TRUE(w.rpl->Tmr->isActive());
  EXPECT_EQ(w.rpl->windowTitle().toStdString(), "Archive replay [PLAY]");
  for (int i = 0; i < 120; ++i) w.rpl->TmrTimer();
  ReplayEngine& e = w.rpl->Engine();
  EXPECT_EQ(e.VirtualClock, 36120u);
  EXPECT_EQ(e.ReplayStatistics[0], 25u);
  // The main window shows the replay's figures and clock, and draws its ring.
  w.form->UpdateRates();
  EXPECT_EQ(w.form->StrikeRate, 13u);
  EXPECT_EQ(w.form->ReplayClockText().substr(w.form->ReplayClockText().size() - 2), " R");
  e.ReplayRedrawIncremental = false;  // a full redraw, as the periodic pass makes
  w.form->drawStrikes(false);
  EXPECT_FALSE(w.form->DrawStrikesBusy);
  EXPECT_NE(w.form->imgMap->picture, liveMap);  // the replay's strikes are on the map
  QTest::mouseClick(w.rpl->sbStop, Qt::LeftButton);
  EXPECT_FALSE(w.rpl->Tmr->isActive());
  EXPECT_EQ(w.rpl->windowTitle().toStdString(), "Archive replay [STOP]");

  w.rpl->close();
  EXPECT_FALSE(w.form->Replaying);
  EXPECT_EQ(w.form->ActiveReplay, nullptr);
  EXPECT_EQ(w.form->PeakStrikeRate, 7u);
  EXPECT_EQ(w.form->PeakTimeText, "09:00");
  EXPECT_EQ(w.form->StrikeRate, 0u);  // the live rate again
  EXPECT_EQ(w.form->imgMap->picture, liveMap);  // and the live (empty) map
  EXPECT_EQ(w.form->CFG.ReplaySpeed, 64u);
}

// The area of a widget its paint events cover.
class PaintedArea : public QObject {
 public:
  QRegion region;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
};

// A playing replay redraws only around the strikes it puts down, and the screen repaints only that area:
// it must reach as far as a symbol may, on every side of each new strike's pixel.
TEST(ReplayWindow, EachStepRepaintsTheWholeReachOfItsNewSymbols) {
  ReplayWindows w;
  w.form->CFG.MapRange = 300;
  w.form->show();
  w.rpl->show();
  // A strike every ten seconds, each at a bearing of its own, half way out to the map's edge.
  std::vector<StrikeRecord> day;
  for (int i = 0; i < 6; ++i) day.push_back(ArchiveRecord(36000 + 10 * i, 150, 15.0 + 60.0 * i, 0, 1));
  w.Open(w.Write("20260601.zrv", ArchiveBytes(day)));
  ASSERT_TRUE(w.form->Replaying);
  ReplayEngine& e = w.rpl->Engine();
  const ReplayView& view = e;
  QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
  // The test steps the replay itself: the window's timer must not step it meanwhile.
  w.rpl->Tmr->stop();
  PaintedArea painted;
  MapImage& map = *w.form->imgMap;
  map.installEventFilter(&painted);
  auto settle = [] {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  };
  settle();
  int strikes = 0;
  for (int tick = 0; tick < 100 && strikes < 6; ++tick) {
    const uint32_t before = e.ReplayStatistics[0];
    painted.region = QRegion();
    e.TmrTimer();
    settle();
    ASSERT_FALSE(w.rpl->Tmr->isActive());
    if (e.ReplayStatistics[0] == before) continue;
    ++strikes;
    const StrikeRecord* r = view.NewestRecord();
    ASSERT_NE(r, nullptr);
    const PixelPoint p = StrikePlotGeometry(map.picture.width(), w.form->MapHalfWidth, w.form->MapRangeKm(),
                                            w.form->PlotScale)
                             .At(r->DistanceCorrected, w.form->RotateBearing(r->BearingCorrected));
    const QRect reach(p.x - kSymbolReach, p.y - kSymbolReach, 2 * kSymbolReach + 1, 2 * kSymbolReach + 1);
    ASSERT_TRUE(map.picture.rect().contains(reach)) << "strike " << strikes;
    EXPECT_TRUE((QRegion(reach) - painted.region).isEmpty())
        << "strike " << strikes << " at " << p.x << "," << p.y << ": repainted " << painted.region.boundingRect().x()
        << "," << painted.region.boundingRect().y() << " " << painted.region.boundingRect().width() << "x"
        << painted.region.boundingRect().height();
    EXPECT_NE(painted.region.boundingRect(), map.rect()) << "a step repaints only around its strikes";
  }
  EXPECT_EQ(strikes, 6);
  map.removeEventFilter(&painted);
}

TEST(ReplayWindow, UnreadableAndEmptyArchivesSayWhyAndLoadNothing) {
  ReplayWindows w;
  w.rpl->show();
  struct Case {
    std::string name, bytes, box, label;
  };
  const std::vector<Case> cases = {
      {"bad.zrv", std::string(3000, 'q'), "Invalid file", "No archive"},
      // The preview could not read it: the red label alone says so.
      {"short.zrv", std::string(531, 'q'), "", "File Error"},
      {"empty.zrv", ArchiveBytes({}), "No data found in archive", "No archive"},
  };
  for (const Case& c : cases) {
    w.form->boxes.clear();
    w.Open(w.Write(c.name, c.bytes));
    EXPECT_EQ(w.form->boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(w.FileLabel(), c.label) << c.name;
    EXPECT_TRUE(w.rpl->Engine().ReplayArchiveName.empty()) << c.name;
    EXPECT_FALSE(w.form->Replaying) << c.name;
    EXPECT_FALSE(w.form->ArchiveLockedByReplay) << c.name;
    QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
    EXPECT_FALSE(w.rpl->Tmr->isActive()) << c.name;
  }
}

TEST(ReplayWindow, SetupDialogKeepsStartBeforeStopAndReplaysTheChosenRange) {
  ReplayWindows w;
  w.rpl->show();
  w.Open(w.Write("20260601.zrv", ArchiveBytes(Storm())));
  QTest::mouseClick(w.rpl->sbMore, Qt::LeftButton);
  ASSERT_TRUE(w.setup->isVisible());
  EXPECT_TRUE(w.setup->udStart->isEnabled());
  EXPECT_EQ(w.setup->udStart->value(), 20);  // 10:00
  EXPECT_EQ(w.setup->udStop->value(), 48);
  EXPECT_EQ(w.setup->lbStop->text().toStdString(), "23:59:59");
  // The daylight-saving override goes to the replay's own sun only.
  QTest::mouseClick(w.setup->cbUseDST, Qt::LeftButton);
  ASSERT_TRUE(w.rpl->Engine().ReplaySun);
  EXPECT_EQ(w.rpl->Engine().ReplaySun->dstOverride, 1);
  if (w.form->SunCalculator) { EXPECT_EQ(w.form->SunCalculator->dstOverride, 0); }
  w.setup->udStop->setValue(21);
  w.setup->udStart->setValue(21);  // refused: the start stays before the stop
  EXPECT_EQ(w.setup->udStart->value(), 20);
  w.setup->udStop->setValue(20);  // refused the other way
  EXPECT_EQ(w.setup->udStop->value(), 21);
  QTest::mouseClick(w.rpl->sbLess, Qt::LeftButton);  // closing resets to the chosen range
  EXPECT_FALSE(w.setup->isVisible());
  ReplayEngine& e = w.rpl->Engine();
  EXPECT_EQ(e.ReplayStartTime, 36000u);
  EXPECT_EQ(e.ReplayStopTime, 37800u);
  for (int i = 0; i < 10; ++i) QTest::mouseClick(w.rpl->sbIncSpeed, Qt::LeftButton);
  QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
  for (int i = 0; i < 2000 && w.rpl->Tmr->isActive(); ++i) w.rpl->TmrTimer();
  EXPECT_GE(e.VirtualClock, 37800u);  // stopped at the first tick that reached the stop
  EXPECT_LT(e.VirtualClock, 37800u + 16);
  EXPECT_EQ(e.ReplayStatistics[0], 120u);
  // Escape ends the replay as closing does.
  QTest::keyClick(w.rpl.get(), Qt::Key_Escape);
  EXPECT_FALSE(w.rpl->isVisible());
  EXPECT_FALSE(w.form->Replaying);
  EXPECT_FALSE(e.ReplaySun);  // and its override with it
}

TEST(ActivityGraph, BinsEveryRecordAndShowsTheDaysCounters) {
  ReplayWindows w;
  ArchiveCounters counters{};
  counters.CumStrikes = 3;
  counters.CumNoises = 1;
  counters.CumCGN = 2;
  std::vector<StrikeRecord> day = {ArchiveRecord(0, 40, 10.0), ArchiveRecord(43200, 0, 0, -1),
                                   ArchiveRecord(90000, 40, 10.0),  // no time of day: passed over
                                   ArchiveRecord(86399, 40, 10.0)};
  w.graph->show();
  w.graph->BuildArchiveGraph(w.Write("20260602.zrv", ArchiveBytes(day, counters)), false);
  EXPECT_EQ(w.graph->lbEvent1->text().toStdString(), "");  // the first event is at 00:00:00
  EXPECT_EQ(w.graph->lbEventN->text().toStdString(), "23:59:59");
  EXPECT_EQ(w.graph->lbCumStrikes->text().toStdString(), "3");
  EXPECT_EQ(w.graph->lbCGN->text().toStdString(), "2");
  // The curve starts at the top: bin 0 holds the maximum.
  const QImage& p = w.graph->picture;
  EXPECT_EQ(p.pixel(5, p.height() - 10 - (p.height() - 15)) & 0xFFFFFF, 0x00FF00u);

  // A file that cannot be read marks the archive in error; opening it then shows "File Error".
  w.graph->BuildArchiveGraph((w.home / "missing.zrv").string(), false);
  EXPECT_TRUE(w.rpl->Engine().ReplayArchiveError);
  EXPECT_EQ(w.graph->lbCumStrikes->text().toStdString(), "- - -");
  // The dialog's own pattern leaves it as it was.
  w.graph->BuildArchiveGraph("*.zrv", false);
}

// The columns of the graph's red dotted hour marks, from the left.
std::vector<int> HourMarkColumns(const QImage& p) {
  std::vector<int> marks;
  for (int x = 0; x < p.width(); ++x) {
    int red = 0;
    for (int y = 0; y < p.height(); ++y) red += (p.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
    if (red >= 10) marks.push_back(x);
  }
  return marks;
}

// The columns where the curve reaches row y.
std::vector<int> CurveColumnsAtRow(const QImage& p, int y) {
  std::vector<int> columns;
  for (int x = 0; x < p.width(); ++x) {
    if ((p.pixel(x, y) & 0xFFFFFF) == 0x00FF00u) columns.push_back(x);
  }
  return columns;
}

TEST(ActivityGraph, EventsStandAtTheirHourMarksAndTheDaysLastBinAtTheRightEdge) {
  ReplayWindows w;
  w.form->show();
  w.rpl->show();
  // One strike at 06:00, one at 20:00 and one in the day's last second, previewed in the open dialog
  // over the empty graph it starts with.
  const std::string path = w.Write("20260603.zrv", ArchiveBytes({ArchiveRecord(21600, 40, 10.0),
                                                                 ArchiveRecord(72000, 40, 10.0),
                                                                 ArchiveRecord(86399, 40, 10.0)}));
  QImage empty, p;
  w.rpl->ChooseArchiveHook = [&] {
    empty = w.graph->picture.copy();
    w.rpl->PreviewArchive(path);
    p = w.graph->picture.copy();
    return std::string();
  };
  QTest::mouseClick(w.rpl->sbStrikeSnd, Qt::LeftButton);
  const std::vector<int> marks = HourMarkColumns(empty);  // 3, 6, ... 24
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(HourMarkColumns(p).front(), marks.front());  // the same marks under the curve
  // Each bin holds the day's maximum: the curve's peaks touch the top of its scale.
  const int top = p.height() - 11 - (p.height() - 15);
  const std::vector<int> peaks = CurveColumnsAtRow(p, top);
  ASSERT_EQ(peaks.size(), 2u);  // the last peak's own pixel is the end of a line, left out
  EXPECT_EQ(peaks[0], marks[1]) << "06:00 on the 6 mark";
  // 20:00 lies two thirds of the way from the 18 mark to the 21 mark.
  EXPECT_NEAR(peaks[1], marks[5] + 2.0 * (marks[6] - marks[5]) / 3.0, 1.0) << "20:00";
  // 23:59:59 rises at the 24 mark, and nothing is drawn right of it.
  int lastRise = p.height();
  for (int y = p.height() - 12; y > top; --y) {
    if ((p.pixel(marks[7], y) & 0xFFFFFF) == 0x00FF00u) lastRise = y;
  }
  EXPECT_LT(lastRise, top + 5) << "the last bin's line up the 24 mark";
  for (int x = marks[7] + 1; x < p.width(); ++x) {
    for (int y = 0; y < p.height(); ++y) ASSERT_NE(p.pixel(x, y) & 0xFFFFFF, 0x00FF00u) << x << "," << y;
  }
}

TEST(ActivityGraph, EachBinPeaksAtItsOwnStepAcrossTheDay) {
  ReplayWindows w;
  // One strike in the day's first bin and in every twelfth bin after it: peaks three pixels apart, each
  // at its own column. (The day's last bin ends the curve, whose end pixel is left out.)
  std::vector<int> bins{0};
  for (int b = 3; b < ArchiveActivity::kBins; b += 12) bins.push_back(b);
  std::vector<StrikeRecord> day;
  for (int b : bins) day.push_back(ArchiveRecord(static_cast<uint32_t>(100 * b + 50), 40, 10.0));
  w.graph->show();
  w.graph->BuildArchiveGraph(w.Write("20260604.zrv", ArchiveBytes(day)), false);
  const QImage& p = w.graph->picture;
  // Bin i at step i + 1 of 866 over the picture's width less 24, from x = 6. A bin drawn a step off is
  // a fraction of a pixel off, which moves it into the next column at about every fourth bin.
  const double step = (p.width() - 24) / 866.0;
  std::vector<int> expected;
  for (int b : bins) expected.push_back(static_cast<int>(6 + (b + 1) * step));
  EXPECT_EQ(CurveColumnsAtRow(p, p.height() - 11 - (p.height() - 15)), expected);
}

TEST(ReplayFormsLayout, EveryTextFitsAtEverySpeedAndWithTheLongestFigures) {
  TwelveHourLocale twelveHours;
  ReplayWindows w;
  w.form->show();
  w.rpl->show();
  ArchiveCounters big{};
  big.CumStrikes = big.CumNoises = 190000;
  big.CumCGP = big.CumCGN = big.CumICP = big.CumICN = 190000;
  std::vector<StrikeRecord> day = Storm();
  day.push_back(ArchiveRecord(86399, 40, 10.0));
  w.Open(w.Write("20260601.zrv", ArchiveBytes(day, big)));
  EXPECT_EQ(w.rpl->Engine().ReplaySpeedFactor, 1u);
  std::vector<std::string> speeds;
  for (int i = 0; i <= 10; ++i) {
    speeds.push_back(w.rpl->lbRPLSpeed->text().toStdString());
    EXPECT_EQ(Misfits(w.rpl.get()), std::vector<std::string>{}) << speeds.back();
    QTest::mouseClick(w.rpl->sbIncSpeed, Qt::LeftButton);
  }
  EXPECT_EQ(speeds.back(), "Speed 1024x");

  // The graph with a six-figure day and twelve-hour times.
  w.graph->show();
  w.graph->BuildArchiveGraph(w.Write("20260601.zrv", ArchiveBytes(day, big)), false);
  EXPECT_EQ(w.graph->lbCumStrikes->text().toStdString(), "190000");
  EXPECT_TRUE(w.graph->lbEventN->text().contains("11:59:59")) << w.graph->lbEventN->text().toStdString();
  EXPECT_TRUE(w.graph->lbEventN->text().contains("PM")) << w.graph->lbEventN->text().toStdString();
  EXPECT_EQ(Misfits(w.graph.get()), std::vector<std::string>{});

  // The set-up dialog with the longest times; its up-downs show no number.
  QTest::mouseClick(w.rpl->sbMore, Qt::LeftButton);
  ASSERT_TRUE(w.setup->isVisible());
  EXPECT_EQ(Misfits(w.rpl.get()), std::vector<std::string>{});  // sbLess in sbMore's place
  EXPECT_TRUE(w.setup->lbStop->text().contains("11:59:59")) << w.setup->lbStop->text().toStdString();
  EXPECT_TRUE(w.setup->lbStart->text().contains("10:00:00 AM")) << w.setup->lbStart->text().toStdString();
  EXPECT_TRUE(w.setup->udStart->text().isEmpty());
  EXPECT_TRUE(w.setup->udStop->text().isEmpty());
  EXPECT_EQ(Misfits(w.setup.get()), std::vector<std::string>{});
}

TEST(ReplayWindow, ShowsInsideTheMapsRightEdgeClearOfTheSidePanel) {
  ReplayWindows w;
  w.form->show();
  ASSERT_LT(w.form->imgMap->width() + 50, w.form->width());  // a side panel stands beside the map
  w.rpl->show();
  const QRect map(w.form->imgMap->mapToGlobal(QPoint(0, 0)), w.form->imgMap->size());
  const QRect own = w.rpl->frameGeometry();
  EXPECT_EQ(own.right(), map.right() - 5);
  EXPECT_EQ(own.top(), map.top() + 40);
}

// Where a window sits for the user: its frame on the screen.
struct Places {
  QRect replay, setup;
  bool operator==(const Places&) const = default;
};

TEST(ReplayWindow, EveryShowPlacesItOnTheMapAndItsSetupDialogJustBelowIt) {
  ReplayWindows w;
  w.form->show();
  std::vector<Places> shows;
  for (int show = 0; show < 3; ++show) {
    SCOPED_TRACE("show " + std::to_string(show + 1));
    w.rpl->show();
    QTest::mouseClick(w.rpl->sbMore, Qt::LeftButton);
    ASSERT_TRUE(w.setup->isVisible());
    const Places p{w.rpl->frameGeometry(), w.setup->frameGeometry()};
    const QRect map(w.form->imgMap->mapToGlobal(QPoint(0, 0)), w.form->imgMap->size());
    EXPECT_EQ(p.replay.top(), map.top() + 40);
    EXPECT_EQ(p.replay.right(), map.right() - 5);
    EXPECT_EQ(p.setup.left(), p.replay.left());
    EXPECT_EQ(p.setup.top(), p.replay.bottom() + 1 + 5);
    shows.push_back(p);
    // Closed once by its own button, then by closing the replay window.
    if (show == 1) QTest::mouseClick(w.rpl->sbLess, Qt::LeftButton);
    w.rpl->close();
    EXPECT_FALSE(w.setup->isVisible());
  }
  EXPECT_EQ(shows[1], shows[0]);
  EXPECT_EQ(shows[2], shows[0]);
}

// The set-up dialog stays below the replay window where it fits in the work area, and is moved in (up
// first) where the work area's edge would cut it; down, where the replay window was dragged up past the
// area's top. Work areas of a 1024x768 screen with panels.
TEST(ReplayWindow, ItsSetupDialogStaysBelowItWhereItFitsAndElseIsMovedIntoTheWorkArea) {
  const QRect work(40, 0, 984, 740);        // a panel of 40 at the left and one of 28 at the bottom
  const QRect topPanel(0, 30, 1024, 738);   // a panel of 30 across the top
  // Panels that leave less height than the dialog's own, which is fixed: it is taller than this area.
  const QRect shortArea(0, 30, 1024, 100);
  ReplayWindows w;
  w.form->show();
  // The frames' sizes, as this platform frames the two windows.
  w.rpl->show();
  w.setup->show();
  const int replayHeight = w.rpl->frameGeometry().height();
  const int lowest = work.bottom() + 1 - w.setup->frameGeometry().height();  // its bottom on the work area's
  const int rightmost = work.right() + 1 - w.setup->frameGeometry().width();
  ASSERT_GT(w.setup->frameGeometry().height(), shortArea.height());
  w.rpl->close();
  struct Case {
    const char* what;
    QRect work;
    QPoint replay, setup;  // the frames' top-left corners
  } cases[] = {
      {"room below", work, {300, 200}, {300, 200 + replayHeight + 5}},
      {"its bottom on the work area's", work, {300, lowest - replayHeight - 5}, {300, lowest}},
      {"one row short", work, {300, lowest - replayHeight - 4}, {300, lowest}},
      {"near the bottom", work, {300, 700}, {300, lowest}},
      {"past the right edge", work, {900, 200}, {rightmost, 200 + replayHeight + 5}},
      {"under the left panel", work, {0, 200}, {work.left(), 200 + replayHeight + 5}},
      {"near the bottom right corner", work, {1000, 730}, {rightmost, lowest}},
      // The replay window dragged up until the place below it lies under a top panel, or off the screen.
      {"below it under the top panel", topPanel, {300, 20 - replayHeight - 5}, {300, topPanel.top()}},
      {"one row under the top panel", topPanel, {300, topPanel.top() - replayHeight - 6}, {300, topPanel.top()}},
      {"dragged above the work area", topPanel, {300, -replayHeight - 200}, {300, topPanel.top()}},
      {"dragged above the screen", work, {300, -replayHeight - 200}, {300, work.top()}},
      // Taller than the work area: its caption stays at the area's top, whatever the replay window's place.
      {"taller than the work area, below", shortArea, {300, 100}, {300, shortArea.top()}},
      {"taller than the work area, above", shortArea, {300, -replayHeight - 200}, {300, shortArea.top()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.setup->WorkAreaHook = [area = c.work] { return area; };
    w.rpl->show();
    w.rpl->move(c.replay);  // where the user moved it (a window's move places its frame)
    ASSERT_EQ(w.rpl->frameGeometry().topLeft(), c.replay);
    QTest::mouseClick(w.rpl->sbMore, Qt::LeftButton);
    ASSERT_TRUE(w.setup->isVisible());
    const QRect at = w.setup->frameGeometry();
    EXPECT_EQ(at.topLeft(), c.setup) << "the dialog's frame at " << at.x() << "," << at.y() << ", wanted at "
                                     << c.setup.x() << "," << c.setup.y();
    if (at.height() <= c.work.height()) {
      EXPECT_TRUE(c.work.contains(at)) << "the dialog leaves the work area";
    } else {
      EXPECT_TRUE(c.work.contains(at.topLeft())) << "the dialog's caption leaves the work area";
    }
    w.rpl->close();
  }
}

TEST(ReplayWindow, ItsButtonsShowHintsOnlyWhileTheMainWindowsHintsAreOn) {
  ReplayWindows w;
  w.form->show();
  w.rpl->show();
  QAction* enable = w.form->findChild<QAction*>("Enablehints1");
  ASSERT_NE(enable, nullptr);
  EXPECT_EQ(w.rpl->sbPlay->toolTip(), "Play");
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on ? "hints on" : "hints off");
    if (on != enable->isChecked()) enable->trigger();
    for (QToolButton* b : {w.rpl->sbPlay, w.rpl->sbMore, w.rpl->sbStrikeSnd, w.rpl->sbGfx}) {
      EXPECT_EQ(zvtest::HintShows(b), on) << b->objectName().toStdString();
    }
  }
  QToolTip::hideText();
}

// Today's archive for the loops: a strike every ten seconds from 14:00 to the clock's 15:00.
void WriteToday(ReplayWindows& w) {
  std::vector<StrikeRecord> today;
  for (uint32_t t = 50400; t < 54000; t += 10) today.push_back(ArchiveRecord(t, 40, 90.0));
  zvtest::WriteFileBytes(w.form->ArchivePath(), ArchiveBytes(today));
}

TEST(ReplaySetup, LoopButtonsAreOneGroupAndEachSpanComesBackAfterTheLoopsEnd) {
  ReplayWindows w;
  WriteToday(w);
  w.rpl->show();
  QTest::mouseClick(w.rpl->sbMore, Qt::LeftButton);
  ASSERT_TRUE(w.setup->isVisible());
  ReplayEngine& e = w.rpl->Engine();
  // At most one down: each press releases the other.
  for (QToolButton* b : {w.setup->sbLoop60, w.setup->sbLoop30, w.setup->sbLoop60}) {
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE((b == w.setup->sbLoop30 ? w.setup->sbLoop60 : w.setup->sbLoop30)->isChecked());
  }
  struct Case {
    QToolButton* button;
    QToolButton* other;
    uint32_t span, code;
  };
  for (const Case& c : {Case{w.setup->sbLoop30, w.setup->sbLoop60, 1800, 0},
                        Case{w.setup->sbLoop60, w.setup->sbLoop30, 3600, 1},
                        Case{w.setup->sbLoop30, w.setup->sbLoop60, 1800, 0}}) {
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_TRUE(c.button->isChecked()) << c.span;
    EXPECT_FALSE(c.other->isChecked()) << c.span;  // at most one down
    EXPECT_EQ(w.form->CFG.ReplayLoopSpan, c.code);
    EXPECT_TRUE(w.form->CFG.ReplayLoop);
    EXPECT_EQ(e.ReplayStopTime, 54000u);
    EXPECT_EQ(e.ReplayStartTime, 54000u - c.span);
    // Played to its end, the loop starts again over the same span, 52 ticks later.
    for (int i = 0; i < 10; ++i) e.SetSpeed(+1);
    QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
    EXPECT_FALSE(w.setup->isVisible());
    int ticks = 0;
    while (!e.ReplayLoopPending && ticks < 1000) {
      w.rpl->TmrTimer();
      ++ticks;
    }
    ASSERT_TRUE(e.ReplayLoopPending) << c.span;
    e.ReplayStartTime = 0;  // the restart must set it again
    for (int i = 0; i < 52; ++i) w.rpl->TmrTimer();
    EXPECT_FALSE(e.ReplayLoopPending);
    EXPECT_FALSE(e.ReplayStopped);
    EXPECT_EQ(e.ReplayStartTime, 54000u - c.span) << c.span;
    EXPECT_EQ(e.VirtualClock, 54000u - c.span) << c.span;
    QTest::mouseClick(w.rpl->sbStop, Qt::LeftButton);
    QTest::mouseClick(w.rpl->sbMore, Qt::LeftButton);
    ASSERT_TRUE(w.setup->isVisible());
    // Each show of the dialog releases both.
    EXPECT_FALSE(w.setup->sbLoop30->isChecked());
    EXPECT_FALSE(w.setup->sbLoop60->isChecked());
  }
}

TEST(ActivityGraph, AHeaderWithoutAWholeRecordIsAnEmptyDayAndAShorterFileAReadError) {
  ReplayWindows w;
  w.graph->show();
  struct Case {
    const char* name;
    std::string bytes;
    bool error;
  };
  for (const Case& c : {Case{"header.zrv", ArchiveBytes({}) + std::string(63, '\0'), false},
                        Case{"short.zrv", ArchiveBytes({}).substr(0, 531), true}}) {
    w.graph->picture.fill(Qt::black);
    const size_t before = w.Log().size();
    w.graph->BuildArchiveGraph(w.Write(c.name, c.bytes), false);
    const std::vector<std::string> all = w.Log();
    const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_TRUE(w.rpl->Engine().ReplayArchiveError == c.error) << c.name;
    const std::vector<std::string> wanted = {"record is null...", "exit due to eof ..."};
    EXPECT_EQ(zvtest::InOrder(log, wanted), !c.error) << c.name;
    EXPECT_EQ(zvtest::InOrder(log, {"RPLOpenDlg/Archive error"}), c.error) << c.name;
    const QImage& p = w.graph->picture;
    // Axes on a gray ground for the empty day; plain gray for the read error.
    EXPECT_EQ(p.pixel(5, p.height() / 2) & 0xFFFFFF, c.error ? 0x808080u : 0xC0C0C0u) << c.name;
    EXPECT_EQ(p.pixel(100, 20) & 0xFFFFFF, 0x808080u) << c.name;
    EXPECT_EQ(w.graph->lbEvent1->text().toStdString(), "") << c.name;
  }
}

TEST(ReplayWindow, AReopenShowsTheEmptiedRateGraphAtOnce) {
  ReplayWindows w;
  w.rpl->show();
  const std::string path = w.Write("20260601.zrv", ArchiveBytes(Storm()));
  w.Open(path);
  ReplayEngine& e = w.rpl->Engine();
  ASSERT_TRUE(e.ReplayGraph);
  auto grab = [&] {
    QImage img(w.form->width(), w.form->height(), QImage::Format_RGB32);
    img.fill(Qt::black);
    Canvas c(img);
    e.ReplayGraph->PaintBitmap()->CopyTo(c, 0, 0);
    return img;
  };
  const QImage empty = grab();
  QTest::mouseClick(w.rpl->sbPlay, Qt::LeftButton);
  for (int i = 0; i < 300; ++i) w.rpl->TmrTimer();
  QTest::mouseClick(w.rpl->sbStop, Qt::LeftButton);
  ASSERT_NE(grab(), empty);  // the storm's curve
  w.Open(path);
  EXPECT_EQ(e.ReplayGraph->Value20(ZV24Graph::kAll, ZV24Graph::BucketIndex(e.VirtualClock, 20, ZV24Graph::kBuckets20)), 0);
  EXPECT_EQ(grab(), empty);
}

TEST(ReplayWindow, ItsEndIsLoggedBeforeTheProgramsLastLine) {
  ReplayWindows w;
  w.rpl->show();
  w.Open(w.Write("20260601.zrv", ArchiveBytes(Storm())));
  w.rpl->FormDestroy();
  w.form->FormDestroy();
  const auto log = w.Log();
  EXPECT_TRUE(zvtest::InOrder(log, {"RPL Destructor", "RPL/RPLUninitialize invoked", "RPL DESTROY/SC instance memory released",
                                    "RPL/Clean exit", "Shutdown routine complete, terminating."}));
  EXPECT_EQ(log.back(), "Shutdown routine complete, terminating.");
  EXPECT_FALSE(w.form->Replaying);
}

}  // namespace
