#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace zrvmap {

// Largest bitmap the utility accepts: big enough for any scanned map, small enough that the source,
// working and view copies fit in memory together.
inline constexpr int64_t kMaxSide = 16384;
inline constexpr int64_t kMaxPixels = int64_t{64} * 1024 * 1024;
// The largest file read: a bitmap of the most pixels at 32 bits, with the largest header and palette.
inline constexpr uint64_t kMaxFileBytes = uint64_t{kMaxPixels} * 4 + 14 + 124 + 1024;

// Reads a BMP file into `image` (32-bit RGB). On failure returns false, leaves `image` untouched and
// puts a message for the user in `error`.
bool LoadBitmapFile(const QString& path, QImage& image, QString& error);

// Writes `image` as BMP through a temporary file renamed over `path`, so a failed save never leaves a
// half-written map behind.
bool SaveBitmapFile(const QString& path, const QImage& image, QString& error);

}  // namespace zrvmap
