#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>

namespace zvtest {

// BMP bytes of an image as Qt writes them: rows bottom first; 8 bits with a palette for an indexed
// image, else 24 bits.
inline std::string EncodeBmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

inline uint32_t BmpField(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

// The same picture stored top row first, as other software writes it: the height field negated and the
// rows in the opposite order.
inline std::string TopDownBmp(const std::string& bottomUp) {
  std::string b = bottomUp;
  const uint32_t offBits = BmpField(b, 10, 4);
  const int32_t w = static_cast<int32_t>(BmpField(b, 18, 4));
  const int32_t h = static_cast<int32_t>(BmpField(b, 22, 4));
  const uint32_t bits = BmpField(b, 28, 2);
  const size_t row = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  for (int32_t y = 0; y < h; ++y)
    b.replace(offBits + row * static_cast<size_t>(y), row, bottomUp, offBits + row * static_cast<size_t>(h - 1 - y), row);
  const uint32_t negative = static_cast<uint32_t>(-h);
  for (int i = 0; i < 4; ++i) b[22 + static_cast<size_t>(i)] = static_cast<char>(negative >> (8 * i));
  return b;
}

// An 8-bit and a 24-bit picture whose rows and columns all differ, so that a flip or a shift shows.
inline QImage PatternForBmp(int w, int h, bool indexed) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 40) & 0xFF, (y * 30) & 0xFF, (x + y) % 2 ? 200 : 20));
  if (!indexed) return image;
  QVector<QRgb> palette;
  for (int i = 0; i < 256; ++i) palette << qRgb(i, (i * 7) & 0xFF, 255 - i);
  QImage eight(w, h, QImage::Format_Indexed8);
  eight.setColorTable(palette);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) eight.setPixel(x, y, static_cast<uint>((x * 16 + y * 3) & 0xFF));
  return eight;
}

}  // namespace zvtest
