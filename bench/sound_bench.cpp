#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alarms/sound_slots.h"
#include "alarms/wav_image.h"
#include "platform/sound_player.h"

namespace {

// A 16-bit stereo 44.1 kHz WAV of the given seconds.
std::vector<uint8_t> StereoWav(int seconds) {
  const uint32_t data = 44100u * 4u * static_cast<uint32_t>(seconds);
  std::vector<uint8_t> w;
  auto put = [&](const char* s) { w.insert(w.end(), s, s + 4); };
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put("RIFF"), le(36 + data, 4), put("WAVE"), put("fmt "), le(16, 4), le(1, 2), le(2, 2), le(44100, 4);
  le(44100 * 4, 4), le(4, 2), le(16, 2), put("data"), le(data, 4);
  for (uint32_t i = 0; i < data; ++i) w.push_back(static_cast<uint8_t>(i * 13));
  return w;
}

// The checks a sound passes before it replaces a slot, on a 10 s sound (1.7 MB).
void BM_WavChecks(benchmark::State& state) {
  std::vector<uint8_t> wav = StereoWav(10);
  for (auto _ : state) {
    WavInfo info;
    benchmark::DoNotOptimize(CheckWavImage(wav.data(), wav.size()));
    benchmark::DoNotOptimize(DecodeWavInfo(wav.data(), wav.size(), info));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wav.size()));
}
BENCHMARK(BM_WavChecks);

// A whole slot load from a file: read, check, install.
void BM_LoadWavFile(benchmark::State& state) {
  auto path = std::filesystem::temp_directory_path() / "zv_bench_sound.wav";
  std::vector<uint8_t> wav = StereoWav(10);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  SoundSlots slots;
  for (auto _ : state) {
    uint32_t ms = 0;
    benchmark::DoNotOptimize(LoadWavFile(slots, 2, path.string(), ms, [](const std::string&) {}));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wav.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadWavFile);

// Decoding and handing a 10 s sound to ALSA's "null" device: the player's own cost per playback.
void BM_PlayOnNullDevice(benchmark::State& state) {
  auto wav = std::make_shared<const std::vector<uint8_t>>(StereoWav(10));
  AlsaSoundPlayer player("null");
  std::atomic<bool> stop{false};
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(player.Play(wav, {}, stop, error));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wav->size()));
}
BENCHMARK(BM_PlayOnNullDevice);

}  // namespace
