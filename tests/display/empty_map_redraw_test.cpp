// The redraw of a map with no strikes and no cells is kept and copied: any change of what background and
// overlay are drawn from, made after the kept picture was built, must show at the next redraw.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/largest_map.h"
#include "tests/support/test_env.h"

namespace {

class EmptyMapRedraw : public testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 7, 15, 1, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("emptymap") / "zv.reg"};
  TForm1 form{clock, registry};

  void SetUp() override {
    zvtest::LayOutLargestMap(form);
    form.CFG.StrikeLegend = 1;
    form.DrawStrikeAgeLegend();
    form.AllocStrikeBuffer(16);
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
      {"range", [](TForm1& f) { f.CFG.MapRange = 300; }},
      {"ring colour", [](TForm1& f) { f.CFG.RingColour = 0x00FF00; }},
      {"ring spacing", [](TForm1& f) { f.RangeRingSpacing = 40; }},
      {"ring count", [](TForm1& f) { f.NumRangeRings = 1; }},
      {"rings off", [](TForm1& f) { f.CFG.DrawRangeRings = 0; }},
      {"azimuth lines off", [](TForm1& f) { f.CFG.DrawAzimuthLines = 0; }},
      {"close ring", [](TForm1& f) { f.CFG.CloseAlarmVisible = 1; f.CFG.CloseAlarmRange = 500; f.CFG.CloseColour = 0x0000FF; }},
      {"legend colours", [](TForm1& f) { f.CFG.HistoryColoursEnabled = !f.CFG.HistoryColoursEnabled; f.DrawStrikeAgeLegend(); }},
      {"legend off", [](TForm1& f) { f.CFG.StrikeLegend = 0; }},
      {"cross colour", [](TForm1& f) { f.CFG.CrossColour = 0xFF00FF; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    ASSERT_TRUE(SameAsFresh());  // built
    ASSERT_TRUE(SameAsFresh());  // copied
    const QImage before = form.imgMap->picture.copy();
    change.apply(form);
    EXPECT_TRUE(SameAsFresh());
    EXPECT_NE(form.imgMap->picture, before);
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

}  // namespace
