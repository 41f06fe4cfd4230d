/*
 * Reads and writes ".cvm" vector maps. The header is decoded and encoded field by field at fixed
 * little-endian offsets; the object records are parsed with bounds checks; layer lookups and a
 * map-to-pixel transform are built from the result. Load clears the map first, rejects a bad
 * header, and keeps the header and WorkingZoom only once parsing finishes, so Transform and the
 * layer queries rely on a successful Load. WriteVectorMapHeaderFile re-encodes only the header of
 * an existing file and keeps the object records that follow it unchanged.
 */
#include "core/vector_map.h"

#include <cstdio>
#include <cstring>

#include "core/little_endian.h"
#include "core/rounding.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"

namespace {

// Shortest %g form for the log dump, e.g. 1.5 as "1.5" and 0.00001 as "1e-05".
std::string General(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

// Checks only the length and not the magic; the reserved bytes are kept so that Encode writes them
// back unchanged.
bool DecodeVectorMapHeader(const uint8_t* d, size_t size, VectorMapHeader& h) {
  if (d == nullptr || size < kVectorMapHeaderSize) return false;
  std::memcpy(h.magic, d, 2);
  std::memcpy(h.Reserved2, d + 2, 6);
  h.numObjects = GetLittleEndian<int32_t>(d, 8);
  std::memcpy(h.Reserved12, d + 12, 16);
  h.minx = GetLittleEndian<int32_t>(d, 28);
  h.miny = GetLittleEndian<int32_t>(d, 32);
  h.maxx = GetLittleEndian<int32_t>(d, 36);
  h.maxy = GetLittleEndian<int32_t>(d, 40);
  std::memcpy(h.Reserved44, d + 44, 4);
  h.zoom = GetLittleEndian<double>(d, 48);
  h.aspect = GetLittleEndian<double>(d, 56);
  h.left = GetLittleEndian<double>(d, 64);
  h.top = GetLittleEndian<double>(d, 72);
  for (int i = 0; i < 10; ++i) h.LayerColours[i] = GetLittleEndian<uint32_t>(d, 80 + 4 * i);
  std::memcpy(h.Reserved120, d + 120, 16);
  std::memcpy(h.LayerNames, d + 136, sizeof h.LayerNames);
  for (int i = 0; i < kVectorLayers; ++i) h.LayerFirstObject[i] = GetLittleEndian<int32_t>(d, 280 + 4 * i);
  std::memcpy(h.Reserved316, d + 316, 4);
  return true;
}

// o must hold at least 320 bytes; every byte is written, reserved ones included.
void EncodeVectorMapHeader(const VectorMapHeader& h, uint8_t o[kVectorMapHeaderSize]) {
  std::memcpy(o, h.magic, 2);
  std::memcpy(o + 2, h.Reserved2, 6);
  PutLittleEndian(o, 8, h.numObjects);
  std::memcpy(o + 12, h.Reserved12, 16);
  PutLittleEndian(o, 28, h.minx);
  PutLittleEndian(o, 32, h.miny);
  PutLittleEndian(o, 36, h.maxx);
  PutLittleEndian(o, 40, h.maxy);
  std::memcpy(o + 44, h.Reserved44, 4);
  PutLittleEndian(o, 48, h.zoom);
  PutLittleEndian(o, 56, h.aspect);
  PutLittleEndian(o, 64, h.left);
  PutLittleEndian(o, 72, h.top);
  for (int i = 0; i < 10; ++i) PutLittleEndian(o, 80 + 4 * i, h.LayerColours[i]);
  std::memcpy(o + 120, h.Reserved120, 16);
  std::memcpy(o + 136, h.LayerNames, sizeof h.LayerNames);
  for (int i = 0; i < kVectorLayers; ++i) PutLittleEndian(o, 280 + 4 * i, h.LayerFirstObject[i]);
  std::memcpy(o + 316, h.Reserved316, 4);
}

// Unknown classes fall to the default, so 7 or -1 colour like class 0: pen 0, brush 1.
VectorClassColours VectorClassIndices(int32_t colourClass) {
  switch (colourClass) {
    case 1: return {2, 3};
    case 2: return {4, 5};
    case 3: return {6, 6};
    case 4: return {8, 1};
    case 5: return {9, 1};
    case 6: return {7, 1};
    default: return {0, 1};
  }
}

// Example: class 2 edits index 4 for the outline and 5 for the fill; class 3 edits 6 either way.
int VectorColourEditIndex(int32_t colourClass, bool outline) {
  const VectorClassColours c = VectorClassIndices(colourClass);
  return outline ? c.pen : c.brush;
}

// (1 - zoom) * W / 2 keeps the picture centre fixed: with W 800 and zoom 2, a point scaled to 400
// gives 800 - 400 = 400. The 0.5 rounds before truncation.
int32_t VectorTransform::X(int32_t x) const {
  return TruncToInt((sx * x + L) * zoom + (1 - zoom) * W * 0.5 + 0.5 + offX);
}

// y grows upward on the map: it is measured down from maxy and stretched by aspect before the same
// zoom about the centre.
int32_t VectorTransform::Y(int32_t y) const {
  return TruncToInt((maxy * sy - T - y * sy * aspect) * zoom + (1 - zoom) * H * 0.5 + 0.5 + offY);
}

bool VectorMap::Load(const uint8_t* data, size_t size, const LogFn& log) {
  // Freeing first means that every early return leaves the map empty and not loaded.
  Free();
  VectorMapHeader h{};
  if (!DecodeVectorMapHeader(data, size, h)) return false;
  if (h.magic[0] != 'M' || h.magic[1] != 'V') return false;
  if (log) {
    log("***** CVM data dump *****");
    log("FH numObjects " + std::to_string(h.numObjects));
    log("FH maxx, maxy " + std::to_string(h.maxx) + "," + std::to_string(h.maxy));
    log("FH minx, miny " + std::to_string(h.minx) + "," + std::to_string(h.miny));
    log("FH zoom, aspect " + General(h.zoom) + "," + General(h.aspect));
    log("FH left, top " + General(h.left) + "," + General(h.top));
  }
  // An empty extent would divide by zero when scaling to the picture.
  if (h.numObjects < 0 || h.maxx == h.minx || h.maxy == h.miny) return false;

  // The count can never exceed the records the rest of the file has room for.
  const size_t body = size - kVectorMapHeaderSize;
  const size_t count = std::min<size_t>(static_cast<size_t>(h.numObjects), body / kVectorObjectHeadSize);
  Objects.reserve(count);
  size_t at = kVectorMapHeaderSize;
  while (Objects.size() < count && size - at >= kVectorObjectHeadSize) {
    VectorMapObject o;
    o.ObjectKind = GetLittleEndian<int32_t>(data, at);
    o.ColourClass = GetLittleEndian<int32_t>(data, at + 4);
    const int32_t points = GetLittleEndian<int32_t>(data, at + 8);
    at += kVectorObjectHeadSize;
    // Dividing instead of multiplying points by 8 avoids overflow. Example: 40 bytes left and 6
    // points gives 6 > 5, so parsing stops; the records already read are kept.
    if (points < 0 || static_cast<size_t>(points) > (size - at) / 8) break;  // a point list past the end
    o.Points.resize(static_cast<size_t>(points));
    for (auto& p : o.Points) {
      p.x = GetLittleEndian<int32_t>(data, at);
      p.y = GetLittleEndian<int32_t>(data, at + 4);
      at += 8;
    }
    Objects.push_back(std::move(o));
  }
  Header = h;
  // Each load resets the working zoom to the file's own zoom.
  WorkingZoom = h.zoom;
  loaded_ = true;
  return true;
}

namespace {
// Far above any map the map utility writes.
constexpr uint64_t kMaxVectorMapFileBytes = uint64_t{64} * 1024 * 1024;
}  // namespace

bool VectorMap::LoadFile(const std::string& path, const LogFn& log) {
  Free();
  std::string bytes, why;
  if (ReadWholeFile(path, bytes, kMaxVectorMapFileBytes, &why) != ReadResult::Ok) {
    // A read error without a reason is not logged.
    if (log && !why.empty()) log("Vector map " + path + " not read: " + why);
    return false;
  }
  return Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), log);
}

