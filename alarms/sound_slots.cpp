/*
 * Keeps the five sound images behind one mutex and loads WAV files into them. operator[] returns a
 * copy of the shared pointer, so a player keeps its image even when Set, Clear or FreeAll replace
 * the slot. LoadWavFile opens, sizes, reads and checks a file, logs each refusal, and writes the
 * slot only at the end.
 */
#include "alarms/sound_slots.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "alarms/wav_image.h"
#include "core/rounding.h"
#include "platform/file_ops.h"

namespace {

constexpr const char* kSlotLabels[SoundSlots::kCount] = {
    "LoadWavToMem [strike beep]:", "LoadWavToMem [noise beep]:", "LoadWavToMem [close alarm]:",
    "LoadWavToMem [severe alarm]:", "LoadWavToMem [severe cell alarm]:"};

// Out-of-range slots read as null, and Set ignores them.
bool ValidSlot(int slot) { return slot >= 0 && slot < SoundSlots::kCount; }

std::string Format(const char* format, unsigned long long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

SoundImage SoundSlots::operator[](int slot) const {
  if (!ValidSlot(slot)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_[static_cast<size_t>(slot)];
}

void SoundSlots::Set(int slot, SoundImage image) {
  if (!ValidSlot(slot)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  slots_[static_cast<size_t>(slot)] = std::move(image);
}

void SoundSlots::Clear(int slot) { Set(slot, nullptr); }

void SoundSlots::FreeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SoundImage& image : slots_) image.reset();
}

uint32_t EstimatedSoundLengthMs(uint64_t bytes) {
  return static_cast<uint32_t>(RoundToInt(static_cast<double>(bytes) / 176555.0 * 4.0 * 1000.0));
}

bool LoadWavFile(SoundSlots& slots, int slot, const std::string& path, uint32_t& lengthMs,
                 const std::function<void(const std::string&)>& log) {
  // Each early return leaves both the slot and lengthMs untouched.
  if (path.empty()) {
    log("LoadWavToMem nothing to load");
    return false;
  }
  // A FIFO, a device or a folder in place of the sound is refused without waiting.
  FileHandle file;
  if (!file.OpenRead(path)) {
    log("LoadWavToMem can't load WAVE file");
    return false;
  }
  const int64_t fileSize = file.Size();
  if (fileSize <= 0) {
    log("LoadWavToMem bad size");
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(fileSize);
  // The limit is checked before allocating, so the buffer never exceeds kMaxWavBytes.
  if (size > kMaxWavBytes) {
    log("LoadWavToMem file too large (" + std::to_string(size) + " bytes, the limit is 16 MB)");
    return false;
  }
  std::shared_ptr<std::vector<uint8_t>> buffer;
  try {
    buffer = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    log("LoadWavToMem can't get memory!");
    return false;
  }
  // A short read counts as a failure, because ReadAt must return exactly fileSize bytes.
  bool good = file.ReadAt(0, buffer->data(), buffer->size()) == fileSize;
  file.Close();
  if (!good) log("LoadWavToMem can't ReadFile");
  if (good) {
    // The file passes two checks in order: CheckWavImage's layout verdict, then DecodeWavInfo.
    // Either refusal logs its reason and clears good.
    WavImageVerdict verdict = CheckWavImage(buffer->data(), buffer->size());
    WavInfo info;
    if (verdict != WavImageVerdict::Good) {
      log(std::string("LoadWavToMem not a valid WAVE file: ") + WavImageVerdictText(verdict));
      good = false;
    } else if (!DecodeWavInfo(buffer->data(), buffer->size(), info)) {
      log("LoadWavToMem not a valid WAVE file: the decoder cannot read it");
      good = false;
    }
  }
  // A valid file with a slot outside 0..4 returns true but stores nothing, and the buffer is freed
  // when this function returns.
  if (good && ValidSlot(slot)) {
    slots.Set(slot, buffer);
    log(kSlotLabels[slot] + path);
    log(Format("LoadWavToMem memory address=0x%llX", reinterpret_cast<uintptr_t>(buffer->data())));
  }
  // lengthMs is set from the size whenever the buffer was allocated, even for a file that failed
  // the read or the checks.
  lengthMs = EstimatedSoundLengthMs(size);
  // The size and length lines report a sound that loaded; a refused file has had its line above.
  if (good) {
    log(Format("LoadWavToMem complete, wSz=%llu", size));
    log("Sound length " + std::to_string(static_cast<int32_t>(lengthMs)) + " ms");
  }
  return good;
}
