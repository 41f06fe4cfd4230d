#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "maputil/map_model.h"
#include "tests/maputil/map_test_images.h"

namespace {

using zrvmap::MapModel;

using namespace zrvmaptest;

TEST(MapWindowSize, FitsLargeMapsIntoSeventyPercentOfTheScreen) {
  struct Case { int w, h, sw, sh, ew, eh; };
  const Case cases[] = {
      {1600, 1200, 1280, 1024, 926, 756},  // both sides shrink; 716.8 truncates to 716
      {800, 600, 1920, 1200, 830, 640},    // fits as it is
      {640, 512, 1280, 1024, 670, 552},    // exactly half is not more than half
      {641, 100, 1280, 1024, 926, 140},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zrvmap::ImageWindowSize(c.w, c.h, QSize(c.sw, c.sh)), QSize(c.ew, c.eh))
        << c.w << "x" << c.h;
  }
}

TEST(MapModel, LoadedMapShowsCropFrameAndCrossHair) {
  MapModel m;
  m.SetMap(Quadrants(800, 600));
  EXPECT_TRUE(m.loaded());
  EXPECT_EQ(m.cropFrame(), QRect(0, 0, 600, 600));
  const QImage& v = m.view();
  ASSERT_EQ(v.size(), QSize(800, 600));
  EXPECT_EQ(At(v, 300, 100), kSilver);  // vertical line of the cross-hair
  EXPECT_EQ(At(v, 700, 300), kSilver);  // horizontal line runs across the whole map
  EXPECT_EQ(At(v, 0, 450), kYellow);    // crop frame outline
  EXPECT_EQ(At(v, 599, 450), kYellow);
  EXPECT_EQ(At(v, 700, 500), kWhite);   // map outside the frame untouched
  EXPECT_EQ(At(v, 100, 450), kBlue);

  MapModel tall;
  tall.SetMap(Quadrants(300, 500));
  EXPECT_EQ(tall.cropFrame(), QRect(0, 0, 300, 300));
  EXPECT_EQ(At(tall.view(), 150, 400), kSilver);
}

TEST(MapModel, ZoomOutStopsAtMinus250WithBlackMargin) {
  MapModel m;
  m.SetMap(Quadrants(400, 300));
  m.StepZoomOut();
  EXPECT_EQ(m.z(), -4.0);
  EXPECT_EQ(m.zy(), -3);
  for (int i = 0; i < 70; ++i) m.StepZoomOut();
  EXPECT_EQ(m.z(), -250.0);
  EXPECT_EQ(m.zx(), -250);
  EXPECT_EQ(m.zy(), -187);  // trunc(-250 * 300 / 400)
  const QImage& v = m.view();
  EXPECT_EQ(At(v, 5, 5), kBlack);
  EXPECT_EQ(At(v, 395, 295), kBlack);
  // The map shrinks to 400/900 of its width around the middle.
  EXPECT_EQ(At(v, 140, 120), kRed);
  EXPECT_EQ(At(v, 244, 183), kWhite);
}

TEST(MapModel, ZoomInEnlargesAndStopsBeforeTheViewTurnsOver) {
  MapModel m;
  m.SetMap(Quadrants(200, 150));
  m.StepZoomIn();
  EXPECT_EQ(m.z(), 4.0);
  EXPECT_EQ(m.zy(), 3);
  for (int i = 0; i < 60; ++i) m.StepZoomIn();
  // 100 would leave nothing of the map to show and 104 would mirror it.
  EXPECT_EQ(m.z(), 96.0);
  EXPECT_EQ(m.zy(), 72);
  const QImage& v = m.view();  // the middle 8 x 6 pixels fill the view
  EXPECT_EQ(At(v, 20, 20), kRed);
  EXPECT_EQ(At(v, 180, 20), kGreen);
  EXPECT_EQ(At(v, 20, 140), kBlue);
  m.ResetZoom();
  m.DrawView(true);
  EXPECT_EQ(m.z(), 0.0);
  EXPECT_EQ(m.zx(), 0);

  // A narrow map never turns over either.
  MapModel wide;
  wide.SetMap(Quadrants(20, 200));
  for (int i = 0; i < 20; ++i) wide.StepZoomIn();
  EXPECT_EQ(wide.z(), 8.0);
}

