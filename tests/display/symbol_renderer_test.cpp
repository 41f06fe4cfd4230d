/*
 * Tests renderSymbol and renderTSymbol on small RGB32 images. The fixture fills a 40x40 image with
 * black, sets the shape and size of one symbol index, and draws it at (20, 20). Lit() then gives
 * the bounding box of every non-black pixel. Each symbol index and each age bucket gets its own
 * colour, so a pixel shows which config entry painted it. Colours are read through ColourOfRgb,
 * where 0x0000FF is red and 0x00FFFF is yellow.
 */
#include "display/symbol_renderer.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/config_record.h"
#include "display/canvas.h"

namespace {

// The point sits at the centre of the image so even a size-8 symbol, whose box runs from 12 to 27,
// stays inside it.
constexpr int kX = 20, kY = 20;
// Index i is painted kColour + i, so an assertion on a pixel names the colour entry that was used.
constexpr uint32_t kColour = 0x3060F0;

struct SymbolFixture : testing::Test {
  ConfigRecord cfg{};
  QImage img{40, 40, QImage::Format_RGB32};

  void SetUp() override {
    for (int i = 0; i < 8; ++i) {
      cfg.SymbolColour[i] = kColour + i;
      cfg.SymbolSize[i] = 3;
    }
    // The age colours 0x00A000..0x00A006 differ from every symbol colour, so a bucket's colour
    // can't be mistaken for the index's own.
    for (int i = 0; i < 7; ++i) cfg.HistoryColours[i] = 0x00A000 + i;
  }
  // Draws symbol index 2 with a shape and returns the image.
  void Draw(int shape, int size = 3, bool legend = false, int index = 2, int bucket = -1) {
    // Lit() treats any non-zero pixel as drawn, so without this clear the previous symbol would
    // widen the box.
    img.fill(Qt::black);
    cfg.SymbolShape[index] = static_cast<uint16_t>(shape);
    cfg.SymbolSize[index] = static_cast<uint16_t>(size);
    Canvas c(img);
    renderSymbol(&c, cfg, kX, kY, index, bucket, legend);
  }
  uint32_t At(int x, int y) const { return ColourOfRgb(img.pixel(x, y)); }
  IntRect Lit() const {
    // The box starts inverted (left 99, right -1), so an image with nothing lit returns right ==
    // -1, which the colour test relies on.
    IntRect r{99, 99, -1, -1};
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        // Black parts of a symbol, such as the cross through shape 13 or the outline of 28, are
        // not counted in the box.
        if (At(x, y) == 0) continue;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
      }
    }
    return r;
  }
};

TEST_F(SymbolFixture, ShapesCoverTheirBoxes) {
  const uint32_t c = kColour + 2;
  struct Case {
    int shape;
    IntRect lit;  // inclusive, s = 3 around (20, 20)
  } cases[] = {
      {0, {17, 17, 22, 22}},  {1, {17, 17, 23, 23}}, {2, {17, 17, 23, 23}}, {3, {17, 20, 23, 20}},
      {4, {17, 17, 23, 23}},  {5, {17, 17, 22, 22}}, {6, {17, 17, 22, 22}}, {7, {17, 17, 22, 22}},
      {8, {17, 17, 22, 22}},  {13, {16, 16, 24, 24}}, {15, {16, 16, 24, 24}}, {17, {17, 17, 23, 23}},
      {19, {17, 17, 23, 23}}, {27, {16, 16, 24, 24}}, {28, {18, 18, 21, 21}}, {29, {17, 17, 22, 22}},
      {9, {17, 17, 23, 22}},  {10, {17, 17, 23, 22}}, {11, {17, 17, 23, 22}}, {12, {17, 17, 23, 22}},
      {1000, {17, 17, 22, 22}},
  };
  // Shapes 29 and 1000 expect the same box as shape 0.
  for (const Case& k : cases) {
    Draw(k.shape);
    EXPECT_EQ(Lit(), k.lit) << "shape " << k.shape;
  }
  Draw(1);
  EXPECT_EQ(At(17, 17), c);
  EXPECT_EQ(At(23, 23), c);
  EXPECT_EQ(At(23, 17), c);
  EXPECT_EQ(At(20, 20), c);
  Draw(6);  // frame only
  EXPECT_EQ(At(17, 17), c);
  EXPECT_EQ(At(20, 20), 0u);
  Draw(9);  // apex up
  EXPECT_EQ(At(20, 17), c);
  EXPECT_EQ(At(20, 23), 0u);
  Draw(11);  // apex down
  EXPECT_EQ(At(20, 22), c);
  EXPECT_EQ(At(20, 16), 0u);
  Draw(13);  // filled circle with a black cross through it
  EXPECT_EQ(At(20, 20), 0u);
  EXPECT_EQ(At(21, 21), c);
  Draw(28);  // yellow face in a black outline, eyes at (19, 19) and (20, 19)
  EXPECT_EQ(At(19, 20), 0x00FFFFu);
  EXPECT_EQ(At(21, 19), 0x00FFFFu);
  EXPECT_EQ(At(19, 19), 0u);
  EXPECT_EQ(At(20, 19), 0u);
}

