// The redraw of a map with no strikes and no cells is kept and copied: any change of what background and
// overlay are drawn from, made after the kept picture was built, must show at the next redraw.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>

#include "core/storm_cell.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "setup/kernel_editor_form.h"
#include "tests/support/largest_map.h"
#include "tests/support/test_env.h"

namespace {

class EmptyMapRedraw : public testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 7, 15, 1, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("emptymap") / "zv.reg"};
  TForm1 form{clock, registry};

  std::unique_ptr<TfrmRCM> editor;

  void SetUp() override {
    zvtest::LayOutLargestMap(form);
    form.CFG.StrikeLegend = 1;  // the legend itself is drawn by the first case below
    form.AllocStrikeBuffer(16);
  }
  void TearDown() override {
    if (editor) editor->close();
  }
  void OpenKernelEditor() {
    editor = std::make_unique<TfrmRCM>(form);
    form.AttachKernelEditor(editor.get());
    editor->show();
  }
  // A picture whose every pixel differs from its neighbours, so that any other crop shows.
  static QImage Gradient(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
    return image;
  }

  // The redraw's picture against background and overlay drawn afresh on the same window.
  bool SameAsFresh() {
    form.drawStrikes(true);
    const QImage shown = form.imgMap->picture.copy();
    form.BlitBackground();
    form.DrawMapOverlay(form.MapRangeKm());
    return shown == form.imgMap->picture;
  }
};

TEST_F(EmptyMapRedraw, AChangeAfterThePictureWasKeptShowsAtTheNextRedraw) {
  struct Change {
    const char* what;
    std::function<void(TForm1&)> apply;
  };
  const Change changes[] = {
      {"legend drawn", [](TForm1& f) { f.DrawStrikeAgeLegend(); }},
      {"base map", [](TForm1& f) { f.baseMap = Gradient(f.imgMap->picture.size()); }},
      {"crop offset", [](TForm1& f) { f.MapCropOffset = 40; }},
      {"range step with its own custom map", [](TForm1& f) { f.RangeStepIndex = 12; }},
      {"vector map loaded", [](TForm1& f) { f.VectorMapLoaded = true; }},  // drawn into the map picture
      {"map picture", [](TForm1& f) { f.MapBitmap = Gradient(f.imgMap->picture.size()); }},
      {"map picture drawn on", [](TForm1& f) { f.MapBitmap.fill(Qt::darkBlue); }},
      {"first ring", [](TForm1& f) { f.FirstRingDistance = 120; }},
      {"range", [](TForm1& f) { f.CFG.MapRange = 300; }},
      {"ring colour", [](TForm1& f) { f.CFG.RingColour = 0x00FF00; }},
      {"ring spacing", [](TForm1& f) { f.RangeRingSpacing = 40; }},
      {"ring count", [](TForm1& f) { f.NumRangeRings = 1; }},
      {"rings off", [](TForm1& f) { f.CFG.DrawRangeRings = 0; }},
      {"azimuth lines off", [](TForm1& f) { f.CFG.DrawAzimuthLines = 0; }},
      {"close ring", [](TForm1& f) { f.CFG.CloseAlarmVisible = 1; f.CFG.CloseAlarmRange = 500; f.CFG.CloseColour = 0x0000FF; }},
      {"legend colours", [](TForm1& f) { f.CFG.HistoryColoursEnabled = !f.CFG.HistoryColoursEnabled; f.DrawStrikeAgeLegend(); }},
      {"legend corner", [](TForm1& f) { f.CFG.LegendCorner() = f.CFG.LegendCorner() == '0' ? '3' : '0'; }},
      {"legend off", [](TForm1& f) { f.CFG.StrikeLegend = 0; }},
      {"cross colour", [](TForm1& f) { f.CFG.CrossColour = 0xFF00FF; }},
  };
  SetFieldText(form.CFG.CustomMapFile[12], "step12.bmp");  // for the range step below; unseen at step 13
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    ASSERT_TRUE(SameAsFresh());  // built
    ASSERT_TRUE(SameAsFresh());  // copied
    const QImage before = form.imgMap->picture.copy();
    change.apply(form);
    EXPECT_TRUE(SameAsFresh());
    EXPECT_NE(form.imgMap->picture, before);
  }

  // The kernel editor's marks are drawn over the map while it is open, and go when it closes.
  const QImage closed = form.imgMap->picture.copy();
  OpenKernelEditor();
  EXPECT_TRUE(SameAsFresh()) << "the editor open";
  EXPECT_NE(form.imgMap->picture, closed);
  editor->close();
  EXPECT_TRUE(SameAsFresh()) << "the editor closed";
  EXPECT_EQ(form.imgMap->picture, closed);
}

