#include "maputil/map_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSize>
#include <string>

#include "platform/file_ops.h"

namespace zrvmap {

namespace {

uint32_t Le32(const QByteArray& b, int at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const QByteArray& b, int at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The BMP decoder fills missing rows with garbage instead of failing, so an uncompressed file must hold
// every row its header promises.
bool PixelDataComplete(const QByteArray& head, int64_t fileSize) {
  if (head.size() < 30) return false;
  const uint32_t offBits = Le32(head, 10);
  const uint32_t infoSize = Le32(head, 14);
  if (infoSize < 40 || head.size() < 34) return true;  // old core header: leave it to the decoder
  const int64_t width = int32_t(Le32(head, 18));
  const int64_t height = int32_t(Le32(head, 22));
  const int64_t bits = Le16(head, 28);
  const uint32_t compression = Le32(head, 30);
  if (compression != 0 && compression != 3) return true;  // RLE: length is not fixed
  const int64_t rowBytes = ((width < 0 ? -width : width) * bits + 31) / 32 * 4;
  const int64_t rows = height < 0 ? -height : height;
  return int64_t{offBits} + rowBytes * rows <= fileSize;
}

// Width and height as the header states them, before the decoder allocates anything.
bool HeaderSize(const QByteArray& head, int64_t& w, int64_t& h) {
  if (head.size() < 26) return false;
  const uint32_t infoSize = Le32(head, 14);
  if (infoSize == 12) {
    w = Le16(head, 18);
    h = Le16(head, 20);
    return true;
  }
  w = int32_t(Le32(head, 18));
  h = int32_t(Le32(head, 22));
  w = w < 0 ? -w : w;
  h = h < 0 ? -h : h;
  return true;
}

bool TooLarge(int64_t w, int64_t h) { return w > kMaxSide || h > kMaxSide || w * h > kMaxPixels; }

}  // namespace

bool LoadBitmapFile(const QString& path, QImage& image, QString& error) {
  // Regular files only, opened without waiting and read up to the largest bitmap allowed: a FIFO or a
  // device chosen by mistake gets a message instead of a hung window.
  std::string bytes;
  std::string why;
  if (ReadWholeFile(path.toStdString(), bytes, kMaxFileBytes, &why) != ReadResult::Ok) {
    error = QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromStdString(why));
    return false;
  }
  const QByteArray all = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer file;
  file.setData(all);
  file.open(QIODevice::ReadOnly);
  const QByteArray head = all.left(64);
  if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') {
    error = QStringLiteral("\"%1\" is not a bitmap (BMP) file.").arg(path);
    return false;
  }
  int64_t w = 0;
  int64_t h = 0;
  if (HeaderSize(head, w, h) && TooLarge(w, h)) {
    error = QStringLiteral("\"%1\" is too large (%2 x %3 pixels); the limit is %4 x %4 and %5 pixels.")
                .arg(path).arg(w).arg(h).arg(kMaxSide).arg(kMaxPixels);
    return false;
  }
  QImageReader reader(&file, "bmp");
  const QSize size = reader.size();
  // A bitmap stored top row first states a negative height; the picture is as tall as its absolute value.
  const int64_t width = size.width(), height = size.height() < 0 ? -int64_t{size.height()} : size.height();
  if (!reader.canRead() || width <= 0 || height <= 0) {
    error = QStringLiteral("\"%1\" is not a readable bitmap.").arg(path);
    return false;
  }
  if (TooLarge(width, height)) {
    error = QStringLiteral("\"%1\" is too large.").arg(path);
    return false;
  }
  if (!PixelDataComplete(head, file.size())) {
    error = QStringLiteral("\"%1\" is truncated: the pixel data is incomplete.").arg(path);
    return false;
  }
  QImage loaded;
  if (!reader.read(&loaded) || loaded.isNull()) {
    error = QStringLiteral("\"%1\" could not be read: %2").arg(path, reader.errorString());
    return false;
  }
  image = loaded.convertToFormat(QImage::Format_RGB32);
  return true;
}

bool SaveBitmapFile(const QString& path, const QImage& image, QString& error) {
  if (image.isNull()) {
    error = QStringLiteral("There is no map to save.");
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  QImageWriter writer(&file, "bmp");
  if (!writer.write(image)) {
    error = QStringLiteral("Cannot write \"%1\": %2").arg(path, writer.errorString());
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace zrvmap
