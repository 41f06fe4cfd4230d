// Bitmaps with the 52- and 56-byte information headers other programs write: the same pictures as with
// the 40-byte header, decoded and shown as custom maps.
#include <QImage>

#include "display/map_picture.h"
#include "tests/display/map_form_fixture.h"
#include "tests/support/bmp_bytes.h"

namespace {

using zvtest::MapFormTest;

bool Decode(const std::string& file, QImage& out, std::string& error) {
  return DecodeBitmapMap(reinterpret_cast<const uint8_t*>(file.data()), file.size(), out, error);
}

// Channels of fewer than eight bits may be widened a little differently; all others are exact.
void ExpectPicture(const QImage& got, const QImage& expected, int tolerance) {
  ASSERT_EQ(got.size(), expected.size());
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      ASSERT_TRUE(zvtest::Near(ColourOfRgb(got.pixel(x, y)), ColourOfRgb(expected.pixel(x, y)), tolerance))
          << "pixel " << x << "," << y << ": " << std::hex << got.pixel(x, y) << " for "
          << expected.pixel(x, y);
}

TEST(MapPicture, InfoHeadersOf52And56BytesDecodeLikeThe40ByteFile) {
  for (const zvtest::BmpLayout& layout : zvtest::kBmpLayouts) {
    SCOPED_TRACE(layout.name);
    QImage expected;
    const std::string forty = zvtest::EncodeBmpLayout(layout, 13, 7, &expected);
    QImage plain;
    std::string error;
    ASSERT_TRUE(Decode(forty, plain, error)) << error;
    ExpectPicture(plain, expected, layout.bits == 16 ? 8 : 0);
    for (uint32_t headerSize : {52u, 56u}) {
      SCOPED_TRACE(headerSize);
      const std::string file = zvtest::WithInfoHeaderSize(forty, headerSize);
      QImage out;
      ASSERT_TRUE(Decode(file, out, error)) << error;
      EXPECT_EQ(out, plain);
      // Cut short, an uncompressed one is still refused.
      if (layout.compression == 1 || layout.compression == 2) continue;
      out = QImage();
      EXPECT_FALSE(Decode(file.substr(0, file.size() - 4), out, error));
      EXPECT_EQ(error, "incomplete bitmap");
      EXPECT_TRUE(out.isNull());
    }
  }
}

// Colour masks wider than eight bits (ten bits a colour and two of alpha, as some programs write them) in
// the longest information headers, which the image reader reads itself (the layout table above has the
// others): each channel scaled to eight bits, not black.
TEST(MapPicture, WideColourMasksDecodeWithTheirColours) {
  for (const char* name : {"32-bit bit-fields 10-10-10", "32-bit bit-fields 12-12-8 top-down"}) {
    const zvtest::BmpLayout& layout = zvtest::BmpLayoutNamed(name);
    SCOPED_TRACE(layout.name);
    QImage expected;
    const std::string forty = zvtest::EncodeBmpLayout(layout, 13, 7, &expected);
    for (uint32_t headerSize : {108u, 124u}) {
      SCOPED_TRACE(headerSize);
      QImage out;
      std::string error;
      ASSERT_TRUE(Decode(zvtest::WithInfoHeaderSize(forty, headerSize), out, error)) << error;
      ExpectPicture(out, expected, 0);
    }
  }
  // The 56-byte file as ImageMagick shows it: each channel the same or one step away (it rounds down).
  QImage out;
  std::string error;
  ASSERT_TRUE(Decode(zvtest::WithInfoHeaderSize(
                         zvtest::EncodeBmpLayout(zvtest::BmpLayoutNamed("32-bit bit-fields 10-10-10"), 13, 7, nullptr),
                         56),
                     out, error));
  const struct {
    int x, y;
    uint32_t rgb;
  } shown[] = {{0, 0, 0x000000}, {12, 0, 0x5CD44C}, {3, 2, 0x1F4872}, {5, 3, 0x3376B9},
               {9, 4, 0x56C638}, {7, 6, 0x4FB720}, {12, 6, 0x7610AA}};
  for (const auto& p : shown)
    EXPECT_TRUE(zvtest::Near(out.pixel(p.x, p.y) & 0xFFFFFF, p.rgb, 1))
        << p.x << "," << p.y << ": " << std::hex << out.pixel(p.x, p.y);
}

// A custom map as the program loads it from its slot, drawn 1:1: the window's pixels are the picture's.
TEST_F(MapFormTest, CustomMapsWith52And56ByteHeadersAreDrawnOneToOne) {
  const struct {
    const char* layout;
    uint32_t headerSize;
  } cases[] = {{"8-bit", 52}, {"32-bit bit-fields RGBA", 56}, {"32-bit bit-fields 10-10-10", 56}};
  SetRange(100);
  const size_t step = static_cast<size_t>(form.RangeStepIndex);
  for (const auto& c : cases) {
    const zvtest::BmpLayout& layout = zvtest::BmpLayoutNamed(c.layout);
    SCOPED_TRACE(layout.name);
    QImage expected;
    const std::string file =
        zvtest::WithInfoHeaderSize(zvtest::EncodeBmpLayout(layout, 800, 800, &expected), c.headerSize);
    const std::string name = "custom" + std::to_string(c.headerSize) + ".bmp";
    zvtest::WriteFileBytes(dir / name, file);
    form.ClearMapCanvas();
    SetFieldText(form.CFG.CustomMapFile[step], Path(name));
    SetRange(100);
    EXPECT_TRUE(form.boxes.empty());
    EXPECT_TRUE(form.CustomMapActive);
    EXPECT_EQ(FieldText(form.CFG.CustomMapFile[step]), Path(name));
    for (int y = 0; y < 800; y += 13)
      for (int x = 0; x < 800; x += 7)
        ASSERT_EQ(At(x, y), ColourOfRgb(expected.pixel(x, y))) << x << "," << y;
  }
}

}  // namespace
