#pragma once
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace zvtest {

// Runs libjpeg's compressor at quality 95 over the rows `row(y)` hands out; `configure` adjusts the
// defaults before the start.
template <typename Configure, typename Row>
inline std::string CompressJpeg(int width, int height, int components, J_COLOR_SPACE space, Configure configure,
                                Row row) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  configure(c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW line = row(static_cast<int>(c.next_scanline));
    jpeg_write_scanlines(&c, &line, 1);
  }
  jpeg_finish_compress(&c);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return bytes;
}

// JPEG bytes of an image through libjpeg itself, baseline or progressive.
inline std::string EncodeJpeg(const QImage& source, bool progressive) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  return CompressJpeg(
      image.width(), image.height(), 3, JCS_RGB,
      [progressive](jpeg_compress_struct& c) {
        if (progressive) jpeg_simple_progression(&c);
      },
      [&image](int y) { return const_cast<JSAMPROW>(image.constScanLine(y)); });
}

// A flat patch of ink for EncodeInkJpeg: cyan, magenta, yellow and black, 0 = no ink.
struct Ink {
  uint8_t c, m, y, k;
};

enum class InkForm { Cmyk, AdobeCmyk, AdobeYcck };

// JPEG bytes of ink patches, each 16 x 16 pixels, side by side: plain CMYK without an Adobe marker, or
// with the marker and the inks inverted as such files store them (optionally transformed to YCCK).
inline std::string EncodeInkJpeg(const std::vector<Ink>& patches, InkForm form) {
  const bool inverted = form != InkForm::Cmyk;
  std::vector<uint8_t> row(16 * patches.size() * 4);
  for (size_t i = 0; i < row.size(); ++i) {
    const Ink& ink = patches[i / 64];
    const uint8_t v = i % 4 == 0 ? ink.c : i % 4 == 1 ? ink.m : i % 4 == 2 ? ink.y : ink.k;
    row[i] = inverted ? static_cast<uint8_t>(255 - v) : v;
  }
  return CompressJpeg(
      static_cast<int>(16 * patches.size()), 16, 4, JCS_CMYK,
      [form](jpeg_compress_struct& c) {
        jpeg_set_colorspace(&c, form == InkForm::AdobeYcck ? JCS_YCCK : JCS_CMYK);
        c.write_Adobe_marker = form != InkForm::Cmyk;
      },
      [&row](int) { return row.data(); });
}

// The bytes with `junk` put in front of the second marker after the start of image, where a careless
// writer leaves them: the stream still holds every scanline.
inline std::string WithBytesBeforeAMarker(const std::string& jpeg, const std::string& junk) {
  const size_t second = 2 + 2 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  return jpeg.substr(0, second) + junk + jpeg.substr(second);
}

}  // namespace zvtest
