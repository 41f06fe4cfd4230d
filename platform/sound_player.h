#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A whole WAV file, byte for byte, as a sound slot keeps it. Shared: a playback keeps its image alive
// however the slot changes meanwhile.
using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

struct WavInfo {
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
};

// What the decoder makes of an image held in memory; false when it cannot read it as a WAV sound.
bool DecodeWavInfo(const uint8_t* data, size_t size, WavInfo& info);

// How a request meets other sounds. Every playback is synchronous: the caller's thread waits to the end.
struct PlayFlags {
  bool noStop = true;   // never cut another sound of the program short: while one plays, return at once
  bool noWait = false;  // a device in use elsewhere gives up at once instead of being waited for briefly
};

enum class PlayResult { Played, Stopped, Busy, NoDevice, BadImage, NoImage };
const char* PlayResultText(PlayResult r);

// Plays a sound image to the end on the calling thread. A set stop flag cuts a playback short within
// a few tens of milliseconds (shutdown). Failures return at once with a text for the caller's log.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  PlayResult Play(const SoundImage& image, PlayFlags flags, const std::atomic<bool>& stop, std::string& error);

 protected:
  virtual PlayResult PlayImage(const std::vector<uint8_t>& image, PlayFlags flags, const std::atomic<bool>& stop,
                               std::string& error) = 0;

 private:
  std::atomic<bool> busy_{false};
};

// The decoder reads the image from memory and ALSA plays it on the named device ("default"; "null"
// plays to the end without a sound card).
class AlsaSoundPlayer final : public SoundPlayer {
 public:
  explicit AlsaSoundPlayer(std::string device = "default") : device_(std::move(device)) {}
  const std::string& Device() const { return device_; }
  // Frames handed to the device by the last playback.
  int64_t LastFramesPlayed() const { return lastFrames_; }

 protected:
  PlayResult PlayImage(const std::vector<uint8_t>& image, PlayFlags flags, const std::atomic<bool>& stop,
                       std::string& error) override;

 private:
  std::string device_;
  std::atomic<int64_t> lastFrames_{0};
};

// A player for tests: records each request and, while held, keeps the caller inside Play until it is
// let go or the stop flag is set, as a long sound would.
class FakeSoundPlayer final : public SoundPlayer {
 public:
  struct Request {
    const void* image;
    size_t bytes;
    PlayFlags flags;
  };
  void Hold(bool on);
  void FailWith(PlayResult r) { fail_ = r; }
  std::vector<Request> Requests() const;
  int Playing() const { return playing_; }
  // The byte sum of the image as it was when the last playback ended: a freed image would not read back.
  uint64_t LastEndSum() const { return lastEndSum_; }

 protected:
  PlayResult PlayImage(const std::vector<uint8_t>& image, PlayFlags flags, const std::atomic<bool>& stop,
                       std::string& error) override;

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::atomic<bool> hold_{false};
  std::atomic<int> playing_{0};
  PlayResult fail_ = PlayResult::Played;
  std::atomic<uint64_t> lastEndSum_{0};
};
