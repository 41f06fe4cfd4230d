/*
 * Draws Canvas primitives into small black RGB32 images and reads the pixels back to pin down its
 * rules: BGR colours with the high byte ignored, lines and boxes that stop one pixel short, brush
 * fills and pen outlines, clips, mask mode, the state guard, and ellipses far larger than the
 * picture. Each test draws inside an inner scope and reads pixels only after that Canvas is gone.
 */
#include "display/canvas.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

QImage Black(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  return img;
}

// Converts the QRgb pixel to the canvas's BGR colour value, so black reads as 0 and pure red as
// 0x0000FF.
uint32_t At(const QImage& img, int x, int y) { return ColourOfRgb(img.pixel(x, y)); }

// Bounding box (inclusive) of every pixel that is not black, from column x0 on.
IntRect Lit(const QImage& img, int x0 = 0) {
  // The box starts inverted (left = width, right = -1); if no pixel is lit it comes back
  // unchanged, so right == -1 means nothing was drawn.
  IntRect r{img.width(), img.height(), -1, -1};
  for (int y = 0; y < img.height(); ++y) {
    for (int x = x0; x < img.width(); ++x) {
      if (At(img, x, y) == 0) continue;
      r.left = std::min(r.left, x);
      r.top = std::min(r.top, y);
      r.right = std::max(r.right, x);
      r.bottom = std::max(r.bottom, y);
    }
  }
  return r;  // inclusive
}

TEST(Canvas, ColoursAreBgrWithTheHighByteIgnored) {
  EXPECT_EQ(RgbOf(0x0000FF), qRgb(255, 0, 0));
  // The 0x02 byte is dropped; 0xFF is blue, 0x80 green and 0x00 red.
  EXPECT_EQ(RgbOf(0x02FF8000), qRgb(0, 0x80, 0xFF));
  EXPECT_EQ(ColourOfRgb(qRgb(1, 2, 3)), 0x030201u);
}

TEST(Canvas, LinesLeaveOutTheirEndPixel) {
  QImage img = Black(20, 20);
  {
    Canvas c(img);
    c.pen.colour = 0xFFFFFF;
    // From (2,5) to (10,5) lights x 2 to 9; likewise the vertical line stops at y 11 and the
    // diagonal at (15,15).
    c.Line(2, 5, 10, 5);
    c.Line(3, 8, 3, 12);
    c.Line(12, 12, 16, 16);
  }
  EXPECT_EQ(At(img, 2, 5), 0xFFFFFFu);
  EXPECT_EQ(At(img, 9, 5), 0xFFFFFFu);
  EXPECT_EQ(At(img, 10, 5), 0u);
  EXPECT_EQ(At(img, 3, 11), 0xFFFFFFu);
  EXPECT_EQ(At(img, 3, 12), 0u);
  EXPECT_EQ(At(img, 15, 15), 0xFFFFFFu);
  EXPECT_EQ(At(img, 16, 16), 0u);
}

TEST(Canvas, RectanglesAndEllipsesStopOnePixelShort) {
  struct Case {
    bool ellipse;
    bool pen;
  } cases[] = {{false, true}, {true, true}, {true, false}};
  for (const Case& k : cases) {
    QImage img = Black(40, 40);
    {
      Canvas c(img);
      c.pen.colour = 0x00FF00;
      if (!k.pen) c.pen.style = PenStyle::Clear;
      c.brush.colour = 0x0000FF;
      if (k.ellipse) {
        c.Ellipse(5, 7, 25, 30);
      } else {
        c.Rectangle(5, 7, 25, 30);
      }
    }
    IntRect lit = Lit(img);
    // Without a pen the filled area is one pixel smaller again.
    int shrink = k.pen ? 1 : 2;
    // With the pen, the box (5,7,25,30) lights up to (24,29); with no pen the fill ends at
    // (23,28).
    EXPECT_EQ(lit, (IntRect{5, 7, 25 - shrink, 30 - shrink})) << k.ellipse << k.pen;
    EXPECT_EQ(At(img, 15, 18), 0x0000FFu) << "inside takes the brush";
  }
}

