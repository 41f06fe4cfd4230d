// Every form of the program and of the map utility, shown with its usual content: each visible caption
// fits its widget and no two visible sibling widgets lie over each other.
#include <QApplication>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/zv24_graph.h"
#include "display/canvas.h"
#include "display/form_set.h"
#include "display/map_image.h"
#include "display/maps_form.h"
#include "display/other_forms.h"
#include "display/trac_report_form.h"
#include "display/vector_config_form.h"
#include "display/zv24_graph_painter.h"
#include "maputil/map_forms.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_engine.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"
#include "setup/about_form.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "setup/splash_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"
#include "tests/display/map_form_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/grid_cell_fit.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/text_shows_whole.h"
#include "tests/support/vector_map_bytes.h"
#include "tests/support/widget_fit.h"

namespace {

using zvtest::FitFaults;
using zvtest::ShowsWhole;

// The main window first, so that it outlives the other forms.
struct MainWindowPart {
  std::filesystem::path home = zvtest::MakeTempDir("textfit");
  FakeClock clock{LocalTime{2026, 7, 4, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  std::unique_ptr<zvtest::ScriptedForm> form;
  FormSet forms;
};

// The started program with all its forms, made as the program entry makes them.
struct Program : MainWindowPart, OtherForms {
  Program() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    form = std::make_unique<zvtest::ScriptedForm>(clock, registry);
    forms.Form1 = form.get();
    form->Forms = &forms;
    form->StartUp();
    // The usual desktop: a 1280 x 1024 screen.
    form->getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
    form->LayoutMainWindow(false, false);
    Create(forms, *form);
    form->show();
  }
  ~Program() {
    rpl.reset();
    form->FormDestroy();
    form->Forms = nullptr;
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    zvtest::WriteFileBytes(home / name, bytes);
    return (home / name).string();
  }

  // A day of storms with the counters of a busy day, opened in the replay window.
  std::string OpenArchive() {
    std::vector<StrikeRecord> records;
    for (uint32_t t = 3600; t < 86000; t += 97) records.push_back(zvtest::ArchiveRecord(t, 40 + t % 300, t % 360, t % 4, 1));
    ArchiveCounters counters{};
    counters.CumStrikes = 299000;
    counters.CumNoises = 128000;
    counters.CumCGP = 99000;
    counters.CumCGN = 88000;
    counters.CumICP = 77000;
    counters.CumICN = 66000;
    const std::string path = Write("20260704.zrv", zvtest::ArchiveBytes(records, counters));
    rpl->ChooseArchiveHook = [this, path] {
      rpl->PreviewArchive(path);
      return path;
    };
    rpl->show();
    QTest::mouseClick(rpl->sbStrikeSnd, Qt::LeftButton);
    return path;
  }

  // Confirmed storm cells with the longest texts a row shows.
  void StormCells(int count) {
    for (int i = 0; i < count; ++i) {
      StormCell& c = form->Tracker->Cells[static_cast<size_t>(i)];
      c.Active = 1;
      c.Tentative = 0;
      c.IdentLetter = 'A' + i % 26;
      c.IdentNumber = 100 + i;
      c.Distance = 300 + i;
      c.Bearing = 359.9;
      c.CurrentRate = 10 * i;
      c.PeakRate = 999;
      c.DetectTime = 13 * 3600 + 1800;
      c.LastStrikeTime = 14 * 3600 + 1800;
      c.ClassCounts[0] = 1234;
      c.ClassCounts[1] = 5678;
      c.ClassCounts[2] = 9012;
      c.ClassCounts[3] = 3456;
      c.Trend = 1 + i % 3;
    }
  }
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Figures drawn right-aligned at the frame's column edges: each must start inside the frame, right of
// the column before it.
std::vector<std::string> FigureRowFaults(const FigureRowFrame& frame, int32_t points, const QString (&figures)[3],
                                         const std::string& where, bool bold = false) {
  std::vector<std::string> faults;
  QImage scratch(8, 8, QImage::Format_RGB32);
  Canvas c(scratch);
  c.font = CanvasFont{QStringLiteral("Verdana"), points, 0xFFFFFF, bold};
  int32_t left = 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t start = frame.edges[i] - c.TextExtent(figures[i]).width();
    if (start < left)
      faults.push_back(where + " \"" + figures[i].toStdString() + "\" starts at " + std::to_string(start) +
                       ", left of " + std::to_string(left));
    left = frame.edges[i];
  }
  return faults;
}

// The distribution block painted by `render` into a black bitmap 40 px larger than its own, as the
// window would get it.
QImage PaintedLarger(TForm1& form, const std::function<void()>& render) {
  DistributionBlock& d = form.Frames.distribution;
  const QSize own = d.bitmap.size();
  d.bitmap = QImage(own + QSize(40, 40), QImage::Format_RGB32);
  d.bitmap.fill(Qt::black);
  render();
  QImage drawn = d.bitmap;
  d.bitmap = QImage(own, QImage::Format_RGB32);
  d.bitmap.fill(Qt::black);
  return drawn;
}

// The painted side frames at their widest figures: the class table's texts inside its bitmap, its
// percents and counts clear of each other and of the signs, outlines and bars; the serial detector's
// GPS data inside the same bitmap; the rates and totals inside their columns.
std::vector<std::string> PaintedFrameFaults(TForm1& form, const std::string& where) {
  std::vector<std::string> faults;
  auto add = [&](const std::string& what, const std::string& fault) {
    if (!fault.empty()) faults.push_back(where + " " + what + ": " + fault);
  };
  const QSize own = form.Frames.distribution.bitmap.size();
  // One strike of a class shows 100% beside 0%; a busy day's counts have six figures.
  auto widest = [&](bool percents, bool counts) {
    for (int cls = 0; cls < 4; ++cls) {
      form.ClassDistribution[cls] = ClassShare{190000, 100.0};
      form.ClassDistributionText[cls].percent = percents ? "100%" : "";
      form.ClassDistributionText[cls].count = counts ? "190000" : "";
    }
  };
  auto table = [&](bool percents, bool counts) {
    return PaintedLarger(form, [&] {
      widest(percents, counts);
      form.StatFrameRender();
    });
  };
  const QImage all = table(true, true);
  add("class table", zvtest::InkBeyond(all, own));
  add("class table percents", zvtest::InkTouching(all, table(false, true)));
  add("class table counts", zvtest::InkTouching(all, table(true, false)));
  form.CFG.DetectorType = 2;
  form.GpsHeading = 359.0f;
  form.GpsSpeed = 999.0f;
  form.GpsAltitude = 9999.0f;
  form.GpsSatellites = 12;
  form.TripDistance = 999.9;  // nautical miles: "1851.9 km"
  add("GPS data", zvtest::InkBeyond(PaintedLarger(form, [&] { form.GpsFrameRender(); }), own));
  form.CFG.DetectorType = 0;
  widest(true, true);
  form.StatFrameRender();
  const QString rates[3] = {"999", "999", "999"};
  faults = Joined(faults, FigureRowFaults(form.Frames.counters, form.CountersFontSize, rates, where + " rates", true));
  const QString totals[3] = {"190000", "190000", "190000"};
  return Joined(faults, FigureRowFaults(form.Frames.totals, form.TotalsFontSize, totals, where + " totals"));
}

// The strike-rate graph painted as the window places it, at its graph area in its label size: the title,
// the span caption, the time unit, the first and last time labels and the rate labels of an empty graph
// each show whole in the picture.
std::vector<std::string> PaintedGraphFaults(TForm1& form, const std::string& where) {
  ZV24Graph graph(form.clock, "TextFit", nullptr, form.SRGTimeRange, true, form.CreateGraphBitmap());
  const FrameRect& r = form.GraphRect;
  graph.ResizeBitmap(form.LabelFontSize, ZV24Graph::GeometryAt(r.left, r.top, r.width, r.height));
  ZV24GraphSettings s = form.GraphSettingsCopy();
  s.SRG2TCol = 0x00A000;  // time labels and unit, apart from the white caption
  s.SRG2VCol = 0x0000A0;  // rate labels
  graph.SetSettings(s);
  graph.SetClock(43200);
  graph.PaintGraph();
  const QImage picture = static_cast<GraphBitmap*>(graph.PaintBitmap())->Snapshot();
  const int32_t points = graph.GraphFontSize;
  const CanvasFont title{QStringLiteral("Verdana"), points, 0xC0C0C0};
  const CanvasFont time{QStringLiteral("Tahoma"), points, s.SRG2TCol};
  const CanvasFont rate{QStringLiteral("Tahoma"), points, s.SRG2VCol};
  const std::pair<CanvasFont, QString> texts[] = {
      {title, QString::fromStdString(graph.GraphTitle)},
      {CanvasFont{title.name, points, 0xFFFFFF}, QString::fromStdString(graph.SpanCaption())},
      {time, QStringLiteral("min")},
      {time, QString::number(static_cast<int>(graph.SpanValue.load()))},
      {time, QStringLiteral("0")},
      {rate, QStringLiteral("30")},
      {rate, QStringLiteral("20")},
      {rate, QStringLiteral("10")}};
  std::vector<std::string> faults;
  for (const auto& [font, text] : texts) {
    if (!ShowsWhole(picture, font, text))
      faults.push_back(where + " trend graph " + std::to_string(picture.width()) + " x " +
                       std::to_string(picture.height()) + ": \"" + text.toStdString() + "\" not whole");
  }
  return faults;
}

// The strike legend with its age colours in each corner of the map: its frame whole, and its heading
// whole inside it with a clear pixel to the frame.
std::vector<std::string> LegendFaults(TForm1& form, const std::string& where) {
  form.CFG.StrikeLegend = 1;
  form.CFG.HistoryColoursEnabled = 1;
  form.DrawStrikeAgeLegend();
  const int w = form.StrikeLegendBitmap.width(), h = form.StrikeLegendBitmap.height();
  const CanvasFont heading{QStringLiteral("Tahoma"), 7, 0xC0C0C0};
  std::vector<std::string> faults;
  for (const char corner : {'0', '1', '2', '3'}) {
    form.CFG.LegendCorner() = corner;
    form.DrawMapOverlay(form.MapRangeKm());
    const QImage& map = form.imgMap->picture;
    const int x = corner == '1' || corner == '3' ? map.width() - w - 2 : 2;
    const int y = corner == '2' || corner == '3' ? map.height() - h - 2 : 2;
    const QImage legend = map.copy(x, y, w, h);
    const std::string at =
        where + " legend in corner " + corner + " of the " + std::to_string(map.width()) + " px map";
    auto gap = [&](int px, int py) { return ColourOfRgb(legend.pixel(px, py)) != 0x808080u ? 1 : 0; };
    int gaps = 0;
    for (int i = 1; i <= w - 2; ++i) gaps += gap(i, 1) + gap(i, h - 2);
    for (int j = 1; j <= h - 2; ++j) gaps += gap(1, j) + gap(w - 2, j);
    if (gaps > 0) faults.push_back(at + ": " + std::to_string(gaps) + " pixels of its frame missing");
    if (!ShowsWhole(legend.copy(3, 3, w - 6, h - 6), heading, QStringLiteral("Strike age color codes")))
      faults.push_back(at + ": the heading is not whole inside the frame");
  }
  return faults;
}

// The main window laid out for a screen, with the font sizes of its size class and its side panel filled,
// its trend graph painted and the legend on its map.
std::vector<std::string> MainWindowFaults(Program& p, const ScreenInfo& screen) {
  p.form->CountersFontSize = 20;  // the frames' base size, which every adaptation starts from
  p.form->FontsizeAdapter(screen);
  p.form->LayoutMainWindow(false, false);
  p.form->UpdateStatusPanel();
  p.form->UpdateClockLabel(p.form->DateTimeText());
  const std::string where = "main window " + std::to_string(p.form->GuiWidth) + " x " +
                            std::to_string(p.form->GuiHeight) + " mode " +
                            std::to_string(p.form->EffectiveScreenMode);
  std::vector<std::string> faults =
      Joined(FitFaults(p.form.get(), where), PaintedFrameFaults(*p.form, where));
  faults = Joined(faults, PaintedGraphFaults(*p.form, where));
  return Joined(faults, LegendFaults(*p.form, where));
}

// Every layout the main window takes on a screen, one for each screen mode.
std::vector<std::string> EveryModeFaults(Program& p, const ScreenInfo& screen) {
  std::vector<std::string> faults;
  for (int32_t mode : {-1, 0, 1, 2}) {
    p.form->CFG.STATIC_SCREENMODE = mode;
    faults = Joined(faults, MainWindowFaults(p, screen));
  }
  return faults;
}

// Each form a case of its own, and the main window's layouts one case for each screen: every case lays
// out a fresh program.
struct FormCase {
  std::string name;  // the case's name in the test's name
  std::function<std::vector<std::string>(Program&)> faults;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

// The usual screens, each with and without a panel of 30 px, with and without a window manager's frame
// (1 px borders, a 20 px caption and a 5 px foot); and work areas tall for their width, where the side
// column is the narrowest of its class.
std::vector<FormCase> MainWindowCases() {
  std::vector<FormCase> cases;
  auto add = [&](const std::string& name, const ScreenInfo& screen) {
    cases.push_back({"MainWindow" + name, [screen](Program& p) { return EveryModeFaults(p, screen); }});
  };
  for (const QSize desk : {QSize(800, 600), QSize(1024, 600), QSize(1024, 768), QSize(1280, 800), QSize(1366, 768),
                           QSize(1920, 1080), QSize(1280, 1024)}) {
    for (int panel : {0, 30}) {
      for (const QSize frame : {QSize(0, 0), QSize(2, 25)}) {
        add(std::to_string(desk.width()) + "x" + std::to_string(desk.height()) + "Panel" + std::to_string(panel) +
                (frame.isNull() ? "" : "Framed"),
            ScreenInfo{desk.width(), desk.height(), desk.width() - frame.width(),
                       desk.height() - panel - frame.height(), 60, 0, frame.width()});
      }
    }
  }
  for (const QSize tall : {QSize(640, 1024), QSize(1024, 1200), QSize(1152, 1400)}) {
    add("OnTallWorkArea" + std::to_string(tall.width()) + "x" + std::to_string(tall.height()),
        ScreenInfo{tall.width(), tall.height(), tall.width(), tall.height(), 60, 0, 0});
  }
  return cases;
}

const FormCase kForms[] = {
    {"ConfigurationDialog",
     [](Program& p) {
       std::vector<std::string> faults;
       p.config->ShowPage(TfrmConfig::tsOverlayPage);
       for (int page = 0; page < TfrmConfig::kPageCount; ++page) {
         if (page == TfrmConfig::tsDensityPage) continue;
         p.config->ShowPage(page);
         faults = Joined(faults, FitFaults(p.config.get(), p.config->pcConfig->tabText(page).toStdString()));
       }
       p.config->close();
       return faults;
     }},
    {"AboutBox",
     [](Program& p) {
       p.about->show();
       EXPECT_EQ(p.about->size(), QSize(250, 154));
       return FitFaults(p.about.get(), "about box");
     }},
    {"UpgradeForm",
     [](Program& p) {
       p.upgrade->show();
       EXPECT_EQ(p.upgrade->size(), QSize(656, 483));
       return FitFaults(p.upgrade.get(), "upgrade");
     }},
    {"Splash",
     [](Program& p) {
       auto* splash = new TfrmSplash(p.home, nullptr);  // frees itself when closed
       splash->show();
       auto faults = FitFaults(splash, "splash");
       splash->close();
       return faults;
     }},
    {"StartDelay",
     [](Program& p) {
       p.form->DelayStart = 300;
       p.startDelay->show();
       EXPECT_EQ(p.startDelay->size(), QSize(155, 21));
       return FitFaults(p.startDelay.get(), "start-delay");
     }},
    {"MapsForm",
     [](Program& p) {
       p.form->CFG.DistanceUnits = 2;
       p.maps->show();
       auto faults = FitFaults(p.maps.get(), "maps");
       p.form->CFG.DistanceUnits = 0;
       return faults;
     }},
    {"VectorMapConfiguration",
     [](Program& p) {
       p.form->files.push_back(p.Write("area.cvm", zvtest::GoodCvm()));
       p.form->SelectMap(-2);
       EXPECT_TRUE(p.form->VectorMapLoaded);
       p.form->CFG.VectorOffsetX = -95.99;
       p.form->CFG.VectorOffsetY = -95.99;
       p.vconfig->show();
       return FitFaults(p.vconfig.get(), "vector map configuration");
     }},
    {"StormCellReport",
     [](Program& p) {
       p.StormCells(12);
       p.form->TRACReport2Click();
       EXPECT_EQ(p.trac->size(), QSize(518, 303));
       return Joined(FitFaults(p.trac.get(), "report"), zvtest::GridCellFaults(p.trac->sgReport, "report"));
     }},
    {"StormCellReportIn12HourLocaleFocusMovedDownByKeys",
     [](Program& p) {
       zvtest::ScopedLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
       p.StormCells(12);
       p.form->TRACReport2Click();
       QApplication::processEvents();
       for (int i = 0; i < 9; ++i) QTest::keyClick(p.trac->sgReport, Qt::Key_Down);
       EXPECT_EQ(p.trac->sgReport->currentRow(), 9);
       return Joined(FitFaults(p.trac.get(), "report"), zvtest::GridCellFaults(p.trac->sgReport, "report"));
     }},
    {"KernelEditor",
     [](Program& p) {
       p.rcm->show();
       p.kernelInfo->show();
       return Joined(FitFaults(p.rcm.get(), "kernel editor"), FitFaults(p.kernelInfo.get(), "kernel info"));
     }},
    {"ReplayWindow",
     [](Program& p) {
       p.OpenArchive();
       std::vector<std::string> faults;
       auto check = [&] {
         EXPECT_EQ(p.rpl->size(), QSize(194, 31));
         faults = Joined(faults, FitFaults(p.rpl.get(), p.rpl->lbRPLSpeed->text().toStdString()));
       };
       check();
       for (int i = 0; i < 12; ++i) {
         QTest::mouseClick(p.rpl->sbIncSpeed, Qt::LeftButton);
         check();
       }
       EXPECT_EQ(p.rpl->lbRPLSpeed->text(), "Speed 1024x");
       // A busy day's total, in the replay window and in the main window's totals.
       ReplayEngine& e = p.rpl->Engine();
       e.ReplayStatistics[0] = 190000;
       e.ReplayStatistics[1] = 19000;
       e.ReplayStatistics[2] = 190000;
       p.form->TotalsRender();
       check();
       const QString totals[3] = {"190000", "19000", "190000"};
       faults = Joined(faults, FigureRowFaults(p.form->Frames.totals, p.form->TotalsFontSize, totals, "totals"));
       return faults;
     }},
    {"ReplaySetUp",
     [](Program& p) {
       p.OpenArchive();
       p.replaySetup->show();
       return FitFaults(p.replaySetup.get(), "replay set-up");
     }},
    {"ActivityGraph",
     [](Program& p) {
       const std::string path = p.OpenArchive();
       p.graph->show();
       p.graph->BuildArchiveGraph(path, false);
       EXPECT_EQ(p.graph->size(), QSize(250, 162));
       return FitFaults(p.graph.get(), "activity graph");
     }},
    {"Zrvmap",
     [](Program&) {
       MapDialogs none;
       none.openFile = none.saveFile = [](QWidget*) { return QString(); };
       none.showError = [](QWidget*, const QString&) {};
       TfrmMain main(none);
       main.show();
       main.About1Click();
       auto faults = FitFaults(&main, "zrvmap");
       if (main.frmAbout2) faults = Joined(faults, FitFaults(main.frmAbout2, "zrvmap about"));
       return faults;
     }},
};

std::vector<FormCase> AllCases() {
  std::vector<FormCase> cases = MainWindowCases();
  cases.insert(cases.end(), std::begin(kForms), std::end(kForms));
  return cases;
}

class FormTextFit : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTextFit, EveryCaptionFitsAndNoSiblingsOverlap) {
  Program program;
  std::string list;
  for (const std::string& fault : GetParam().faults(program)) list += "\n  " + fault;
  EXPECT_TRUE(list.empty()) << GetParam().name << ":" << list;
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTextFit, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

}  // namespace
