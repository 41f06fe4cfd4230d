// The strike-rate graph's data file: any text loads without harm, and what loads saves back to a file
// that loads to the same buckets.
#include "core/zv24_graph.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"

namespace {

bool SameBuckets(const ZV24Graph& a, const ZV24Graph& b) {
  for (int c = 0; c < ZV24Graph::kChannels; ++c)
    for (int i = 0; i < ZV24Graph::kBuckets20; ++i)
      if (a.Value20(c, i) != b.Value20(c, i)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  std::filesystem::path home = zvfuzz::WorkDir() / "graphhome";
  std::filesystem::create_directories(home / "graph");
  ZV24Graph graph(clock, "fuzz", home.c_str(), 3600, false);
  zvfuzz::WriteInput(data, size, "graphhome/graph/" + graph.DataFilePath().filename().string());
  if (!graph.LoadData()) zvfuzz::Fail("data file does not open");
  if (!graph.SaveData()) zvfuzz::Fail("save failed");
  ZV24Graph back(clock, "fuzz2", home.c_str(), 3600, false);
  if (!back.LoadData()) zvfuzz::Fail("saved file does not open");
  if (!SameBuckets(graph, back)) zvfuzz::Fail("round trip changed the buckets");
  return 0;
}