TEST(Canvas, EllipseOutlineIsSymmetricInItsBox) {
  QImage img = Black(30, 30);
  {
    Canvas c(img);
    c.pen.colour = 0xFFFFFF;
    c.brush.style = BrushStyle::Clear;
    c.Ellipse(10, 10, 17, 17);  // a 7-pixel circle around (13, 13)
  }
  // The box 10..17 lights columns and rows 10 to 16, with the four extreme points on row or column
  // 13 and the centre left empty.
  EXPECT_EQ(Lit(img), (IntRect{10, 10, 16, 16}));
  EXPECT_EQ(At(img, 13, 10), 0xFFFFFFu);
  EXPECT_EQ(At(img, 13, 16), 0xFFFFFFu);
  EXPECT_EQ(At(img, 10, 13), 0xFFFFFFu);
  EXPECT_EQ(At(img, 16, 13), 0xFFFFFFu);
  EXPECT_EQ(At(img, 13, 13), 0u);
}

TEST(Canvas, FillAndFrameUseTheBrush) {
  QImage img = Black(20, 20);
  {
    Canvas c(img);
    c.brush.colour = 0x808080;
    // FrameRect draws a one-pixel border in the brush colour from 2 to 7 and leaves the inside
    // alone; FillRect(10,10,12,13) covers x 10..11, y 10..12.
    c.FrameRect(2, 2, 8, 8);
    c.brush.colour = 0x00FFFF;
    c.FillRect(10, 10, 12, 13);
  }
  EXPECT_EQ(At(img, 2, 2), 0x808080u);
  EXPECT_EQ(At(img, 7, 7), 0x808080u);
  EXPECT_EQ(At(img, 8, 7), 0u);
  EXPECT_EQ(At(img, 4, 4), 0u);
  EXPECT_EQ(Lit(img).right, 11);
  EXPECT_EQ(At(img, 11, 12), 0x00FFFFu);
  EXPECT_EQ(At(img, 11, 13), 0u);
}

TEST(Canvas, TextSitsAtItsTopLeftOnTheBrush) {
  QImage img = Black(120, 40);
  QSize ext;
  {
    Canvas c(img);
    c.font.name = "Verdana";
    c.font.size = 10;
    c.font.colour = 0xFFFFFF;
    c.brush.colour = 0x0000FF;
    ext = c.TextExtent("WM");
    c.TextOut(20, 10, "WM");
    c.brush.style = BrushStyle::Clear;
    c.TextOut(70, 10, "WM");
  }
  ASSERT_GT(ext.width(), 0);
  // Opaque: the background box starts exactly at the given corner.
  EXPECT_EQ(At(img, 20, 10), 0x0000FFu);
  EXPECT_EQ(At(img, 20 + ext.width() - 1, 10 + ext.height() - 1), 0x0000FFu);
  EXPECT_EQ(At(img, 19, 10), 0u);
  EXPECT_EQ(At(img, 20 + ext.width(), 10), 0u);
  // Transparent: only the glyphs, all inside the extent.
  for (int y = 0; y < 40; ++y) {
    for (int x = 65; x < 120; ++x) {
      if (At(img, x, y) != 0) { EXPECT_EQ(At(img, x, y), 0xFFFFFFu) << "no antialiasing"; }
    }
  }
  IntRect glyphs = Lit(img, 65);
  EXPECT_GE(glyphs.left, 70);
  EXPECT_GE(glyphs.top, 10);
  EXPECT_LT(glyphs.right, 70 + ext.width());
  EXPECT_LT(glyphs.bottom, 10 + ext.height());
}

