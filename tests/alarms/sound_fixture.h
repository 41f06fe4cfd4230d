#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarms/alarm_rules.h"
#include "alarms/beep_thread.h"
#include "alarms/sound_output.h"
#include "platform/named_mutex.h"
#include "platform/port_io.h"
#include "platform/sound_player.h"
#include "tests/core/state_fixture.h"
#include "tests/support/thread_wait.h"

namespace zvtest {

// A PCM WAV file: 16-bit, mono unless said, with `frames` frames of a little ramp. Big-endian ("RIFX")
// when asked, as some other software writes it.
inline std::string MakeWav(uint32_t frames, uint32_t rate = 8000, uint16_t channels = 1, uint16_t bits = 16,
                           bool bigEndian = false) {
  auto le = [bigEndian](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * (bigEndian ? n - 1 - i : i))) & 0xFF));
  };
  uint32_t data = frames * channels * (bits / 8);
  std::string w = bigEndian ? "RIFX" : "RIFF";
  w.reserve(44 + data + 1);
  le(w, 36 + data + (data & 1), 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, channels, 2);
  le(w, rate, 4);
  le(w, rate * channels * (bits / 8), 4);
  le(w, channels * (bits / 8), 2);
  le(w, bits, 2);
  w += "data";
  le(w, data, 4);
  for (uint32_t i = 0; i < data; ++i) w.push_back(static_cast<char>(i * 7));
  if (data & 1) w.push_back('\0');
  return w;
}

// The file as a writer to a pipe leaves it: it could not go back to fill in the RIFF and data sizes
// (MakeWav's layout: the RIFF size at 4, the data size at 40).
inline std::string WithSizes(std::string wav, uint32_t riffSize, uint32_t dataSize) {
  for (int i = 0; i < 4; ++i) {
    wav[4 + static_cast<size_t>(i)] = static_cast<char>(riffSize >> (8 * i));
    wav[40 + static_cast<size_t>(i)] = static_cast<char>(dataSize >> (8 * i));
  }
  return wav;
}

// A chunk list of odd size, 13 bytes naming "a", with the pad byte that evens it.
inline std::string OddInfoList() { return std::string("LIST\x0D\0\0\0INFOINAM\x01\0\0\0a\0", 22); }

// An empty data chunk with that list after it: the size 0 is the chunk's own, not a writer's placeholder
// for a sound running to the end of the file, and the file holds no sound.
inline std::string EmptyWavThenOddList() {
  return WithSizes(MakeWav(0) + OddInfoList(), 36 + 22, 0);
}

inline void AppendLe(std::string& s, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An RF64 file up to the 28 bytes of its "ds64" chunk: the RIFF size all ones, as RF64 files have it.
inline std::string Rf64Head() {
  std::string w = "RF64";
  AppendLe(w, 0xFFFFFFFFu, 4);
  w += "WAVEds64";
  AppendLe(w, 28, 4);
  return w;
}

// The same sound as an RF64 file: "RF64" and the data chunk's size all ones, the real sizes in the
// "ds64" chunk before the format (the data size as given, when given).
inline std::string MakeRf64Wav(uint32_t frames, uint16_t channels = 1, int64_t ds64DataSize = -1) {
  const std::string wav = MakeWav(frames, 8000, channels);
  const uint64_t data = ds64DataSize < 0 ? wav.size() - 44 : static_cast<uint64_t>(ds64DataSize);
  std::string w = Rf64Head();
  AppendLe(w, wav.size() + 36 - 8, 8);  // RIFF size: the file less its first eight bytes
  AppendLe(w, data, 8);
  AppendLe(w, frames, 8);
  AppendLe(w, 0, 4);  // no table of other large chunks
  w += WithSizes(wav, 0, 0xFFFFFFFFu).substr(12);
  return w;
}

// An RF64 file as a converter writing to a pipe leaves it: the "ds64" chunk reserved but never filled in
// (all its sizes 0), the data chunk's size all ones, and an "INFO" list naming the writer before the sound.
inline std::string MakePipedRf64Wav(uint32_t frames, uint32_t rate = 11025, uint16_t channels = 1) {
  const std::string wav = MakeWav(frames, rate, channels);
  std::string w = Rf64Head();
  w.append(28, '\0');
  w += wav.substr(12, 24);  // the format chunk
  w += "LIST";
  AppendLe(w, 26, 4);
  w += "INFOISFT";
  AppendLe(w, 14, 4);
  w.append("Converter 1.0", 14);  // with its terminating zero
  w += "data";
  AppendLe(w, 0xFFFFFFFFu, 4);
  return w + wav.substr(44);
}

inline uint64_t ByteSum(const std::string& bytes) {
  uint64_t sum = 0;
  for (char c : bytes) sum += static_cast<uint8_t>(c);
  return sum;
}

// Holds the sound mutex on a thread of its own (the mutex is recursive, so the test thread cannot).
class SoundMutexHolder {
 public:
  SoundMutexHolder() {
    thread_ = std::thread([this] {
      NamedMutex mutex(kAlarmMutexName);
      mutex.Wait(0);
      held_ = true;
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait(lock, [this] { return release_; });
      mutex.Release();
    });
    WaitUntil([this] { return held_.load(); });
  }
  ~SoundMutexHolder() { Release(); }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_);
      release_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  std::atomic<bool> held_{false};
  std::mutex m_;
  std::condition_variable cv_;
  bool release_ = false;
};

// A state with defaults, a fake player, fake ports and recorded pauses instead of waiting ones.
struct SoundHarness : StateFixture {
  FakeSoundPlayer player;
  FakePortIo ports;
  std::mutex sleepMutex;
  std::vector<int> sleeps;

  SoundHarness() {
    state->SetConfigDefaults();
    state->SetPortIo(&ports);
    state->Sound().SetPlayer(&player);
    state->Sound().SetSleeper([this](int ms) {
      std::lock_guard<std::mutex> lock(sleepMutex);
      sleeps.push_back(ms);
    });
  }
  ~SoundHarness() { state->StopSoundThreads(); }

  std::vector<int> Sleeps() {
    std::lock_guard<std::mutex> lock(sleepMutex);
    return sleeps;
  }
  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    auto path = home / name;
    WriteFileBytes(path, bytes);
    return path;
  }
  bool Load(int slot, const std::filesystem::path& path) {
    uint32_t ms = 0;
    return state->LoadWavToMem(slot, path.string(), ms);
  }
  bool AlarmsDone() { return WaitUntil([this] { return state->Sound().AlarmThreadsAlive() == 0; }); }
  bool HasLinePrefix(const std::string& prefix) {
    for (const auto& l : LogLines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  int Count(const std::string& text) {
    int n = 0;
    for (const auto& l : LogLines()) n += l == text;
    return n;
  }
  int CountPrefix(const std::string& prefix) {
    int n = 0;
    for (const auto& l : LogLines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace zvtest
