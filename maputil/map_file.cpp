#include "maputil/map_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSize>
#include <string>

#include "platform/bmp_layout.h"
#include "platform/file_ops.h"

namespace zrvmap {

namespace {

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
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    error = QStringLiteral("\"%1\" is not a bitmap (BMP) file.").arg(path);
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  BmpStated stated;
  if (ReadBmpStated(data, bytes.size(), stated) && TooLarge(stated.width, stated.height)) {
    error = QStringLiteral("\"%1\" is too large (%2 x %3 pixels); the limit is %4 x %4 and %5 pixels.")
                .arg(path)
                .arg(stated.width)
                .arg(stated.height)
                .arg(kMaxSide)
                .arg(kMaxPixels);
    return false;
  }
  // The image reader knows neither the 52- nor the 56-byte header that some programs write, and shows
  // colour masks wider than eight bits black.
  std::string plain;
  if (BmpForImageReader(data, bytes.size(), plain)) {
    bytes.swap(plain);
    data = reinterpret_cast<const uint8_t*>(bytes.data());
  }
  const QByteArray all = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer file;
  file.setData(all);
  file.open(QIODevice::ReadOnly);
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
  if (!BmpRowsComplete(data, bytes.size())) {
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