TEST(Canvas, ArcLeavesAGapBetweenItsEndPoints) {
  QImage img = Black(60, 60);
  {
    Canvas c(img);
    c.pen.colour = 0xFFFFFF;
    // Counter-clockwise from just left of north round to just right of it.
    c.Arc(10, 10, 51, 51, 26, 10, 34, 10);
  }
  // Going counter-clockwise from (26,10) to (34,10) runs through west, south and east, so only the
  // top stretch between the two points stays dark.
  EXPECT_EQ(At(img, 30, 10), 0u) << "north point left open";
  EXPECT_EQ(At(img, 30, 50), 0xFFFFFFu);
  EXPECT_EQ(At(img, 10, 30), 0xFFFFFFu);
  EXPECT_EQ(At(img, 50, 30), 0xFFFFFFu);
}

TEST(Canvas, MaskNotPenWithBlackLeavesTheImage) {
  QImage img = Black(10, 10);
  {
    Canvas c(img);
    c.brush.colour = 0x00FFFF;
    c.FillRect(0, 0, 10, 10);
    c.pen.colour = 0x000000;
    c.pen.mode = PenMode::MaskNotPen;
    // MaskNotPen keeps the picture AND NOT the pen: a black pen inverts to all ones and leaves
    // 0x00FFFF, while a 0x0000FF pen clears the red byte, giving 0x00FF00.
    c.Line(0, 5, 10, 5);
    c.pen.colour = 0x0000FF;
    c.Line(0, 6, 10, 6);
  }
  EXPECT_EQ(At(img, 4, 5), 0x00FFFFu);
  EXPECT_EQ(At(img, 4, 6), 0x00FF00u);
}

TEST(Canvas, ClipKeepsDrawingInside) {
  QImage img = Black(20, 20);
  {
    Canvas c(img);
    c.SetClipRect(5, 5, 10, 10);
    c.brush.colour = 0xFFFFFF;
    c.FillRect(0, 0, 20, 20);
    c.pen.colour = 0xFFFFFF;
    c.Line(0, 15, 20, 15);
  }
  // The clip (5,5,10,10) keeps only pixels 5 to 9, and the line at y 15 falls wholly outside it.
  EXPECT_EQ(Lit(img), (IntRect{5, 5, 9, 9}));
}

TEST(Canvas, HugeRingOutsideThePictureCostsNothingAndDrawsNothing) {
  QImage img = Black(50, 50);
  {
    Canvas c(img);
    c.pen.colour = 0xFFFFFF;
    c.brush.style = BrushStyle::Clear;
    c.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
  }
  // The ring passes far outside the 50 by 50 picture, so Lit keeps its empty value.
  EXPECT_EQ(Lit(img).right, -1);
}

TEST(Canvas, StateGuardRestoresThePen) {
  QImage img = Black(10, 10);
  Canvas c(img);
  c.pen.width = 1;
  {
    CanvasStateGuard guard(c);
    c.pen.width = 5;
    c.pen.style = PenStyle::Dot;
    c.brush.style = BrushStyle::Clear;
  }
  // Leaving the guard's scope puts back the width, the pen style and the brush style, the latter
  // two to their Solid defaults.
  EXPECT_EQ(c.pen.width, 1);
  EXPECT_EQ(c.pen.style, PenStyle::Solid);
  EXPECT_EQ(c.brush.style, BrushStyle::Solid);
}

}  // namespace

namespace {
TEST(Canvas, HugeRingCrossingThePictureStillShows) {
  QImage img = Black(50, 50);
  {
    Canvas c(img);
    c.pen.colour = 0xFFFFFF;
    c.brush.style = BrushStyle::Clear;
    // Centre far to the left, the right edge of the ring at x = 24.
    c.Ellipse(-1000000, 25 - 1000000, 25, 25 + 1000000);
  }
  // The box ends at x 25, so the right edge is column 24; the ring is so wide that over 50 rows it
  // shows as an almost straight line there.
  EXPECT_EQ(At(img, 24, 25), 0xFFFFFFu);
  EXPECT_EQ(At(img, 24, 0), 0xFFFFFFu);
  EXPECT_EQ(At(img, 30, 25), 0u);
}
}  // namespace
