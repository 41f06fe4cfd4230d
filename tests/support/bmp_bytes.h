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

// A bitmap layout that the 40-byte information header allows: depth, compression (0 plain, 1 and 2
// run-length, 3 bit-fields), row order, and the colour masks of bit-fields (red, green, blue).
struct BmpLayout {
  const char* name;
  uint16_t bits;
  uint32_t compression;
  bool topDown;
  uint32_t masks[3];
};

inline const BmpLayout kBmpLayouts[] = {
    {"1-bit", 1, 0, false, {}},
    {"4-bit top-down", 4, 0, true, {}},
    {"4-bit run-length", 4, 2, false, {}},
    {"8-bit", 8, 0, false, {}},
    {"8-bit run-length", 8, 1, false, {}},
    {"16-bit", 16, 0, true, {}},
    {"16-bit bit-fields 565", 16, 3, false, {0xF800, 0x07E0, 0x001F}},
    {"24-bit", 24, 0, false, {}},
    {"24-bit top-down", 24, 0, true, {}},
    {"32-bit", 32, 0, false, {}},
    {"32-bit bit-fields RGBA", 32, 3, true, {0xFF000000, 0x00FF0000, 0x0000FF00}},
    {"32-bit bit-fields BGRA", 32, 3, false, {0x00FF0000, 0x0000FF00, 0x000000FF}},
    // Masks wider than eight bits: ten bits a colour and two spare (alpha in the 56-byte header), twelve,
    // or one wide mask beside narrow ones.
    {"32-bit bit-fields 10-10-10", 32, 3, false, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"32-bit bit-fields 12-12-8 top-down", 32, 3, true, {0xFFF00000, 0x000FFF00, 0x000000FF}},
    {"16-bit bit-fields 10-3-3 top-down", 16, 3, true, {0xFFC0, 0x0038, 0x0007}},
};

inline const BmpLayout& BmpLayoutNamed(const std::string& name) {
  for (const BmpLayout& layout : kBmpLayouts)
    if (name == layout.name) return layout;
  return kBmpLayouts[0];
}

