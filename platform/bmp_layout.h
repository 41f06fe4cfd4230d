#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// BMP files at the byte level, for the program's map loader and the map utility's alike: what their
// headers state before the image reader sees them, and the header layouts other programs write that the
// image reader does not know. Pure over bytes. Little-endian.
#pragma pack(push, 1)
struct BmpFileHeader {
  char type[2];  // "BM"
  uint32_t fileSize;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t offBits;  // where the pixel data starts, from the start of the file
};

// The 40-byte information header. The 52- and 56-byte layouts are this one followed by the red, green
// and blue masks, and by the alpha mask.
struct BmpInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;  // negative: rows stored top first
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
#pragma pack(pop)

static_assert(sizeof(BmpFileHeader) == 14);
static_assert(std::is_trivially_copyable_v<BmpFileHeader>);
static_assert(offsetof(BmpFileHeader, type) == 0);
static_assert(offsetof(BmpFileHeader, fileSize) == 2);
static_assert(offsetof(BmpFileHeader, reserved1) == 6);
static_assert(offsetof(BmpFileHeader, reserved2) == 8);
static_assert(offsetof(BmpFileHeader, offBits) == 10);
static_assert(sizeof(BmpInfoHeader) == 40);
static_assert(std::is_trivially_copyable_v<BmpInfoHeader>);
static_assert(offsetof(BmpInfoHeader, size) == 0);
static_assert(offsetof(BmpInfoHeader, width) == 4);
static_assert(offsetof(BmpInfoHeader, height) == 8);
static_assert(offsetof(BmpInfoHeader, planes) == 12);
static_assert(offsetof(BmpInfoHeader, bitCount) == 14);
static_assert(offsetof(BmpInfoHeader, compression) == 16);
static_assert(offsetof(BmpInfoHeader, sizeImage) == 20);
static_assert(offsetof(BmpInfoHeader, xPelsPerMeter) == 24);
static_assert(offsetof(BmpInfoHeader, yPelsPerMeter) == 28);
static_assert(offsetof(BmpInfoHeader, clrUsed) == 32);
static_assert(offsetof(BmpInfoHeader, clrImportant) == 36);

inline constexpr uint32_t kBmpCoreHeaderSize = 12;  // the oldest layout: 16-bit width and height
inline constexpr uint32_t kBmpInfoHeaderSize = 40;
inline constexpr uint32_t kBmpRgbMasksHeaderSize = 52;
inline constexpr uint32_t kBmpAlphaMaskHeaderSize = 56;
inline constexpr uint32_t kBmpBitFields = 3;  // compression: pixels unpacked by the colour masks

// Explicit little-endian images of the two records; false when the bytes are too few.
bool LoadBmpFileHeader(const uint8_t* data, size_t size, BmpFileHeader& out);
bool LoadBmpInfoHeader(const uint8_t* data, size_t size, BmpInfoHeader& out);
void SaveBmpFileHeader(const BmpFileHeader& h, uint8_t out[sizeof(BmpFileHeader)]);
void SaveBmpInfoHeader(const BmpInfoHeader& h, uint8_t out[sizeof(BmpInfoHeader)]);

// Width, height and depth as the headers state them, of any layout (height as a magnitude). False when
// the file is not a bitmap or too short for them.
struct BmpStated {
  int64_t width = 0;
  int64_t height = 0;
  int64_t bits = 0;
  uint32_t compression = 0;
  uint32_t offBits = 0;
};
bool ReadBmpStated(const uint8_t* data, size_t size, BmpStated& out);

// The image reader fills rows missing from a cut-off uncompressed file with whatever it likes instead of
// failing, so such a file must hold every row its headers promise. Run-length data has no fixed length
// and passes. False too for a file that is not a bitmap or too short for its headers.
bool BmpRowsComplete(const uint8_t* data, size_t size);

// A bitmap with a 52- or 56-byte information header, as the same picture with the 40-byte one: the colour
// masks follow that header where bit-fields need them, the alpha mask goes (the 40-byte layout has none
// and maps are opaque), and the palette and pixels keep their bytes. False, and `out` untouched, for any
// other file.
bool BmpWithInfoHeader40(const uint8_t* data, size_t size, std::string& out);

// A bit-field bitmap (16 or 32 bits, any information header) with a colour mask wider than eight bits, as
// a plain 32-bit one with the 40-byte header: the image reader scales no such mask and shows the picture
// black. Each channel's value v of n bits becomes round(v * 255 / (2^n - 1)); alpha goes, as maps are
// opaque; the rows keep their order. False, and `out` untouched, for any other file and for one whose rows
// are cut off (the row check refuses that).
bool BmpWithByteChannels(const uint8_t* data, size_t size, std::string& out);

// The bitmap in a layout the image reader shows as it is meant: BmpWithByteChannels, else
// BmpWithInfoHeader40. False, and `out` untouched, when the file goes to the reader as it is.
bool BmpForImageReader(const uint8_t* data, size_t size, std::string& out);
