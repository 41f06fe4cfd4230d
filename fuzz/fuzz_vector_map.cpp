// A vector map file that lies about its counts, its points or its extent: it loads no more than the
// file holds, every point transforms to a pixel without an out-of-range conversion, and the header
// image goes back to the same bytes.
#include <cstring>

#include "core/vector_map.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VectorMapHeader header{};
  if (DecodeVectorMapHeader(data, size, header)) {
    uint8_t image[kVectorMapHeaderSize];
    EncodeVectorMapHeader(header, image);
    if (std::memcmp(image, data, kVectorMapHeaderSize) != 0) zvfuzz::Fail("header round trip");
  }
  VectorMap map;
  if (!map.Load(data, size, [](const std::string&) {})) {
    if (!map.Objects.empty()) zvfuzz::Fail("refused map kept objects");
    return 0;
  }
  size_t points = 0;
  for (const auto& object : map.Objects) points += object.Points.size();
  if (points * sizeof(VectorPoint) > size) zvfuzz::Fail("more points than the file holds");
  for (int layer = 0; layer < kVectorLayers; ++layer) {
    if (map.LayerName(layer).size() > 16) zvfuzz::Fail("layer name past its field");
    int32_t first = map.LayerFirstObject(layer);
    if (first != -1 && (first < 0 || static_cast<size_t>(first) >= map.Objects.size()))
      zvfuzz::Fail("layer points outside the objects");
  }
  map.NamedLayers();
  for (int32_t side : {100, 1400}) {
    VectorTransform t = map.Transform(side, side, 3.0, -2.0);
    for (const auto& object : map.Objects)
      for (const auto& p : object.Points) {
        t.X(p.x);
        t.Y(p.y);
      }
  }
  return 0;
}
