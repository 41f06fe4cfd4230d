#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// A ".cvm" vector map: a 320-byte header with the colour table and up to nine named layers, then object
// records (kind, colour class, point count, points) to the end of the file. Little-endian.
#pragma pack(push, 1)
struct VectorMapHeader {
  char magic[2];  // "MV"
  uint8_t Reserved2[6];
  int32_t numObjects;
  uint8_t Reserved12[16];
  int32_t minx;
  int32_t miny;
  int32_t maxx;
  int32_t maxy;
  uint8_t Reserved44[4];
  double zoom;    // about the centre at the full range
  double aspect;  // factor applied to y
  double left;    // units of 0.002 x the picture width
  double top;     // units of 0.002 x the picture height
  uint32_t LayerColours[10];  // 0x00BBGGRR
  uint8_t Reserved120[16];
  char LayerNames[9][16];     // NUL-terminated; empty = no layer
  int32_t LayerFirstObject[9];  // -1 = none
  uint8_t Reserved316[4];
};
#pragma pack(pop)

static_assert(sizeof(VectorMapHeader) == 320);
static_assert(std::is_trivially_copyable_v<VectorMapHeader>);
static_assert(offsetof(VectorMapHeader, magic) == 0);
static_assert(offsetof(VectorMapHeader, Reserved2) == 2);
static_assert(offsetof(VectorMapHeader, numObjects) == 8);
static_assert(offsetof(VectorMapHeader, Reserved12) == 12);
static_assert(offsetof(VectorMapHeader, minx) == 28);
static_assert(offsetof(VectorMapHeader, miny) == 32);
static_assert(offsetof(VectorMapHeader, maxx) == 36);
static_assert(offsetof(VectorMapHeader, maxy) == 40);
static_assert(offsetof(VectorMapHeader, Reserved44) == 44);
static_assert(offsetof(VectorMapHeader, zoom) == 48);
static_assert(offsetof(VectorMapHeader, aspect) == 56);
static_assert(offsetof(VectorMapHeader, left) == 64);
static_assert(offsetof(VectorMapHeader, top) == 72);
static_assert(offsetof(VectorMapHeader, LayerColours) == 80);
static_assert(offsetof(VectorMapHeader, Reserved120) == 120);
static_assert(offsetof(VectorMapHeader, LayerNames) == 136);
static_assert(offsetof(VectorMapHeader, LayerFirstObject) == 280);
static_assert(offsetof(VectorMapHeader, Reserved316) == 316);

constexpr size_t kVectorMapHeaderSize = sizeof(VectorMapHeader);
constexpr size_t kVectorObjectHeadSize = 12;  // kind, colour class, point count
constexpr int kVectorLayers = 9;

// Explicit little-endian images of the header.
bool DecodeVectorMapHeader(const uint8_t* data, size_t size, VectorMapHeader& out);
void EncodeVectorMapHeader(const VectorMapHeader& h, uint8_t out[kVectorMapHeaderSize]);

struct VectorPoint {
  int32_t x;
  int32_t y;
};

struct VectorMapObject {
  int32_t ObjectKind = 0;   // 0 filled polygon, 1 polyline, others skipped
  int32_t ColourClass = 0;  // 0..6; others count as 0
  std::vector<VectorPoint> Points;
};

// Pen (outline) and brush (fill) indices into LayerColours of a colour class.
struct VectorClassColours {
  int pen;
  int brush;
};
VectorClassColours VectorClassIndices(int32_t colourClass);

// Which colour index an edit of a class stores into: the outline goes to the pen index, the fill to the
// brush index (class 3 keeps both in one; the shared fill of classes 0, 4, 5, 6 is index 1).
int VectorColourEditIndex(int32_t colourClass, bool outline);

// Map units to picture pixels at the working zoom and offsets (pixels).
struct VectorTransform {
  double sx = 0, sy = 0, zoom = 1, aspect = 1, L = 0, T = 0, W = 0, H = 0, offX = 0, offY = 0, maxy = 0;
  // Saturating: a hostile header never makes an out-of-range conversion.
  int32_t X(int32_t x) const;
  int32_t Y(int32_t y) const;
};

class VectorMap {
 public:
  using LogFn = std::function<void(const std::string&)>;

  VectorMapHeader Header{};
  // Only the records the file really holds, never more than its object count.
  std::vector<VectorMapObject> Objects;
  double WorkingZoom = 1.0;

  // Parses a whole file image. Refused: shorter than the header, wrong magic, a negative object count,
  // an empty extent. Records stop at the count, at the end of the data or at a record whose points
  // run past the end. On failure the map is left empty.
  bool Load(const uint8_t* data, size_t size, const LogFn& log);
  bool LoadFile(const std::string& path, const LogFn& log);
  void Free();
  bool Loaded() const { return loaded_; }

  // Bounded: a name without its terminator stops at 16 characters.
  std::string LayerName(int layer) const;
  // The layer's first object, or -1 when none or out of the objects read.
  int32_t LayerFirstObject(int layer) const;
  // The layer positions the dialog lists: every layer with a name, in order.
  std::vector<int> NamedLayers() const;

  VectorTransform Transform(int32_t width, int32_t height, double offX, double offY) const;

 private:
  bool loaded_ = false;
};

// Writes the header copy over the first 320 bytes of the file: the whole file goes through a temporary
// copy renamed over it, so a failed write leaves the old file. False when the file cannot be read, is
// shorter than a header or the write fails.
bool WriteVectorMapHeaderFile(const std::string& path, const VectorMapHeader& header);