TEST_F(SymbolFixture, TextShapesStayNearTheirPointAtMostSevenPoints) {
  Draw(23, 8);
  IntRect big = Lit();
  ASSERT_GE(big.right, 0) << "text drawn";
  // The text may start at most 9 pixels left of x and 7 above y.
  EXPECT_GE(big.left, kX - 7 - 2);
  EXPECT_GE(big.top, kY - 7);
  Draw(24, 1);
  IntRect small = Lit();
  EXPECT_LT(small.bottom - small.top, big.bottom - big.top);
}

TEST_F(SymbolFixture, ColourByIndexAndBucket) {
  const struct {
    int index, bucket;
    uint32_t colour;
    const char* why;
  } cases[] = {
      {0, 3, kColour, "index 0 ignores the age bucket"},
      {5, 3, 0x00A003u, "an aged symbol takes its bucket's colour"},
      {5, 1, 0x00A001u, "the age colours start at bucket 1"},
      {5, 6, 0x00A006u, "the oldest bucket"},
      {5, 0, kColour + 5, "bucket 0 is the symbol's own colour"},
      {5, -1, kColour + 5, "no age colour"},
  };
  for (const auto& c : cases) {
    Draw(5, 3, false, c.index, c.bucket);
    EXPECT_EQ(At(kX, kY), c.colour) << c.why;
  }
  // After the table, index 8, index -1 and a null canvas are drawn directly; none of them may
  // light a pixel.
  img.fill(Qt::black);
  Canvas c(img);
  renderSymbol(&c, cfg, kX, kY, 8, -1, false);
  renderSymbol(&c, cfg, kX, kY, -1, -1, false);
  renderSymbol(nullptr, cfg, kX, kY, 1, -1, false);
  EXPECT_EQ(Lit().right, -1) << "index outside 0..7 draws nothing";
}

TEST_F(SymbolFixture, LegendAndStoredSizesAreCapped) {
  Draw(2, 8, true);
  // Size 8 with the legend flag is drawn as size 4: x - 4 to x + 4 gives 16..24.
  EXPECT_EQ(Lit(), (IntRect{16, 16, 24, 24})) << "legend caps the size at 4";
  Draw(5, 60000);
  // 60000 is held at 8, so the box is 20 - 8 = 12 to 20 + 7 = 27.
  EXPECT_EQ(Lit(), (IntRect{12, 12, 27, 27})) << "a damaged size is held at 8";
}

// Here strength 2 picks TracColour entry 3 and -1 picks entry 0.
TEST(TargetSymbol, ColoursShapesAndNoPenLeak) {
  ConfigRecord cfg{};
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF};
  for (int i = 0; i < 4; ++i) cfg.TracColour[i] = colours[i];
  cfg.TracLineWidth = 5;
  cfg.TracLineStyle = 0;
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::black);
  Canvas c(img);
  cfg.TracShape = 1;
  renderTSymbol(&c, cfg, 50, 50, 2);
  EXPECT_EQ(ColourOfRgb(img.pixel(35, 50)), 0x0000FFu) << "a strong cell is red";
  EXPECT_EQ(ColourOfRgb(img.pixel(50, 50)), 0u);
  img.fill(Qt::black);
  cfg.TracShape = 7;  // unknown: the diamond
  cfg.TracLineWidth = 1;
  renderTSymbol(&c, cfg, 50, 50, -1);
  EXPECT_EQ(ColourOfRgb(img.pixel(30, 50)), 0xFF0000u) << "a tentative cell takes entry 0";
  EXPECT_EQ(ColourOfRgb(img.pixel(50, 30)), 0xFF0000u);

  // The wide pen of a target never reaches the next drawing.
  cfg.TracLineWidth = 5;
  renderTSymbol(&c, cfg, 50, 50, 0);
  // The 5-pixel target pen must be back to width 1 after the call.
  EXPECT_EQ(c.pen.width, 1);
  img.fill(Qt::black);
  c.pen.colour = 0xFFFFFF;
  // The line must be exactly one pixel thick, so rows 89 and 91 stay black.
  c.Line(10, 90, 60, 90);
  EXPECT_EQ(ColourOfRgb(img.pixel(20, 90)), 0xFFFFFFu);
  EXPECT_EQ(ColourOfRgb(img.pixel(20, 89)), 0u);
  EXPECT_EQ(ColourOfRgb(img.pixel(20, 91)), 0u);
}

}  // namespace
