// Settings out of their ranges, as a damaged or hand-edited settings file holds them: the real program
// runs with strikes and storm cells arriving and saves the held values; the real window draws a sane map.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "archive/archive_file.h"
#include "core/config_file.h"
#include "tests/app/program_runner.h"
#include "tests/display/map_form_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace zvtest::program;

const char* const kSettingsHeader =
    "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]\n";
// 1e10 and 1.5 as the 8 little-endian bytes of a float setting.
const char* const kScale1e10 = "\"PlotScale\"=hex:00,00,00,20,5f,a0,02,42\n";
const char* const kScale1p5 = "\"PlotScale\"=hex:00,00,00,00,00,00,f8,3f";

int64_t ArchivedRecords(const std::filesystem::path& home) {
  int64_t records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    if (entry.path().extension() != ".zrv") continue;
    const auto size = static_cast<int64_t>(entry.file_size());
    if (size > kArchiveRecordsOffset) records += (size - kArchiveRecordsOffset) / kArchiveRecordSize;
  }
  return records;
}

// A scale of 1e10 with the distant AutoRange reference took the storm-cell pass past the int range.
TEST(SettingsRanges, ProgramWithAHugePlotScaleTracksItsCellsAndSavesTheScaleHeld) {
  UserDirs dirs;
  zvtest::PseudoTerminal detector;  // the serial detector
  std::filesystem::create_directories(dirs.Home());
  ConfigRecord cfg = SerialDetectorConfig(dirs.Home());
  cfg.PlotStormTargets = 1;
  // The severe-cell alarm (silent: no sound is loaded) tells that a pass over the confirmed cell has run;
  // the first may come a pause after the start.
  cfg.CellAlarmArmed = 1;
  cfg.CellAlarmLevel = 10;
  cfg.AlarmPause = 10;
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  const std::filesystem::path settings = dirs.config / "Mirevant" / "ZarvaneVesk.reg";
  std::filesystem::create_directories(settings.parent_path());
  zvtest::WriteFileBytes(settings, std::string(kSettingsHeader) + "\"COM1\"=\"" + detector.Path() + "\"\n" +
                                       kScale1e10 + "\"AutoZoomType\"=dword:00000001\n");

  const std::filesystem::path errors = dirs.root / "stderr.txt";
  pid_t pid = Start(dirs, {"-debug"}, errors.string());
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  // Enough strikes from one place for the tracker to confirm a cell, which each pass then draws; each
  // sent once the one before is stored.
  constexpr int kStrikes = 30;
  for (int i = 1; i <= kStrikes; ++i) {
    detector.Send("$WIMLI,1,60,45.00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return ArchivedRecords(dirs.Home()) >= i; }, kStartBoundMs)) << "strike " << i;
    detector.Received(0);
  }
  EXPECT_TRUE(WaitForLogLine(dirs, "CSALARM!!!", kStartBoundMs)) << "no pass over a confirmed cell";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 0);

  EXPECT_EQ(zvtest::ReadFileBytes(errors).find("runtime error"), std::string::npos)
      << zvtest::ReadFileBytes(errors);
  EXPECT_EQ(ArchivedRecords(dirs.Home()), kStrikes);
  const std::string saved = zvtest::ReadFileBytes(settings);
  EXPECT_NE(saved.find(kScale1p5), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"AutoZoomType\"=dword:00000001"), std::string::npos);
}

// The real window over the same settings file: the cell's target sits where a scale of 1.5 puts it.
class SettingsRangesOnTheMap : public zvtest::MapFormTest {};

TEST_F(SettingsRangesOnTheMap, HugePlotScaleDrawsTheCellAtTheHighestScale) {
  zvtest::WriteFileBytes(dir / "zv.reg",
                         std::string(kSettingsHeader) + kScale1e10 +
                             "\"AutoZoomType\"=dword:00000001\n\"AutoZoomMax\"=dword:00001388\n");
  registry.Reload();
  form.LoadRegistrySettings();
  ASSERT_EQ(form.PlotScale, 1.5);
  ASSERT_EQ(form.AutoZoomMax, 1200);
  form.CreateTracker();
  form.CFG.PlotStormTargets = 1;
  form.CFG.TracShape = 1;  // a square 30 pixels wide
  form.CFG.TracLineStyle = 0;
  form.CFG.TracColour[1] = 0x008000;  // weak
  StormCell& c = form.Tracker->Cells[0];
  c.Active = 1;
  c.Tentative = 0;
  c.Free = 0;
  c.Distance = 200.0 - form.CellDistanceOffset;  // shown at 300 km: 100 pixels east of the centre
  c.Bearing = 90;
  c.CurrentRate = 1;
  const uint32_t now = 15 * 3600;  // the fixture's clock
  c.LastStrikeTime = now;
  c.DetectTime = now - 600;
  form.ClearMapCanvas();
  form.DrawCellIdents(form.Tracker.get(), now);
  EXPECT_EQ(At(485, 400), 0x008000u) << "the target's left side";
  EXPECT_EQ(At(515, 400), 0x008000u);
  EXPECT_EQ(At(500, 400), 0u) << "not filled";
  EXPECT_EQ(form.MapRangeKm(), 1200u);
}

