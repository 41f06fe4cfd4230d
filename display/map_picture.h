#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

// Map pictures from the bytes of a BMP or JPEG file. Pure over bytes: no file, no window.

enum class MapFileKind { Bitmap, Jpeg, Unknown };

// By the last three letters of the path, letter case ignored: "bmp" a bitmap, "jpg" or "peg" (".jpeg")
// a JPEG. A path shorter than an extension is unknown.
MapFileKind MapKindOfPath(const std::string& path);

// The largest picture accepted, so that a lying header never asks for gigabytes.
inline constexpr int64_t kMaxMapSide = 16384;
inline constexpr int64_t kMaxMapPixels = int64_t{64} * 1024 * 1024;
// The largest map file read: an uncompressed picture of the largest size accepted, four bytes a pixel, far
// beyond what a real map needs.
inline constexpr uint64_t kMaxMapFileBytes = uint64_t{64} * 1024 * 1024;

// Baseline or progressive JPEG through libjpeg. A corrupt or truncated stream gives false and a reason;
// `out` is untouched then.
bool DecodeJpegMap(const uint8_t* data, size_t size, QImage& out, std::string& error);
bool DecodeBitmapMap(const uint8_t* data, size_t size, QImage& out, std::string& error);
