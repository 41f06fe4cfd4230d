#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "core/little_endian.h"
#include "core/vector_map.h"

namespace zvtest {

struct CvmObject {
  int32_t kind;
  int32_t colourClass;
  std::vector<VectorPoint> points;
  int32_t pointCountOverride = -1;  // a count that lies about the points that follow
};

// A ".cvm" header over a 0..1000 square, zoom and aspect 1, no shift; colours by index.
inline VectorMapHeader CvmHeader(int32_t numObjects) {
  VectorMapHeader h{};
  h.magic[0] = 'M';
  h.magic[1] = 'V';
  h.numObjects = numObjects;
  h.minx = h.miny = 0;
  h.maxx = h.maxy = 1000;
  h.zoom = h.aspect = 1.0;
  const uint32_t colours[10] = {0x0000FF, 0x00FF00, 0xFFFFFF, 0x400000, 0x00FFFF,
                                0xFF00FF, 0x808080, 0x123456, 0x654321, 0x0080FF};
  std::memcpy(h.LayerColours, colours, sizeof colours);
  for (int32_t& f : h.LayerFirstObject) f = -1;
  return h;
}

inline std::string CvmBytes(const VectorMapHeader& h, const std::vector<CvmObject>& objects) {
  std::string out(kVectorMapHeaderSize, '\0');
  EncodeVectorMapHeader(h, reinterpret_cast<uint8_t*>(out.data()));
  for (const CvmObject& o : objects) {
    uint8_t head[12];
    PutLittleEndian(head, 0, o.kind);
    PutLittleEndian(head, 4, o.colourClass);
    PutLittleEndian(head, 8, o.pointCountOverride >= 0 ? o.pointCountOverride : static_cast<int32_t>(o.points.size()));
    out.append(reinterpret_cast<char*>(head), 12);
    for (const VectorPoint& p : o.points) {
      uint8_t xy[8];
      PutLittleEndian(xy, 0, p.x);
      PutLittleEndian(xy, 4, p.y);
      out.append(reinterpret_cast<char*>(xy), 8);
    }
  }
  return out;
}

// Three layers: "Land" (a filled square of class 0), an unnamed layer (a polyline of class 1) and
// "Roads" (a filled square of class 2).
inline std::string GoodCvm() {
  VectorMapHeader h = CvmHeader(3);
  std::strcpy(h.LayerNames[0], "Land");
  std::strcpy(h.LayerNames[2], "Roads");
  h.LayerFirstObject[0] = 0;
  h.LayerFirstObject[1] = 1;
  h.LayerFirstObject[2] = 2;
  return CvmBytes(h, {{0, 0, {{100, 100}, {400, 100}, {400, 400}, {100, 400}}},
                      {1, 1, {{500, 500}, {900, 500}}},
                      {0, 2, {{600, 600}, {900, 600}, {900, 900}, {600, 900}}}});
}

}  // namespace zvtest