// Age bands read out of their ranges or out of order from the configuration file: an interval of 100
// minutes held to 40 takes the bands with it, whatever they held; bands of 0xFFFFFFFF are held each to the
// longest the dialog sets; a band ending before the one below it is raised to end with it. The legend
// shows the held bands, a strike 50 minutes old takes the colour of the band they put it in, and the save
// writes them.
TEST_F(SettingsRangesOnTheMap, AgeBandsHeldAtLoadShowInTheLegendAndTheStrikeColours) {
  struct Case {
    const char* what;
    uint32_t interval;
    uint32_t bands[6];
    uint32_t held[6];
    int strikeBand;  // of the strike 50 minutes old
  } cases[] = {
      {"interval 100", 100, {6000, 12000, 18000, 24000, 30000, 36000}, {2400, 4800, 7200, 9600, 12000, 14400}, 1},
      {"interval 100, bands of 15", 100, {900, 1800, 2700, 3600, 4500, 5400}, {2400, 4800, 7200, 9600, 12000, 14400},
       1},
      {"bands 0xFFFFFFFF", 15, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
       {2400, 4800, 7200, 9600, 12000, 14400}, 1},
      // Every strike up to 40 minutes old took the first band already: the raised bands keep that.
      {"bands out of order", 15, {2400, 240, 360, 480, 600, 720}, {2400, 2400, 2400, 2400, 2400, 2400}, 6},
  };
  const uint32_t kBandColours[7] = {0x0000C0, 0x00C000, 0xC00000, 0xC0C000, 0x00C0C0, 0xC000C0, 0x808000};
  constexpr uint32_t kOldSymbolColour = 0x4080FF;
  form.HOME_DIR = dir.string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigRecord cfg = form.CFG;
    cfg.HistoryColoursEnabled = 1;
    cfg.HistoryInterval = c.interval;
    for (int i = 0; i < 6; ++i) cfg.HistoryBandLimits[i] = c.bands[i];
    for (int i = 0; i < 7; ++i) cfg.HistoryColours[i] = kBandColours[i];
    for (int i = 4; i < 8; ++i) cfg.SymbolColour[i] = kOldSymbolColour;
    cfg.StrikePersistence = 7200;
    ASSERT_TRUE(SaveConfigFile(cfg, dir / kConfigFileName));
    ASSERT_TRUE(form.LoadConfigFile());

    // The legend's entries, each as its text alone draws it in its band's colour.
    form.DrawStrikeAgeLegend();
    const QImage& legend = form.StrikeLegendBitmap;
    ASSERT_EQ(legend.width(), 245);
    for (int k = 1; k <= 6; ++k) {
      const int x = 145 + 35 * ((k - 1) % 3), y = k <= 3 ? 17 : 30;
      const QString text = QString("+%1").arg(c.held[k - 1] / 60);
      QImage entry(legend.size(), legend.format());
      entry.fill(Qt::black);
      {
        Canvas canvas(entry);
        canvas.brush = CanvasBrush{0x000000, BrushStyle::Solid};
        canvas.font = CanvasFont{QStringLiteral("Tahoma"), 7, kBandColours[k]};
        canvas.TextOut(x, y, text);
      }
      const QRect area(x, y, std::min(35, legend.width() - 3 - x), 13);
      EXPECT_EQ(legend.copy(area), entry.copy(area)) << "entry " << k << " " << text.toStdString();
    }

    // A strike 50 minutes old, 300 km east: 100 pixels right of the centre.
    form.AllocStrikeBuffer(10);
    clock.AdvanceSeconds(-3000);
    ASSERT_TRUE(form.StoreStrike(300, 90.0, 0, 1));
    clock.AdvanceSeconds(3000);
    form.drawStrikes(true);
    int band = 0, old = 0;
    for (int y = 390; y <= 410; ++y) {
      for (int x = 490; x <= 510; ++x) {
        band += At(x, y) == kBandColours[c.strikeBand];
        old += At(x, y) == kOldSymbolColour;
      }
    }
    EXPECT_GT(band, 0);
    EXPECT_EQ(old, 0);

    ASSERT_TRUE(form.SaveConfigFile());
    ConfigRecord saved{};
    const std::string bytes = zvtest::ReadFileBytes(dir / kConfigFileName);
    ASSERT_EQ(bytes.size(), sizeof saved);
    std::memcpy(&saved, bytes.data(), sizeof saved);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(saved.HistoryBandLimits[i], c.held[i]) << i;
  }
}

}  // namespace
