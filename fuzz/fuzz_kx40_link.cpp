// The serial detector's bytes: line assembly, then every sentence through the same evaluation a live
// detector's lines get (strikes into the ring, GPS into the heading and trip).
#include <string>

#include "core/kx40_sentences.h"
#include "core/zarvane_state.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZarvaneState& state = zvfuzz::State();
  // Feed in two pieces so that a line split across reads is exercised too.
  size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  state.KX40CollectLine(data, cut);
  state.KX40CollectLine(data + cut, size - cut);
  std::string line(reinterpret_cast<const char*>(data), size);
  ParseWimli(line);
  ParseWimst(line);
  ParseGpgga(line);
  ParseGprmc(line);
  return 0;
}
