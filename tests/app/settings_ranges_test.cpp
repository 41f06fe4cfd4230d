// Settings out of their ranges, as a damaged or hand-edited settings file holds them: the real program
// runs with strikes and storm cells arriving and saves the held values; the real window draws a sane map.
#include <gtest/gtest.h>

#include <csignal>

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
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  const std::filesystem::path settings = dirs.config / "Mirevant" / "ZarvaneVesk.reg";
  std::filesystem::create_directories(settings.parent_path());
  zvtest::WriteFileBytes(settings, std::string(kSettingsHeader) + "\"COM1\"=\"" + detector.Path() + "\"\n" +
                                       kScale1e10 + "\"AutoZoomType\"=dword:00000001\n");

  const std::filesystem::path errors = dirs.root / "stderr.txt";
  pid_t pid = Start(dirs, {"-debug"}, errors.string());
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  // Enough strikes from one place for the tracker to confirm a cell, which each pass then draws.
  constexpr int kStrikes = 30;
  for (int i = 0; i < kStrikes; ++i) {
    detector.Send("$WIMLI,1,60,45.00\r\n");
    usleep(50000);
    detector.Received(0);
  }
  for (int waited = 0; waited < 20000 && ArchivedRecords(dirs.Home()) < kStrikes; waited += 100)
    usleep(100000);
  usleep(2000000);  // a few more passes over the confirmed cell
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

}  // namespace
