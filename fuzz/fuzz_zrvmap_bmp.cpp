// The map utility's BMP checks in front of the image reader: a file that lies about its size, its
// pixel data or its depth is refused with a message, never read past its end.
#include <QImage>
#include <QString>

#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "maputil/map_file.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// An uncompressed bitmap with an info header (of any layout) is only accepted when all its rows are in
// the file.
bool RowsMissing(const uint8_t* data, size_t size) {
  if (size < 34 || Le32(data + 14) < 40 || (Le32(data + 30) != 0 && Le32(data + 30) != 3)) return false;
  int64_t w = std::llabs(int64_t{static_cast<int32_t>(Le32(data + 18))});
  int64_t h = std::llabs(int64_t{static_cast<int32_t>(Le32(data + 22))});
  int64_t bits = data[28] | (data[29] << 8);
  return int64_t{Le32(data + 10)} + (w * bits + 31) / 32 * 4 * h > static_cast<int64_t>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path path = zvfuzz::WriteInput(data, size, "fuzz.bmp");
  QImage image;
  QString error;
  bool ok = zrvmap::LoadBitmapFile(QString::fromStdString(path.string()), image, error);
  if (ok && (image.isNull() || image.width() > zrvmap::kMaxSide || image.height() > zrvmap::kMaxSide))
    zvfuzz::Fail("accepted an image outside the limits");
  if (!ok && error.isEmpty()) zvfuzz::Fail("refused without a message");
  if (ok && RowsMissing(data, size)) zvfuzz::Fail("accepted a bitmap whose rows are cut off");
  return 0;
}
