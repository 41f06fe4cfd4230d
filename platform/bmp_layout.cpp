#include "platform/bmp_layout.h"

namespace {

uint32_t Le(const uint8_t* d, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[i];
  return v;
}

void PutLe(uint8_t* d, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr size_t kFileHeader = sizeof(BmpFileHeader);
// Every information header of 40 bytes or more has the red, green and blue masks of bit-fields here: the
// 40-byte one right after itself, the longer ones within.
constexpr size_t kMasksAt = kFileHeader + kBmpInfoHeaderSize;
constexpr size_t kPlainHeaders = kFileHeader + kBmpInfoHeaderSize;  // of a bitmap without masks or palette

// One colour mask: its bits shifted down to bit 0 give a value from 0 to `top`.
struct ChannelMask {
  uint32_t mask;
  int shift;
  uint32_t top;
};

ChannelMask MaskOf(uint32_t mask) {
  int shift = 0;
  while (shift < 31 && (mask >> shift & 1) == 0) ++shift;
  return {mask, shift, mask >> shift};
}

// round(v * 255 / top), in integers.
uint8_t ScaledTo8Bits(uint32_t pixel, const ChannelMask& m) {
  if (m.top == 0) return 0;
  const uint64_t v = (pixel & m.mask) >> m.shift;
  return static_cast<uint8_t>((v * 510 + m.top) / (uint64_t{2} * m.top));
}

}  // namespace

bool LoadBmpFileHeader(const uint8_t* data, size_t size, BmpFileHeader& out) {
  if (data == nullptr || size < sizeof(BmpFileHeader)) return false;
  out.type[0] = static_cast<char>(data[0]);
  out.type[1] = static_cast<char>(data[1]);
  out.fileSize = Le(data + 2, 4);
  out.reserved1 = static_cast<uint16_t>(Le(data + 6, 2));
  out.reserved2 = static_cast<uint16_t>(Le(data + 8, 2));
  out.offBits = Le(data + 10, 4);
  return true;
}

bool LoadBmpInfoHeader(const uint8_t* data, size_t size, BmpInfoHeader& out) {
  if (data == nullptr || size < sizeof(BmpInfoHeader)) return false;
  out.size = Le(data, 4);
  out.width = static_cast<int32_t>(Le(data + 4, 4));
  out.height = static_cast<int32_t>(Le(data + 8, 4));
  out.planes = static_cast<uint16_t>(Le(data + 12, 2));
  out.bitCount = static_cast<uint16_t>(Le(data + 14, 2));
  out.compression = Le(data + 16, 4);
  out.sizeImage = Le(data + 20, 4);
  out.xPelsPerMeter = static_cast<int32_t>(Le(data + 24, 4));
  out.yPelsPerMeter = static_cast<int32_t>(Le(data + 28, 4));
  out.clrUsed = Le(data + 32, 4);
  out.clrImportant = Le(data + 36, 4);
  return true;
}

void SaveBmpFileHeader(const BmpFileHeader& h, uint8_t out[sizeof(BmpFileHeader)]) {
  out[0] = static_cast<uint8_t>(h.type[0]);
  out[1] = static_cast<uint8_t>(h.type[1]);
  PutLe(out + 2, h.fileSize, 4);
  PutLe(out + 6, h.reserved1, 2);
  PutLe(out + 8, h.reserved2, 2);
  PutLe(out + 10, h.offBits, 4);
}

void SaveBmpInfoHeader(const BmpInfoHeader& h, uint8_t out[sizeof(BmpInfoHeader)]) {
  PutLe(out, h.size, 4);
  PutLe(out + 4, static_cast<uint32_t>(h.width), 4);
  PutLe(out + 8, static_cast<uint32_t>(h.height), 4);
  PutLe(out + 12, h.planes, 2);
  PutLe(out + 14, h.bitCount, 2);
  PutLe(out + 16, h.compression, 4);
  PutLe(out + 20, h.sizeImage, 4);
  PutLe(out + 24, static_cast<uint32_t>(h.xPelsPerMeter), 4);
  PutLe(out + 28, static_cast<uint32_t>(h.yPelsPerMeter), 4);
  PutLe(out + 32, h.clrUsed, 4);
  PutLe(out + 36, h.clrImportant, 4);
}

bool ReadBmpStated(const uint8_t* data, size_t size, BmpStated& out) {
  BmpFileHeader file{};
  if (!LoadBmpFileHeader(data, size, file) || file.type[0] != 'B' || file.type[1] != 'M') return false;
  const uint8_t* info = data + kFileHeader;
  const size_t left = size - kFileHeader;
  if (left < 4) return false;
  BmpStated s;
  s.offBits = file.offBits;
  if (Le(info, 4) == kBmpCoreHeaderSize) {
    if (left < kBmpCoreHeaderSize) return false;
    s.width = Le(info + 4, 2);
    s.height = Le(info + 6, 2);
    s.bits = Le(info + 10, 2);
  } else {
    // The fields up to the compression are all the checks need; a shorter header is the reader's to refuse.
    if (left < 20) return false;
    s.width = static_cast<int32_t>(Le(info + 4, 4));
    s.height = static_cast<int32_t>(Le(info + 8, 4));
    s.bits = Le(info + 14, 2);
    s.compression = Le(info + 16, 4);
  }
  s.width = s.width < 0 ? -s.width : s.width;
  s.height = s.height < 0 ? -s.height : s.height;
  out = s;
  return true;
}

bool BmpRowsComplete(const uint8_t* data, size_t size) {
  BmpStated s;
  if (!ReadBmpStated(data, size, s)) return false;
  if (s.compression != 0 && s.compression != kBmpBitFields) return true;
  const int64_t rowBytes = (s.width * s.bits + 31) / 32 * 4;
  if (s.offBits > size) return false;
  // Divided, not multiplied: a lying header cannot overflow the sum.
  return rowBytes == 0 ||
         s.height <= static_cast<int64_t>((size - s.offBits) / static_cast<uint64_t>(rowBytes));
}

bool BmpWithInfoHeader40(const uint8_t* data, size_t size, std::string& out) {
  BmpFileHeader file{};
  BmpInfoHeader info{};
  if (!LoadBmpFileHeader(data, size, file) || file.type[0] != 'B' || file.type[1] != 'M') return false;
  if (!LoadBmpInfoHeader(data + kFileHeader, size - kFileHeader, info)) return false;
  if (info.size != kBmpRgbMasksHeaderSize && info.size != kBmpAlphaMaskHeaderSize) return false;
  const size_t headerEnd = kFileHeader + info.size;
  if (size < headerEnd) return false;
  // The 40-byte header reads the red, green and blue masks right after itself, where these layouts keep
  // them; without bit-fields it reads no masks, and the palette follows the header at once.
  const size_t kept = info.compression == kBmpBitFields ? kBmpRgbMasksHeaderSize : kBmpInfoHeaderSize;
  const uint32_t removed = info.size - static_cast<uint32_t>(kept);
  out.clear();
  out.reserve(size - removed);
  out.resize(kFileHeader + kBmpInfoHeaderSize);
  auto* head = reinterpret_cast<uint8_t*>(out.data());
  if (file.fileSize == size) file.fileSize -= removed;
  // Pixel data placed inside the header is the reader's to judge, as with the 40-byte layout.
  if (file.offBits >= headerEnd) file.offBits -= removed;
  SaveBmpFileHeader(file, head);
  info.size = kBmpInfoHeaderSize;
  SaveBmpInfoHeader(info, head + kFileHeader);
  out.append(reinterpret_cast<const char*>(data) + kFileHeader + kBmpInfoHeaderSize,
             kept - kBmpInfoHeaderSize);
  out.append(reinterpret_cast<const char*>(data) + headerEnd, size - headerEnd);
  return true;
}

bool BmpWithByteChannels(const uint8_t* data, size_t size, std::string& out) {
  BmpFileHeader file{};
  BmpInfoHeader info{};
  if (!LoadBmpFileHeader(data, size, file) || file.type[0] != 'B' || file.type[1] != 'M') return false;
  if (!LoadBmpInfoHeader(data + kFileHeader, size - kFileHeader, info)) return false;
  if (info.size < kBmpInfoHeaderSize || info.compression != kBmpBitFields ||
      (info.bitCount != 16 && info.bitCount != 32) || size < kMasksAt + 12)
    return false;
  const ChannelMask red = MaskOf(Le(data + kMasksAt, 4));
  const ChannelMask green = MaskOf(Le(data + kMasksAt + 4, 4));
  const ChannelMask blue = MaskOf(Le(data + kMasksAt + 8, 4));
  // Masks of up to eight bits the reader scales itself.
  if (red.top <= 0xFF && green.top <= 0xFF && blue.top <= 0xFF) return false;
  if (info.width <= 0 || info.height == 0 || !BmpRowsComplete(data, size)) return false;
  const uint64_t width = static_cast<uint64_t>(info.width);
  const uint64_t height = static_cast<uint64_t>(info.height < 0 ? -int64_t{info.height} : int64_t{info.height});
  const uint64_t pixelBytes = info.bitCount / 8u;
  const uint64_t rowBytes = (width * info.bitCount + 31) / 32 * 4;
  // At most twice the file's pixel data, as every row of it is in the file.
  const uint64_t outPixels = width * 4 * height;
  if (kPlainHeaders + outPixels > UINT32_MAX) return false;
  std::string plain(kPlainHeaders + outPixels, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(plain.data());
  BmpFileHeader plainFile = file;
  plainFile.fileSize = static_cast<uint32_t>(plain.size());
  plainFile.offBits = static_cast<uint32_t>(kPlainHeaders);
  SaveBmpFileHeader(plainFile, bytes);
  BmpInfoHeader plainInfo = info;
  plainInfo.size = kBmpInfoHeaderSize;
  plainInfo.bitCount = 32;
  plainInfo.compression = 0;
  plainInfo.sizeImage = static_cast<uint32_t>(outPixels);
  plainInfo.clrUsed = plainInfo.clrImportant = 0;
  SaveBmpInfoHeader(plainInfo, bytes + kFileHeader);
  uint8_t* to = bytes + kPlainHeaders;
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* from = data + file.offBits + y * rowBytes;
    for (uint64_t x = 0; x < width; ++x, from += pixelBytes, to += 4) {
      const uint32_t pixel = Le(from, static_cast<int>(pixelBytes));
      to[0] = ScaledTo8Bits(pixel, blue);
      to[1] = ScaledTo8Bits(pixel, green);
      to[2] = ScaledTo8Bits(pixel, red);
    }
  }
  out.swap(plain);
  return true;
}

bool BmpForImageReader(const uint8_t* data, size_t size, std::string& out) {
  return BmpWithByteChannels(data, size, out) || BmpWithInfoHeader40(data, size, out);
}
