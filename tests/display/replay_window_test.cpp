#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "display/form_set.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "core/sun_calc.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/test_env.h"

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

TEST(ReplayWindow, UnreadableAndEmptyArchivesSayWhyAndLoadNothing) {
  ReplayWindows w;
  w.rpl->show();
  struct Case {
    std::string name, bytes, box, label;
  };
  const std::vector<Case> cases = {
      {"bad.zrv", std::string(3000, 'q'), "Invalid file", "No archive"},
      {"short.zrv", std::string(10, 'q'), "Invalid file", "File Error"},
      {"empty.zrv", ArchiveBytes({}), "No data found in archive", "No archive"},
  };
  for (const Case& c : cases) {
    w.form->boxes.clear();
    w.Open(w.Write(c.name, c.bytes));
    ASSERT_EQ(w.form->boxes.size(), 1u) << c.name;
    EXPECT_EQ(w.form->boxes[0], c.box) << c.name;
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
  if (w.form->SunCalculator) EXPECT_EQ(w.form->SunCalculator->dstOverride, 0);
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

}  // namespace
