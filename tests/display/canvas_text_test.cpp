// Text from kept glyphs against text laid out and drawn afresh: the same pixels for every font, size,
// weight and brush, at the picture's edges and under a clip, over a picture that is not blank.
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

}  // namespace
