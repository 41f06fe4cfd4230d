#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "display/frame_place.h"

namespace {

// A work area with a panel on each side of a 1024x768 screen: columns 40..939, rows 30..729.
const QRect kArea(40, 30, 900, 700);
const QSize kFrame(200, 150);  // fits the area: its top-left may go to 740,580 at most

TEST(KeptInside, AFrameStaysWhereItFitsAndIsMovedInByEachEdgeItCrosses) {
  struct Case {
    const char* what;
    QPoint wanted;
    QSize size;
    QPoint kept;
  } cases[] = {
      {"inside", {100, 100}, kFrame, {100, 100}},
      {"on the top left corner", {40, 30}, kFrame, {40, 30}},
      {"on the bottom right corner", {740, 580}, kFrame, {740, 580}},
      {"across the left edge", {-50, 100}, kFrame, {40, 100}},
      {"under a top panel", {100, 10}, kFrame, {100, 30}},
      {"above the screen", {100, -400}, kFrame, {100, 30}},
      {"across the right edge", {800, 100}, kFrame, {740, 100}},
      {"across the bottom edge", {100, 650}, kFrame, {100, 580}},
      {"past the top left corner", {-10, -10}, kFrame, {40, 30}},
      {"past the bottom right corner", {2000, 2000}, kFrame, {740, 580}},
      // Larger than the area: the top-left corner, with the caption, stays inside where it can be reached.
      {"wider, inside", {100, 100}, {1000, 150}, {40, 100}},
      {"wider, left of it", {-100, 100}, {1000, 150}, {40, 100}},
      {"wider, across the bottom edge", {100, 650}, {1000, 150}, {40, 580}},
      {"taller, inside", {100, 100}, {200, 800}, {100, 30}},
      {"taller, above it", {100, -100}, {200, 800}, {100, 30}},
      {"taller, across the right edge", {800, 100}, {200, 800}, {740, 30}},
      {"wider and taller", {100, 100}, {1000, 800}, {40, 30}},
      {"wider and taller, above and left of it", {-300, -300}, {1000, 800}, {40, 30}},
      {"wider and taller, past its bottom right", {2000, 2000}, {1000, 800}, {40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeptInside(c.wanted, c.size, kArea), c.kept);
  }
}

TEST(KeptInside, NoAreaLeavesTheFrameWhereItIsWanted) {
  EXPECT_EQ(KeptInside({-300, 2000}, kFrame, QRect()), QPoint(-300, 2000));
}

}  // namespace