void VectorMap::Free() {
  Objects.clear();
  // Asks the vector to release its storage as well as its elements.
  Objects.shrink_to_fit();
  loaded_ = false;
}

std::string VectorMap::LayerName(int layer) const {
  if (layer < 0 || layer >= kVectorLayers) return {};
  const char* n = Header.LayerNames[layer];
  // strnlen bounds the name to 16 bytes, as there may be no terminator.
  return std::string(n, strnlen(n, sizeof Header.LayerNames[layer]));
}

int32_t VectorMap::LayerFirstObject(int layer) const {
  if (layer < 0 || layer >= kVectorLayers) return -1;
  const int32_t first = Header.LayerFirstObject[layer];
  // Checked against the records actually read, not the header's count.
  return first >= 0 && static_cast<size_t>(first) < Objects.size() ? first : -1;
}

std::vector<int> VectorMap::NamedLayers() const {
  std::vector<int> layers;
  for (int j = 0; j < kVectorLayers; ++j)
    if (!LayerName(j).empty()) layers.push_back(j);
  return layers;
}

VectorTransform VectorMap::Transform(int32_t width, int32_t height, double offX, double offY) const {
  VectorTransform t;
  t.W = width;
  t.H = height;
  // Relies on Load refusing maps with equal extents.
  t.sx = width / (static_cast<double>(Header.maxx) - Header.minx);
  t.sy = height / (static_cast<double>(Header.maxy) - Header.miny);
  t.zoom = WorkingZoom;
  t.aspect = Header.aspect;
  // Example: left 50 with width 800 shifts the map by 80 pixels.
  t.L = width * 0.002 * Header.left;
  t.T = height * 0.002 * Header.top;
  t.offX = offX;
  t.offY = offY;
  t.maxy = Header.maxy;
  return t;
}

bool WriteVectorMapHeaderFile(const std::string& path, const VectorMapHeader& header) {
  std::string bytes;
  // Files shorter than a header are refused; the bytes after 320 are written back as read.
  if (ReadWholeFile(path, bytes, kMaxVectorMapFileBytes) != ReadResult::Ok || bytes.size() < kVectorMapHeaderSize)
    return false;
  EncodeVectorMapHeader(header, reinterpret_cast<uint8_t*>(bytes.data()));
  return WriteFileAtomically(path, bytes.data(), bytes.size());
}
