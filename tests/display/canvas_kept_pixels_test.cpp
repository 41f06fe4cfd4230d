// What the canvas keeps between calls (the glyphs of a text, the pixels of an arc, the outline of a rounded
// rectangle) against the same drawing done afresh: the same pixels, at the picture's edges and under a
// clip, over a picture that is not blank.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <random>

#include "display/canvas.h"

namespace {

QImage Speckled(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF));
  }
  return image;
}

TEST(CanvasText, KeptGlyphsDrawWhatDrawingDraws) {
  const QString faces[] = {"Tahoma", "Verdana", "Small Fonts", "Arial"};
  const QString texts[] = {"STRIKE", "NOISE", "-CG", "+IC", "Bng 000 9999km", "1234", "Strike age color codes",
                           "2026-07-15 23:59:59", "gjpqy |_", ""};
  const int places[][2] = {{10, 10}, {-4, 3}, {150, 50}, {95, 60}, {40, -5}};
  QImage kept = Speckled(160, 70), drawn = kept;
  int64_t glyphPixels = 0;
  {
    Canvas a(kept), b(drawn);
    for (Canvas* c : {&a, &b}) c->SetClipRect(0, 0, 160, 70);
    int n = 0;
    for (const QString& face : faces) {
      for (int size : {5, 7, 8, 12}) {
        for (bool bold : {false, true}) {
          for (const QString& text : texts) {
            const int* at = places[n % 5];
            for (Canvas* c : {&a, &b}) {
              c->font = CanvasFont{face, size, 0x10203u * static_cast<uint32_t>(n % 83), bold};
              c->brush = CanvasBrush{0x405060u + static_cast<uint32_t>(n), n % 3 == 0 ? BrushStyle::Solid : BrushStyle::Clear};
              // Every seventh text under a clip that cuts through it.
              if (n % 7 == 0) c->SetClipRect(at[0] + 3, at[1] + 2, at[0] + 30, at[1] + 9);
            }
            // Twice from the kept glyphs: the first call keeps them, the second copies them.
            a.TextOut(at[0], at[1], text);
            a.TextOut(at[0], at[1], text);
            b.TextOutDrawn(at[0], at[1], text);
            for (Canvas* c : {&a, &b}) c->SetClipRect(0, 0, 160, 70);
            ++n;
          }
        }
      }
    }
    // The texts left marks: the comparison is not between two untouched pictures.
    const QImage blank = Speckled(160, 70);
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 160; ++x) glyphPixels += drawn.pixel(x, y) != blank.pixel(x, y);
    }
  }
  EXPECT_GT(glyphPixels, 2000);
  int64_t differ = 0;
  for (int y = 0; y < kept.height(); ++y) {
    for (int x = 0; x < kept.width(); ++x) differ += kept.pixel(x, y) != drawn.pixel(x, y);
  }
  EXPECT_EQ(differ, 0);
}

TEST(CanvasText, ExtentIsTheFontsAndDoesNotDependOnColour) {
  QImage image(10, 10, QImage::Format_RGB32);
  Canvas c(image);
  c.font = CanvasFont{"Verdana", 7, 0xFFFFFF, false};
  const QSize white = c.TextExtent("1200");
  c.font.colour = 0x0000FF;
  EXPECT_EQ(c.TextExtent("1200"), white);
  EXPECT_GT(white.width(), 0);
  c.font.bold = true;
  EXPECT_GE(c.TextExtent("1200").width(), white.width());
  EXPECT_EQ(c.TextExtent(""), QSize(0, white.height()));
}

int64_t Differences(const QImage& a, const QImage& b) {
  int64_t differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differ += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  }
  return differ;
}

// A 32-bit RGB picture takes the kept outline; a picture with alpha is drawn by the painter as before.
TEST(CanvasKept, RoundRectOutlineIsWhatThePainterDraws) {
  QImage kept = Speckled(220, 160);
  QImage painted = kept.convertToFormat(QImage::Format_ARGB32);
  {
    Canvas a(kept), b(painted);
    const int boxes[][6] = {{5, 5, 200, 150, 10, 10}, {-6, 20, 40, 60, 10, 10}, {150, 100, 260, 190, 6, 14},
                            {30, 30, 33, 34, 10, 10}, {60, 40, 180, 90, 2, 2}, {5, 5, 200, 150, 10, 10}};
    int n = 0;
    for (const auto& r : boxes) {
      for (Canvas* c : {&a, &b}) {
        c->pen = CanvasPen{0x102030u * static_cast<uint32_t>(n + 1), 1};
        c->brush.style = BrushStyle::Clear;
        if (n == 2) c->SetClipRect(160, 0, 200, 140);
      }
      a.RoundRect(r[0], r[1], r[2], r[3], r[4], r[5]);
      b.RoundRect(r[0], r[1], r[2], r[3], r[4], r[5]);
      for (Canvas* c : {&a, &b}) c->ClearClip();
      ++n;
    }
    // The same outline in the same colour again changes nothing, and says so.
    EXPECT_FALSE(a.RoundRect(5, 5, 200, 150, 10, 10));
    a.pen.colour = 0xFFFFFF;
    EXPECT_TRUE(a.RoundRect(5, 5, 200, 150, 10, 10));
    b.pen.colour = 0xFFFFFF;
    b.RoundRect(5, 5, 200, 150, 10, 10);
  }
  EXPECT_GT(Differences(kept, Speckled(220, 160)), 500);
  EXPECT_EQ(Differences(kept, painted), 0);
}

// The first drawing of an arc works out its pixels and keeps them; the second copies them.
TEST(CanvasKept, KeptArcIsTheArcWorkedOut) {
  const QImage ground = Speckled(300, 300);
  QImage first = ground, second = ground;
  const int arcs[][8] = {{20, 20, 280, 280, 140, 20, 160, 20}, {-400, -400, 700, 700, 130, -400, 170, -400},
                         {100, 100, 121, 130, 100, 100, 121, 130}, {140, 140, 160, 160, 150, 140, 150, 160}};
  for (QImage* image : {&first, &second}) {
    Canvas c(*image);
    c.pen = CanvasPen{0x00C000, 1};
    for (const auto& a : arcs) c.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    c.SetClipRect(0, 0, 150, 300);
    for (const auto& a : arcs) c.Arc(a[0] + 1, a[1], a[2] + 1, a[3], a[4], a[5], a[6], a[7]);
  }
  EXPECT_GT(Differences(first, ground), 500);
  EXPECT_EQ(Differences(first, second), 0);
}

}  // namespace
