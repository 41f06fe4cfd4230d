// The map utility's BMP checks in front of the image reader: a file that lies about its size, its
// pixel data or its depth is refused with a message, never read past its end.
#include <QImage>
#include <QString>

#include "fuzz/fuzz_support.h"
#include "maputil/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path path = zvfuzz::WriteInput(data, size, "fuzz.bmp");
  QImage image;
  QString error;
  bool ok = zrvmap::LoadBitmapFile(QString::fromStdString(path.string()), image, error);
  if (ok && (image.isNull() || image.width() > zrvmap::kMaxSide || image.height() > zrvmap::kMaxSide))
    zvfuzz::Fail("accepted an image outside the limits");
  if (!ok && error.isEmpty()) zvfuzz::Fail("refused without a message");
  return 0;
}