TEST(MapModel, PanShiftsTheSourceOverBlack) {
  MapModel m;
  QImage src = Quadrants(100, 80);
  m.SetMap(src);
  m.ApplyPan(10, -5);
  const QImage& w = m.working();
  EXPECT_EQ(At(w, 0, 10), At(src, 10, 5));
  EXPECT_EQ(At(w, 39, 34), kRed);    // source (49, 29)
  EXPECT_EQ(At(w, 40, 34), kGreen);  // source (50, 29)
  EXPECT_EQ(At(w, 95, 40), kBlack);  // beyond the right edge
  EXPECT_EQ(At(w, 5, 2), kBlack);    // above the top edge

  m.PanBy(1, 0);
  m.PanBy(0, 1);
  EXPECT_EQ(m.committed(), QPoint(11, -4));
  m.Recenter();
  EXPECT_EQ(m.committed(), QPoint(0, 0));
  EXPECT_EQ(m.working(), src);
}

TEST(MapModel, DragMovesOnePixelPerAxisTowardsThePointer) {
  MapModel m;
  m.SetMap(Quadrants(100, 80));
  m.DragStart(QPoint(50, 50));
  EXPECT_TRUE(m.dragging());
  m.DragMove(QPoint(30, 60));  // far left and down: still one pixel each
  EXPECT_EQ(m.committed(), QPoint(1, -1));
  m.DragMove(QPoint(30, 60));  // no motion, no shift
  EXPECT_EQ(m.committed(), QPoint(1, -1));
  m.DragMove(QPoint(35, 60));
  EXPECT_EQ(m.committed(), QPoint(0, -1));
  m.DragEnd();
  EXPECT_FALSE(m.dragging());
  m.DragMove(QPoint(0, 0));
  EXPECT_EQ(m.committed(), QPoint(0, -1));
}

TEST(MapModel, CropStretchesTheFramedSquareWithoutOverlay) {
  MapModel m;
  m.SetMap(Quadrants(800, 600));
  for (int size : {600, 100, 1400}) {
    const QImage crop = m.Crop(size);
    ASSERT_EQ(crop.size(), QSize(size, size));
    const int q = size / 4;
    EXPECT_EQ(At(crop, q, q), kRed);
    EXPECT_EQ(At(crop, size / 2, q), kRed);  // the frame is 600 wide, its red part 400
    EXPECT_EQ(At(crop, size * 9 / 10, q), kGreen);
    EXPECT_EQ(At(crop, q, size * 9 / 10), kBlue);
    EXPECT_EQ(At(crop, 0, 0), kRed);      // no yellow outline
    EXPECT_EQ(At(crop, size / 2, 3), kRed);  // no cross-hair
  }
  // The overlay is back on the view afterwards.
  EXPECT_EQ(At(m.view(), 0, 100), kYellow);
  EXPECT_EQ(m.Crop(5).size(), QSize(100, 100));
}

TEST(MapModel, CommandsDoNothingWithoutAMap) {
  MapModel m;
  m.Recenter();
  m.PanBy(1, 1);
  m.StepZoomIn();
  m.StepZoomOut();
  m.DragStart(QPoint(3, 3));
  EXPECT_FALSE(m.loaded());
  EXPECT_EQ(m.committed(), QPoint(0, 0));
  EXPECT_EQ(m.z(), 0.0);
  EXPECT_FALSE(m.dragging());
  EXPECT_TRUE(m.Crop(600).isNull());
  EXPECT_TRUE(m.view().isNull());
}

}  // namespace