namespace bmpdetail {

inline void Put(std::string& s, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Set(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline int Shift(uint32_t mask) {
  int n = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++n;
  return n;
}
// A channel value from 0 to `top` widened to eight bits: round(v * 255 / top). Readers of channels
// narrower than eight bits round the last bits their own ways.
inline int Widen(uint32_t v, uint32_t top) {
  return static_cast<int>((uint64_t{v} * 510 + top) / (uint64_t{2} * top));
}

// Palette colours and indices with runs, so that run-length data has something to pack.
inline QRgb PaletteColour(int i) {
  return qRgb((i * 37 + 11) & 0xFF, (i * 91 + 5) & 0xFF, (i * 53 + 17) & 0xFF);
}
inline int IndexAt(int x, int y, int colours) {
  return (x / 3 + y * 5) % colours;
}
inline uint32_t Channel(int x, int y, int c) {
  return static_cast<uint32_t>(x * (31 + 40 * c) + y * (17 + 23 * c));
}

}  // namespace bmpdetail

// A `w` x `h` picture in `layout`, written byte by byte with the 40-byte information header, and in
// `expected` the colours it holds (channels of fewer than eight bits widened as readers widen them).
inline std::string EncodeBmpLayout(const BmpLayout& layout, int w, int h, QImage* expected) {
  using namespace bmpdetail;
  const int bits = layout.bits;
  const bool paletted = bits <= 8;
  const int colours = paletted ? 1 << bits : 0;
  const bool bitFields = layout.compression == 3;
  if (expected) *expected = QImage(w, h, QImage::Format_RGB32);
  std::string pixels;
  const size_t rowBytes = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  for (int r = 0; r < h; ++r) {
    const int y = layout.topDown ? r : h - 1 - r;
    std::string row;
    if (layout.compression == 1 || layout.compression == 2) {
      // Encoded runs of one index, then end of line.
      for (int x = 0; x < w;) {
        const int index = IndexAt(x, y, colours);
        int n = 1;
        while (x + n < w && n < 255 && IndexAt(x + n, y, colours) == index) ++n;
        row.push_back(static_cast<char>(n));
        row.push_back(static_cast<char>(layout.compression == 2 ? index << 4 | index : index));
        for (int i = 0; i < n; ++i)
          if (expected) expected->setPixel(x + i, y, PaletteColour(index));
        x += n;
      }
      row += std::string("\0\0", 2);
      pixels += row;
      continue;
    }
    uint32_t acc = 0;
    int accBits = 0;
    for (int x = 0; x < w; ++x) {
      QRgb colour;
      if (paletted) {
        const int index = IndexAt(x, y, colours);
        colour = PaletteColour(index);
        acc = acc << bits | static_cast<uint32_t>(index);
        accBits += bits;
        if (accBits == 8) row.push_back(static_cast<char>(acc)), acc = 0, accBits = 0;
      } else {
        const uint32_t in[3] = {Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2)};
        if (bits == 24) {
          const uint32_t r = in[0] & 0xFF, g = in[1] & 0xFF, b = in[2] & 0xFF;
          colour = qRgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
          const char bgr[3] = {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
          row.append(bgr, 3);
        } else {
          // Without bit-fields: 5-5-5 in 16 bits, 8-8-8 in 32.
          const uint32_t plain16[3] = {0x7C00u, 0x03E0u, 0x001Fu}, plain32[3] = {0xFF0000u, 0xFF00u, 0xFFu};
          const uint32_t* m = bitFields ? layout.masks : bits == 16 ? plain16 : plain32;
          uint32_t value = 0;
          int out[3];
          for (int c = 0; c < 3; ++c) {
            const uint32_t top = m[c] >> Shift(m[c]);
            const uint32_t v = in[c] & top;
            value |= v << Shift(m[c]);
            out[c] = Widen(v, top);
          }
          colour = qRgb(out[0], out[1], out[2]);
          if (bits == 16) {
            Put(row, value, 2);
          } else {
            // The bits no mask names are not alpha in the 40-byte layout: they must not show.
            value |= static_cast<uint32_t>(x * 29 + 3) * 0x01010101u & ~(m[0] | m[1] | m[2]);
            Put(row, value, 4);
          }
        }
      }
      if (expected) expected->setPixel(x, y, colour);
    }
    if (accBits > 0) row.push_back(static_cast<char>(acc << (8 - accBits)));
    row.resize(rowBytes, '\0');
    pixels += row;
  }
  if (layout.compression == 1 || layout.compression == 2) pixels += std::string("\0\1", 2);
  std::string tables;
  if (bitFields)
    for (uint32_t m : layout.masks) Put(tables, m, 4);
  for (int i = 0; i < colours; ++i) Put(tables, PaletteColour(i) & 0xFFFFFF, 4);
  const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(tables.size());
  std::string b = "BM";
  Put(b, offBits + static_cast<uint32_t>(pixels.size()), 4);
  Put(b, 0, 4);
  Put(b, offBits, 4);
  Put(b, 40, 4);
  Put(b, static_cast<uint32_t>(w), 4);
  Put(b, static_cast<uint32_t>(layout.topDown ? -h : h), 4);
  Put(b, 1, 2);
  Put(b, static_cast<uint32_t>(bits), 2);
  Put(b, layout.compression, 4);
  Put(b, static_cast<uint32_t>(pixels.size()), 4);
  Put(b, 2835, 4);
  Put(b, 2835, 4);
  Put(b, static_cast<uint32_t>(colours), 4);
  Put(b, 0, 4);
  return b + tables + pixels;
}

// The same file with the 52-byte information header (the 40-byte one and the red, green and blue masks)
// or the 56-byte one (and the alpha mask), as other programs write them, or a longer one (108 or 124
// bytes: colour space, gamma and profile fields follow, all 0 here). Without bit-fields the masks are
// there but say nothing; a writer puts the usual ones. The alpha mask names the bits no colour mask names.
inline std::string WithInfoHeaderSize(const std::string& forty, uint32_t headerSize) {
  using namespace bmpdetail;
  std::string b = forty;
  const bool bitFields = BmpField(b, 30, 4) == 3;
  const uint32_t bits = BmpField(b, 28, 2);
  const uint32_t named =
      bitFields ? BmpField(b, 54, 4) | BmpField(b, 58, 4) | BmpField(b, 62, 4) : 0x00FFFFFFu;
  const uint32_t alphaMask = bits == 32 ? ~named : bits == 16 ? ~named & 0xFFFFu : 0;
  std::string masks;
  if (!bitFields) Put(masks, 0x00FF0000, 4), Put(masks, 0x0000FF00, 4), Put(masks, 0x000000FF, 4);
  if (headerSize >= 56) Put(masks, alphaMask, 4);
  if (headerSize > 56) masks.append(headerSize - 56, '\0');
  b.insert(bitFields ? 14 + 52 : 14 + 40, masks);
  Set(b, 2, BmpField(b, 2, 4) + static_cast<uint32_t>(masks.size()));
  Set(b, 10, BmpField(b, 10, 4) + static_cast<uint32_t>(masks.size()));
  Set(b, 14, headerSize);
  return b;
}

}  // namespace zvtest
