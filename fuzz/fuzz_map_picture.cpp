// Base and custom map pictures, JPEG through libjpeg with its error manager and BMP behind our header
// checks: a corrupt or truncated file fails with a reason and leaves the picture as it was, and an
// accepted one stays within the size limits.
#include <QImage>
#include <string>

#include "display/map_picture.h"
#include "fuzz/fuzz_support.h"

namespace {

void Check(bool ok, const QImage& before, const QImage& out, const std::string& error) {
  if (!ok) {
    if (error.empty()) zvfuzz::Fail("refused without a reason");
    if (out.cacheKey() != before.cacheKey()) zvfuzz::Fail("refused file changed the picture");
    return;
  }
  if (out.isNull() || out.width() > kMaxMapSide || out.height() > kMaxMapSide ||
      int64_t{out.width()} * out.height() > kMaxMapPixels)
    zvfuzz::Fail("accepted a picture outside the limits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QImage before(4, 4, QImage::Format_RGB32);
  // The first byte picks the decoder, as the file's extension would.
  if (size == 0) return 0;
  QImage out = before;
  std::string error;
  bool ok = (data[0] & 1) ? DecodeJpegMap(data + 1, size - 1, out, error)
                          : DecodeBitmapMap(data + 1, size - 1, out, error);
  Check(ok, before, out, error);
  return 0;
}
