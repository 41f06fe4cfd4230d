// A WAV file chosen for a sound slot: the byte checks and the decoder must agree before the file
// replaces a slot, and a refused file leaves the slot's previous sound in place.
#include <memory>
#include <string>
#include <vector>

#include "alarms/sound_slots.h"
#include "alarms/wav_image.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavInfo info;
  bool decodes = DecodeWavInfo(data, size, info);
  if (decodes && (info.channels <= 0 || info.sampleRate <= 0 || info.frames < 0)) zvfuzz::Fail("decoder info");
  CheckWavImage(data, size);

  SoundSlots slots;
  auto previous = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
  slots.Set(2, previous);
  std::filesystem::path path = zvfuzz::WriteInput(data, size, "slot.wav");
  uint32_t lengthMs = 0;
  bool loaded = LoadWavFile(slots, 2, path.string(), lengthMs, [](const std::string&) {});
  if (!loaded && slots[2] != previous) zvfuzz::Fail("refused file replaced the slot");
  if (loaded && (!slots[2] || *slots[2] != std::vector<uint8_t>(data, data + size)))
    zvfuzz::Fail("loaded slot differs from the file");
  return 0;
}
