#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/sound_player.h"

// The five sounds held in memory: 0 strike beep, 1 noise beep, 2 close alarm, 3 severe alarm,
// 4 severe-cell alarm. A slot hands out shared images, so a reload, a removal or the final free never
// takes a buffer from a sound that is still playing; players pick up the new image at their next playback.
class SoundSlots {
 public:
  static constexpr int kCount = 5;
  // The slot's image, null when empty (or for a slot number outside 0..4).
  SoundImage operator[](int slot) const;
  void Set(int slot, SoundImage image);
  void Clear(int slot);
  void FreeAll();

 private:
  mutable std::mutex mutex_;
  std::array<SoundImage, kCount> slots_;
};

// Estimated playing time of a file of this size, ms (the length of 16-bit stereo at 44.1 kHz).
uint32_t EstimatedSoundLengthMs(uint64_t bytes);

// Reads a WAV file whole and puts it into a slot once it has passed the format checks; any failure
// leaves the slot as it was. True when the file was read whole and is a WAV sound.
bool LoadWavFile(SoundSlots& slots, int slot, const std::string& path, uint32_t& lengthMs,
                 const std::function<void(const std::string&)>& log);
