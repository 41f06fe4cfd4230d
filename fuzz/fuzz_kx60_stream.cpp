// The USB detector's byte stream: text lines and capture frames cut out in arbitrary read sizes, every
// capture unpacked and its time stamp decoded.
#include <algorithm>

#include "drivers/usb/kx60_stream_parser.h"
#include "drivers/usb/kx60_timestamp.h"
#include "fuzz/fuzz_support.h"

namespace {

class Sink final : public Kx60StreamSink {
 public:
  void OnMessage(const KX60_MessageDataType& message) override {
    if (message.Text[0] != '$' && message.Text[0] != ':') zvfuzz::Fail("message without its lead character");
  }
  void OnCapture(const KX60_CaptureDataType& capture) override {
    for (int i = 0; i < kKx60SamplesPerChannel; ++i) {
      if (capture.Channel1[i] < 0 || capture.Channel1[i] > 4095 || capture.Channel2[i] < 0 ||
          capture.Channel2[i] > 4095 || capture.Channel3[i] < 0 || capture.Channel3[i] > 255)
        zvfuzz::Fail("sample out of range");
    }
    DecodeKx60TimeStamp(capture.TimeStamp);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Sink sink;
  Kx60StreamParser parser(sink);
  // The first byte picks the read size, as the driver's queue would hand the bytes over.
  size_t chunk = 1 + data[0] * 16u;
  for (size_t at = 1; at < size; at += chunk) parser.Feed(data + at, std::min(chunk, size - at));
  if (size >= static_cast<size_t>(kKx60FramePayloadBytes)) {
    KX60_CaptureDataType capture{};
    UnpackKx60Frame(data, &capture);
    sink.OnCapture(capture);
  }
  return 0;
}