// The heading arrow of the serial detector takes the centre cross's place: turning it off brings the cross
// back at the next redraw, turning it on takes it away.
TEST_F(EmptyMapRedraw, TheHeadingArrowTakingOrLeavingTheCentreShowsAtTheNextRedraw) {
  form.CFG.DetectorType = 2;
  form.CFG.DrawCenterCross = 1;
  form.CFG.CrossColour = 0xFF00FF;
  form.GpsHeading = 0.0f;
  const QImage& map = form.imgMap->picture;
  const int cx = map.width() / 2, cy = map.height() / 2;
  auto crossShown = [&] { return ColourOfRgb(map.pixel(cx - 3, cy)) == 0xFF00FFu; };
  auto arrowShown = [&] { return ColourOfRgb(map.pixel(cx, cy - map.width() / 40)) == 0x808080u; };
  const struct {
    bool heading;
  } steps[] = {{true}, {false}, {true}, {false}};
  for (const auto& step : steps) {
    form.HeadingIndicatorOn = step.heading;
    for (int redraw = 0; redraw < 2; ++redraw) {  // built, then kept
      form.drawStrikes(true);
      EXPECT_EQ(crossShown(), !step.heading) << "heading " << step.heading << " redraw " << redraw;
      EXPECT_EQ(arrowShown(), step.heading) << "heading " << step.heading << " redraw " << redraw;
    }
  }
}

// A strike after the kept picture is drawn on it, and the picture comes back once the ring is empty.
TEST_F(EmptyMapRedraw, AStrikeOnTheKeptMapIsDrawnAndGoesWithTheRing) {
  ASSERT_TRUE(SameAsFresh());
  const QImage empty = form.imgMap->picture.copy();
  ASSERT_TRUE(form.StoreStrike(300, 45.0, 0, 0));
  form.drawStrikes(true);
  EXPECT_NE(form.imgMap->picture, empty);
  form.ClrMapClick();  // the menu's clear map
  form.drawStrikes(true);
  EXPECT_EQ(form.imgMap->picture, empty);
}

// A storm cell is not kept with the empty map: it is drawn under the overlay like every redraw draws it, and
// the kept picture comes back once it is gone.
TEST_F(EmptyMapRedraw, AStormCellOnTheKeptMapLiesUnderTheOverlayAndGoesWithTheCell) {
  form.CreateTracker();
  form.CFG.PlotStormTargets = 1;
  form.CFG.TracShape = 1;  // a square target, whose sides cross the east azimuth line
  ASSERT_TRUE(SameAsFresh());
  ASSERT_TRUE(SameAsFresh());
  const QImage empty = form.imgMap->picture.copy();

  const uint32_t now = form.TimeOfDay(false);
  StormCell& cell = form.Tracker->Cells[0];
  cell.Active = 1;
  cell.Tentative = 0;
  cell.Free = 0;
  cell.Distance = 320.0;  // shown at 300 km
  cell.Bearing = 90.0;
  cell.CurrentRate = cell.PeakRate = 16;
  cell.IdentLetter = 'A';
  cell.IdentNumber = 1;
  cell.LastStrikeTime = now;
  cell.DetectTime = now - 600;
  form.drawStrikes(true);
  const QImage withCell = form.imgMap->picture.copy();
  EXPECT_NE(withCell, empty);
  form.BlitBackground();
  form.DrawCellIdents(form.Tracker.get(), now);
  form.DrawMapOverlay(form.MapRangeKm());
  EXPECT_EQ(form.imgMap->picture, withCell) << "background, cell, then the overlay over it";

  cell.Active = 0;
  form.drawStrikes(true);
  EXPECT_EQ(form.imgMap->picture, empty);
}

}  // namespace
