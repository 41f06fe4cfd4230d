// Stream cutting of the USB detector: capture frames per second through the parser.
#include <benchmark/benchmark.h>

#include <string>

#include "drivers/usb/kx60_stream_parser.h"

namespace {

struct CountingSink : Kx60StreamSink {
  int64_t captures = 0;
  int64_t messages = 0;
  void OnMessage(const KX60_MessageDataType&) override { ++messages; }
  void OnCapture(const KX60_CaptureDataType& c) override { captures += c.Channel3[0] >= 0; }
};

// 100 frames, each followed by a status line, as the detector sends them.
std::string MakeStream() {
  std::string stream;
  for (int f = 0; f < 100; ++f) {
    stream += '[';
    for (int i = 0; i < kKx60FramePayloadBytes; ++i) stream += static_cast<char>((i * 13 + f) & 0xFF);
    stream += ']';
    stream += "$WIST,000," + std::to_string(f) + ",0.0\n";
  }
  return stream;
}

// chunk: bytes handed over per read (2047 is what the reader takes from a full queue).
void BM_Kx60ParserFrames(benchmark::State& state) {
  const std::string stream = MakeStream();
  const size_t chunk = static_cast<size_t>(state.range(0));
  CountingSink sink;
  Kx60StreamParser parser(sink);
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += chunk) {
      size_t n = std::min(chunk, stream.size() - at);
      parser.Feed(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
    }
    benchmark::DoNotOptimize(sink.captures);
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(sink.captures), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_Kx60ParserFrames)->Arg(64)->Arg(2047)->Arg(1 << 20);

}  // namespace
