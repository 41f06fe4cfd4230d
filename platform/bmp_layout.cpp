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
